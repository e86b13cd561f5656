// xserver.h -- a private X server (Xvfb) for the tests of the real window, one per test process.
//
// Tests run in parallel, each with its own server. Letting Xvfb pick a free display number
// itself is not safe then: a server probing a number in use takes over that number's socket
// file, and two tests end up sharing one server (their windows and clicks mixed). So each test
// first reserves a number with an exclusive lock file of its own, held until its server is gone,
// and starts Xvfb on exactly that number; a number another program's server holds makes Xvfb
// exit at once, and the next one is tried. -displayfd tells when the server takes connections;
// -noreset keeps it from restarting between the readiness probe and the first real client.
// The probe uses xdotool, which every test of the window needs anyway.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xtest {

inline bool have(const char *tool)
{
    return std::system((std::string("command -v ") + tool + " > /dev/null 2>&1").c_str()) == 0;
}

struct Xserver {
    pid_t pid = -1;
    int lockfd = -1;
    std::string display;

    bool start()
    {
        int first = 200 + int(getpid() % 400);
        for (int k = 0; k < 64; k++) {
            int n = 200 + (first - 200 + k * 7) % 400;
            if (reserve(n) && launch(n)) {
                if (reachable()) return true;
                stop();                          // up but not taking connections: another number
                display.clear();
            }
            release();
        }
        return false;
    }
    ~Xserver()
    {
        stop();
        release();
    }

private:
    // A client gets through within about two seconds. Now and then a server reports itself
    // ready without its socket file in place; it is given up then.
    bool reachable() const
    {
        std::string sock = "/tmp/.X11-unix/X" + display.substr(1);
        std::string probe = "DISPLAY=" + display + " xdotool getmouselocation > /dev/null 2>&1";
        for (int i = 0; i < 20; i++) {
            if (access(sock.c_str(), F_OK) == 0 && std::system(probe.c_str()) == 0) return true;
            usleep(100000);
        }
        return false;
    }

    // An exclusive, non-blocking lock on /tmp/facet-x<N>.lock; the lock goes with the process.
    bool reserve(int n)
    {
        std::string path = "/tmp/facet-x" + std::to_string(n) + ".lock";
        lockfd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lockfd < 0) return false;
        return flock(lockfd, LOCK_EX | LOCK_NB) == 0;
    }
    void release()
    {
        if (lockfd >= 0) close(lockfd);
        lockfd = -1;
    }
    bool launch(int n)
    {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            prctl(PR_SET_PDEATHSIG, SIGTERM);    // goes with the test process, however it ends
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1);
            dup2(null, 2);
            std::string name = ":" + std::to_string(n), fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                   "-nolisten", "tcp", "-noreset", (char *)nullptr);
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        ssize_t got = pid > 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
        close(fds[0]);
        if (got <= 0 || std::atoi(buf) != n) {
            stop();                              // the number was taken: the server gave up
            return false;
        }
        display = ":" + std::to_string(n);
        return true;
    }
    void stop()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
};

}
