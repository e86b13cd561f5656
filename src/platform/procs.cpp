// procs.cpp -- other processes and the terminal: posix_spawn of /proc/self/exe, waitpid, the
// affinity mask, isatty and the window size.
#include "platform/procs.h"

#include <sched.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

// Runs further copies of the running program and collects their exits, and reports processor count
// and terminal width. Each successful platspawnself leaves a child for platwaitchild to reap; that
// call takes whichever child ends first, so callers match the returned pid to their own records.
extern char **environ;

namespace facet {

int platcanspawnself() { return access("/proc/self/exe", X_OK) == 0 ? 1 : 0; }

int platspawnself(const std::vector<std::string> &args)
{
    static const char self[] = "/proc/self/exe";
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>("facet"));
    // These pointers borrow the strings in args, which must stay unchanged until posix_spawn
    // returns.
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, self, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return int(pid);
}

int platwaitchild(int *code, int (*stop)())
{
    int st = 0;
    pid_t pid;
    for (;;) {
        // With stop given, WNOHANG yields 0 while children still run, so the loop sleeps and asks
        // again; without it the call blocks.
        pid = ::waitpid(-1, &st, stop ? WNOHANG : 0);
        if (pid > 0 || (pid < 0 && errno != EINTR)) break;
        if (stop && stop()) return 0;
        if (pid == 0) ::usleep(10000);   // a stop is seen within 10 ms
    }
    // On this return, as on a stop, *code is left unset.
    if (pid < 0) return -1;
    *code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return int(pid);
}

void platsignal(int pid, int sig) { ::kill(pid_t(pid), sig); }

int platcores()
{
    cpu_set_t set;
    // Counting the affinity mask respects a restriction such as taskset: limited to 2 of 8
    // processors, the result is 2.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    long n = ::sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

int platisterm(int fd) { return ::isatty(fd) ? 1 : 0; }

int platcolumns(int fd)
{
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

}
