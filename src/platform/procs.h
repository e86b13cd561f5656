// procs.h -- other processes and the terminal, for the command line's render loop: start this
// program again with other arguments, wait for the next one to end, count the cores, tell a
// terminal from a file or pipe. CMDRENDER calls these; nothing else does.
#pragma once
#include <string>
#include <vector>

namespace facet {

int platspawnself(const std::vector<std::string> &args);  // runs this program's own binary
                                  // with args (argv[1..]); its pid, or -1 when none started
int platcanspawnself();           // 1 when platspawnself can work (/proc/self/exe is there)
int platwaitchild(int *code, int (*stop)() = nullptr);
                                  // waits for any child to end: its pid, *code its exit code
                                  // (-1 killed by a signal); -1 when there is no child; 0 as
                                  // soon as stop (when given) answers nonzero
void platsignal(int pid, int sig); // sends sig to a child
int platcores();                  // processors this process may run on (at least 1)
int platisterm(int fd);           // 1 when the descriptor is a terminal (2: the error stream)
int platcolumns(int fd);          // width of that terminal in characters (80 when unknown)

}
