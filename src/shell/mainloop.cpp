// mainloop.cpp -- CORVEL: the program's entry, its main loop (the pending command, else one event
// wait) and the orderly stop that closes the devices and removes the scene work file.
#include "shell/mainloop.h"
#include "shell/shell_int.h"
#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "render/render.h"
#include "scene/shot.h"
#include "script/script.h"
#include "services/drawdb.h"
#include "scene/drwload.h"
#include "shell/startup.h"
#include "drivers/display.h"
#include "shell/cmdrender.h"
#include "shell/event.h"
#include "shell/file.h"
#include "shell/globals.h"
#include "shell/initprog.h"
#include "drivers/keyboard.h"
#include "drivers/pointer.h"
#include "platform/breaks.h"
#include <cstdio>
#include <cstdlib>

// In a sanitizer build (GCC 12's runtime) the leak check at the exit can take a dynamic TLS block
// of the window's GL library, whose threads are still running, for an old C library's and read past
// it: the runtime is told not to track those blocks. No effect in other builds.
extern "C" const char *__asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace facet {

static int16_t noundo = 0;      // nonzero: no undo mark before the pending command
static int16_t started = 0;     // nonzero once the start-up services have run
static int16_t inloop = 0;      // set just before the main loop starts
static Event mainevent = {};    // the event record main passes to the event wait

void corvelreset()
{
    noundo = started = inloop = 0;
    mainevent = {};
}

void mainstarted() { started = 1; }

void mainloop()
{
    while (!quitflag) {
        if (nextcmd) {
            Proc cmd = nextcmd;
            nextcmd = nullptr;
            if (!noundo)
                ucmd();
            noundo = 0;
            cmd();
        } else {
            event(&mainevent);
        }
    }
}

int main(int argc, char **argv)
{
    int16_t nofile = 1;
    stophook = shutdown;
    platbreakkeep();     // to the end: a signal during the shutdown still decides the exit code
    platbreakon();       // before the work files are tried: a stop signal from the start on
                         // gets the orderly stop, not the default death that leaves them
    platownchildren();   // its children's ends are its own to wait for, whoever started it
    initprog(argc, argv, &nofile);
    cursorshape = &stdcursor;
    startup();
    mainstarted();
    int16_t loaded = nofile != 0 || loadnamed();
    if (batch && !loaded) {
        // A script run on a drawing that could not be read would only report its own failures.
        keystopcheck();      // unless a stop signal cancelled the reading
        shutdown();
        std::exit(cmdexitcode(1));
    }
    if (cmdwanted()) {
        int code = cmdrender(nofile);
        shutdown();
        std::exit(cmdexitcode(code));
    }
    if (runscript) script();
    inloop = 1;
    curobj = nullptr;
    mainevent.mask = 0x5A;
    mainevent.window = nullptr;
    mainloop();
    shutdown();
    std::exit(cmdexitcode(batch && scriptfail ? 1 : 0));
}

void shutdown()
{
    if (!started) {
        dispterm();
        return;
    }
    started = 0;    // a fatal stop inside the stop below must not run it twice
    pager_remove();
    dispterm();
    ptrterm();
    rendterm();
    keyterm();
    setpurge();
    if (scenepath[0])
        std::remove(scenepath);
    upurge();
}

void inputdone()
{
    std::fputs("facet: the scripted input is used up; quitting\n", stderr);
    if (!quitflag)
        quitcmd();
}

}
