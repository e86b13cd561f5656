// breaks.cpp -- SIGINT as the break key: the handler only sets breakflag.
#include "platform/breaks.h"
#include <csignal>
#include "shell/globals.h"

namespace facet {

static struct sigaction oldint;
static int installed = 0;

static void onbreak(int) { breakflag = 1; }

void platbreakon()
{
    if (installed) return;
    struct sigaction sa = {};
    sa.sa_handler = onbreak;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    if (sigaction(SIGINT, &sa, &oldint) == 0) installed = 1;
}

void platbreakoff()
{
    if (!installed) return;
    sigaction(SIGINT, &oldint, nullptr);
    installed = 0;
}

}
