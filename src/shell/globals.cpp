// globals.cpp -- the shell's shared globals.
#include "shell/globals.h"

namespace facet {

int16_t noundo = 0;
int16_t started = 0;
int16_t runscript = 0;
FILE *scriptfp = nullptr;
int16_t rswitch = 0;
char filename[66] = {};
int16_t inloop = 0;
Event mainevent = {};
Proc methods[17][18] = {};

void globaldata() {}

void globreset()
{
    nextcmd = nullptr;
    quitflag = noundo = started = runscript = batch = rswitch = inloop = 0;
    scriptfp = nullptr;
    filename[0] = pagepath[0] = scenepath[0] = 0;
    mainevent = {};
    breakflag = 0;
    diskerr = 0;
}

}
