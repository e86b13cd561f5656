// initprog.h -- INITPROG: reads the command line once at start-up (switches, the file argument,
// the work-file paths) and fills the drawing objects' operation table.
#pragma once
#include <cstddef>
#include <cstdint>
#include "base/strutil.h"

namespace facet {


// (help sits in its own namespace: the name is shared with other modules, and the module's
// own name is taken by the procedure initprog)
namespace cmdline {
void help();                         // writes the usage text to the standard output
}

void initprog(int argc, char **argv, int16_t *nofile);  // may end the program (exit 0 or 1)
void initmeth();                     // fills `methods` from the object types' providers
int isswitch(const char *arg);       // 1 when arg is a switch on this system

}
