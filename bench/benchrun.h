// benchrun.h -- whole-process timing for the benchmarks: one run's wall time, exit and peak
// resident memory, and the median of several runs.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchrun {

struct Run {
    double secs = 0;
    long peakkib = 0;
    bool ok = false;
};

// What a timed process is given besides its arguments.
struct Child {
    std::string memory;     // its FACET_MEMORY, when given
    bool onecore = false;   // one thread: facet's and the software renderer's
    std::string err;        // its standard error goes to this file, when given
};

// One whole process (its standard output dropped): wall time and peak resident memory.
inline Run timed(const std::vector<std::string> &argv, const Child &child = {})
{
    Run r;
    std::fflush(stdout);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!child.memory.empty())
            setenv("FACET_MEMORY", child.memory.c_str(), 1);
        if (child.onecore) {
            setenv("FACET_THREADS", "1", 1);
            setenv("LP_NUM_THREADS", "0", 1);
        }
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        if (!std::freopen("/dev/null", "w", stdout) ||
            (!child.err.empty() && !std::freopen(child.err.c_str(), "w", stderr)))
            _exit(127);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid)
        return r;
    r.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.peakkib = ru.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// The median of runs of one command (and the largest peak memory).
inline Run median(const std::vector<std::string> &argv, int runs, const Child &child = {})
{
    std::vector<Run> all;
    for (int i = 0; i < runs; i++)
        all.push_back(timed(argv, child));
    std::sort(all.begin(), all.end(), [](const Run &a, const Run &b) { return a.secs < b.secs; });
    Run m = all[all.size() / 2];
    for (const Run &r : all) {
        m.peakkib = std::max(m.peakkib, r.peakkib);
        m.ok &= r.ok;
    }
    return m;
}

}  // namespace benchrun
