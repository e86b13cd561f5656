// globals.h -- GLOBALS: the shell's shared globals (the program-wide flags are in base/flags.h,
// the system routines in platform/dos.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "base/flags.h"
#include "drivers/display.h"
#include "platform/dos.h"
#include "shell/eventrec.h"

namespace facet {

// Shell globals (main loop, command line, work files)
extern int16_t noundo;          // nonzero: no undo mark before the pending command
extern int16_t started;         // nonzero once the start-up services have run
extern int16_t runscript;       // /S was given and its file is open
extern FILE *scriptfp;          // the open script file
extern int16_t rswitch;         // /R was given
extern char filename[66];       // file name as typed; later the file picker's result
extern int16_t inloop;          // set just before the main loop starts
extern Event mainevent;         // the event record main passes to the event wait
extern Proc methods[17][18];    // operations of the drawing objects [operation][object type]

void globaldata();              // does nothing
void globreset();               // tests: the globals above back to their start values (not the tables)

}
