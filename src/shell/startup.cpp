// startup.cpp -- STARTUP: the start-up services. Chooses the presenter and starts the console
// drivers, the render devices, the drawing database and the menus, then draws the first screen.
// With /R the hard-copy device is selected from the start, so pictures go to image files.
#include "shell/startup.h"
#include "drivers/console.h"
#include "drivers/rhard.h"
#include "drivers/present.h"
#include "render/render.h"
#include "services/drawdb.h"
#include "shell/cmdrender.h"
#include "shell/command.h"
#include "shell/mainloop.h"
#include "drivers/display.h"
#include "services/drawing.h"
#include "ui/promptline.h"
#include "ui/outname.h"
#include "shell/globals.h"
#include "shell/menu.h"
#include "base/notify.h"
#include "base/switcher.h"
#include "ui/forms.h"
#include "scene/shot.h"
#include <cstdio>

namespace facet {

void firstscreen()
{
    dispclear();
    gclear();
    changewin();
    mbardraw();
    upcmdl();
    drawbackground(1);
}

// Redraws the command screen after a console picture.
static void rendscreen()
{
    dispclear();
    gclear();
    mbardraw();
    upcmdl();
    drawbackground(1);
    changewin();
}

// The status field's shot and destination: "DUSK > screen + render file".
static void shotwhere(char *buf, size_t n)
{
    const char *shot = curshot ? curshot->name : "no shot";
    std::snprintf(buf, n, "%.8s > %s%s", shot, hardcopy ? "image files" : "screen",
                  tofile ? " + render file" : "");
}

void noteinstall()
{
    promptstate.statuswhat = shotwhere;
    notify = {messagebox, sprompt, eprompt, drawbackground, ctxnotice, nullptr, nullptr, notify.promptstoerr};
    rendask = outrendask;
    rendredraw = rendscreen;
}

void startup()
{
    noteinstall();
    if (!drvstart(0, 0, 0))
        kaboom("facet: the display could not be started");
    inputend = inputdone;
    RhardConfig hard;
    rendsetup(cmdhardsize(&hard) ? &hard : nullptr);
    if (rswitch && hardok)
        rendshard();
    if (!dbinit())
        kaboom("facet: the drawing window could not be made");
    menuinit();
    firstscreen();
}

}
