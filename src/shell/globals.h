// globals.h -- GLOBALS: the shell's shared globals (the program-wide flags are in base/flags.h,
// the system routines in platform/sysroutines.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "base/flags.h"
#include "drivers/display.h"
#include "platform/sysroutines.h"
#include "shell/eventrec.h"

namespace facet {

// Shell globals (main loop, command line, work files)
extern int16_t runscript;       // /S was given and its file is open
extern int16_t rswitch;         // /R was given
extern Proc methods[17][18];    // operations of the drawing objects [operation][object type]

void globaldata();              // does nothing
void globreset();               // tests: the globals above back to their start values (not the tables)

}
