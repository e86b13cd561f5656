// child.cpp -- CHILD: a job in a forked process, its answer through a pipe, with a time limit.
#include "platform/child.h"
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace facet {

namespace {

constexpr int poll_ms = 20;   // how often the parent looks at the clock and the cancel poll

// The child: run the job, write its whole answer, end without the parent's exit handlers.
[[noreturn]] void childrun(const std::function<std::vector<uint8_t>()> &job, int fd)
{
    int status = 0;
    try {
        std::vector<uint8_t> bytes = job();
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                status = 2;
                break;
            }
            done += (size_t)n;
        }
    } catch (...) {
        status = 3;
    }
    ::_exit(status);
}

// The resident size of process pid in bytes; 0 when it cannot be read.
int64_t resident(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/statm", int(pid));
    FILE *fp = std::fopen(path, "r");
    if (!fp) return 0;
    long long pages = 0, rss = 0;
    int got = std::fscanf(fp, "%lld %lld", &pages, &rss);
    std::fclose(fp);
    return got == 2 ? int64_t(rss) * ::sysconf(_SC_PAGESIZE) : 0;
}

// Kills the child and collects it.
void childkill(pid_t pid)
{
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
}

}  // namespace

ChildEnd platchild(const std::function<std::vector<uint8_t>()> &job, double seconds,
                   const std::function<bool()> &cancelled, std::vector<uint8_t> &out,
                   int64_t maxbytes)
{
    out.clear();
    int fds[2];
    if (::pipe(fds) != 0) return CHILD_NOSTART;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return CHILD_NOSTART;
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);   // never outlive the program
        ::close(fds[0]);
        childrun(job, fds[1]);
    }
    ::close(fds[1]);
    // The child starts with this process's pages: what it may add is counted from there.
    int64_t allowed = maxbytes > 0 ? resident(::getpid()) + maxbytes : 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    ChildEnd end = CHILD_DONE;
    uint8_t chunk[65536];
    for (;;) {
        if (cancelled && cancelled()) {
            end = CHILD_CANCELLED;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            end = CHILD_TIMEOUT;
            break;
        }
        if (allowed > 0 && resident(pid) > allowed) {
            end = CHILD_MEMORY;
            break;
        }
        pollfd p = {fds[0], POLLIN, 0};
        int r = ::poll(&p, 1, poll_ms);
        if (r <= 0) continue;            // nothing yet, or a signal came
        ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;               // the child closed its end: it has ended
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fds[0]);
    if (end != CHILD_DONE) {
        childkill(pid);
        out.clear();
        return end;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return CHILD_CRASHED;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        out.clear();
        return CHILD_CRASHED;
    }
    return CHILD_DONE;
}

}
