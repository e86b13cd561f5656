// breaks.cpp -- SIGINT as the break key, SIGTERM, SIGHUP and SIGQUIT as a request to stop: the
// handlers only set flags. The stop handlers do not restart system calls, so that a read waiting for a
// line of input returns and the program reaches its next poll.
#include "platform/breaks.h"
#include "base/flags.h"

namespace facet {

volatile std::sig_atomic_t platstopsig = 0;
volatile std::sig_atomic_t platsigcame = 0;

namespace {

struct Handled {
    int sig;
    int flags;
    struct sigaction old;
};
Handled handled[] = {{SIGINT, SA_RESTART, {}}, {SIGTERM, 0, {}}, {SIGHUP, 0, {}}, {SIGQUIT, 0, {}}};
int installed = 0;
int kept = 0;

void onsignal(int sig)
{
    if (sig != SIGINT) platstopsig = sig;
    platsigcame = sig;
    breakflag = 1;
}

}  // namespace

void platbreakon()
{
    if (installed) return;
    for (Handled &h : handled) {
        struct sigaction sa = {};
        sa.sa_handler = onsignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = h.flags;
        sigaction(h.sig, &sa, &h.old);
    }
    installed = 1;
}

void platbreakkeep() { kept = 1; }

void platbreakoff()
{
    if (!installed || kept) return;
    for (Handled &h : handled) sigaction(h.sig, &h.old, nullptr);
    installed = 0;
}

static const char *signame(int sig)
{
    switch (sig) {
    case 0: return nullptr;
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "a stop signal";
    }
}

const char *platstopname() { return signame(platstopsig); }

const char *platsigname() { return signame(platsigcame); }

int platstopped() { return breakflag || platstopsig ? 1 : 0; }

void platownchildren()
{
    struct sigaction sa = {};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGCHLD, &sa, nullptr);
}

}
