// flags.h -- FLAGS: the program-wide switches and flags every layer may read.
// Set as noted: the break handler and Ctrl-C (breakflag), failed writes (diskerr), the command
// line (batch, argfile, the work-file paths), commands and the main loop (nextcmd, quitflag).
#pragma once
#include <csignal>
#include <cstdint>
#include "base/switcher.h"

namespace facet {

extern Proc nextcmd;            // pending command; null when none
extern int16_t quitflag;        // nonzero: leave the main loop
extern int16_t batch;           // /B was given
extern char *argfile;           // the file argument with the default extension (heap)
extern char pagepath[1024];      // path of the paging work file
extern char scenepath[1024];     // path of the scene work file

// Flags set asynchronously or by the platform
extern volatile std::sig_atomic_t breakflag;   // set by the break handler (SIGINT) and Ctrl-C
extern int16_t diskerr;         // set by a failed or short write

}
