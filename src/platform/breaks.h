// breaks.h -- the break and stop handlers of the platform layer: SIGINT sets breakflag instead of
// ending the program; SIGTERM, SIGHUP and SIGQUIT set breakflag too (so that long work stops at
// its next poll) and note the signal, which the shell's break polls turn into a fatal stop
// through the orderly shutdown. Installed and removed by breakinit/breakterm (GLOBALS). SIGCHLD
// is put back to its default at the start, so that the waits for children see them end.
#pragma once
#include <csignal>

namespace facet {

extern volatile std::sig_atomic_t platstopsig;   // the stop signal that came; 0 none
extern volatile std::sig_atomic_t platsigcame;   // the last handled signal (SIGINT too); 0 none

void platbreakon();             // install the handlers (keeps the old ones)
void platbreakoff();            // put the old handlers back (unless kept)
void platbreakkeep();           // the handlers stay to the process's end: a late signal must not
                                // kill a process whose result is decided (it would lie about it)
const char *platstopname();     // "SIGTERM", "SIGHUP" or "SIGQUIT" once one came; null before
const char *platsigname();      // the name of platsigcame ("SIGINT" too); null before any
int platstopped();              // 1 once a break or a stop signal came: long work ends early
void platownchildren();         // SIGCHLD to its default: a caller that ignores it would have this
                                // process's children (the model reader, --jobs pictures) reaped
                                // unseen, their ends lost to its waits

}
