// globals.cpp -- the shell's shared globals.
#include "shell/globals.h"
#include "shell/mainloop.h"
#include "scene/directry.h"
#include "script/script.h"
#include "platform/breaks.h"

namespace facet {

// Holds the command-line flags and the object operation table, and resets shared state between
// runs.
int16_t runscript = 0;
int16_t rswitch = 0;
// All null until initmeth fills it, so objop must not run earlier.
Proc methods[17][18] = {};

void globaldata() {}

void globreset()
{
    nextcmd = nullptr;
    quitflag = runscript = batch = rswitch = 0;
    corvelreset();
    scriptsetfile(nullptr);
    dirsetname("");
    pagepath[0] = scenepath[0] = 0;
    breakflag = 0;
    platsigcame = 0;
    platstopsig = 0;
    diskerr = 0;
}

}
