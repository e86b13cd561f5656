// mainloop.h -- CORVEL: the program's entry, its main loop and the orderly stop. The process entry
// (src/main.cpp) calls main; the fatal-stop path and the end of the main loop call shutdown.
#pragma once

namespace facet {

[[noreturn]] int main(int argc, char **argv);   // runs the program; ends through exit (batch:
                                                // 1 when the drawing or the script failed)
void mainloop();                     // runs pending commands and waits for events until quitflag
void mainstarted();                  // the start-up services have run: shutdown undoes them
void shutdown();                     // restores the machine, removes the scene work file
void inputdone();                    // scripted input ran out: stop through the quit path
void corvelreset();                  // tests: the main loop's state back to its start values

}
