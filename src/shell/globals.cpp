// globals.cpp -- the shell's shared globals.
#include "shell/globals.h"
#include "scene/directry.h"
#include "script/script.h"

namespace facet {

int16_t noundo = 0;
int16_t started = 0;
int16_t runscript = 0;
int16_t rswitch = 0;
int16_t inloop = 0;
const CursorShape *cursorshape = nullptr;
Event mainevent = {};
Proc methods[17][18] = {};

void globaldata() {}

void globreset()
{
    nextcmd = nullptr;
    quitflag = noundo = started = runscript = batch = rswitch = inloop = 0;
    scriptsetfile(nullptr);
    dirsetname("");
    pagepath[0] = scenepath[0] = 0;
    mainevent = {};
    breakflag = 0;
    diskerr = 0;
}

}
