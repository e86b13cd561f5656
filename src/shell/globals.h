// globals.h -- GLOBALS: the shell's shared globals and the small system routines.
// The system routines stand in for the machine's services (time, keys, break flag, directory).
#pragma once
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "drivers/display.h"
#include "shell/eventrec.h"

namespace facet {

using Proc = void (*)();        // a procedure of a table; callers cast to the real signature

// Shell globals (main loop, command line, work files)
extern Proc nextcmd;            // pending command; null when none
extern int16_t quitflag;        // nonzero: leave the main loop
extern int16_t noundo;          // nonzero: no undo mark before the pending command
extern int16_t started;         // nonzero once the start-up services have run
extern int16_t runscript;       // /S was given and its file is open
extern FILE *scriptfp;          // the open script file
extern int16_t batch;           // /B was given
extern int16_t rswitch;         // /R was given
extern char filename[66];       // file name as typed; later the file picker's result
extern char *argfile;           // filename with the default extension (heap)
extern char pagepath[100];      // path of the paging work file
extern char scenepath[100];     // path of the scene work file
extern int16_t inloop;          // set just before the main loop starts
extern const CursorShape *cursorshape;    // current pointer-cursor shape
extern Event mainevent;         // the event record main passes to the event wait
extern Proc methods[17][18];    // operations of the drawing objects [operation][object type]

// Flags set asynchronously or by the platform
extern volatile std::sig_atomic_t breakflag;   // set by the break handler (SIGINT) and Ctrl-C
extern int16_t diskerr;         // set by a failed or short write

void globaldata();              // does nothing
void globreset();               // tests: the globals above back to their start values (not the tables)

// System routines
int16_t dosgetkey();            // next key, no wait: 0 none, 1..0xFF char, 0x80 | scan code for extended
void breakinit();               // install the break handler (SIGINT) and the run-time abort hook
void breakterm();               // restore what breakinit replaced
int32_t dostime();              // local time of day: hours, minutes, seconds, hundredths (high to low byte)
char switchchar();              // '-': so the path separator is '/'
int16_t curdrive();             // 0: there are no drive letters
int16_t curdir(int16_t drive, char *buf, std::size_t n);   // absolute current directory; 0 if too long
int16_t getbreak();             // read breakflag
void setbreak();                // set it
void clrbreak();                // clear it

}
