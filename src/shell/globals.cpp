// globals.cpp -- the shell's shared globals and the small system routines over the platform layer.
#include "shell/globals.h"
#include <cstring>
#include <exception>
#include "platform/breaks.h"
#include "platform/clock.h"
#include "platform/dirsearch.h"
#include "platform/input.h"
#include "base/switcher.h"

namespace facet {

Proc nextcmd = nullptr;
int16_t quitflag = 0;
int16_t noundo = 0;
int16_t started = 0;
int16_t runscript = 0;
FILE *scriptfp = nullptr;
int16_t batch = 0;
int16_t rswitch = 0;
char filename[66] = {};
char *argfile = nullptr;
char pagepath[100] = {};
char scenepath[100] = {};
int16_t inloop = 0;
const CursorShape *cursorshape = nullptr;
Event mainevent = {};
Proc methods[17][18] = {};

volatile std::sig_atomic_t breakflag = 0;
int16_t diskerr = 0;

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

int16_t dosgetkey()
{
    inputpoll();
    return inputtakekey();
}

// A run-time abort (an uncaught exception, a failed terminate) restores the display and reports.
static std::terminate_handler oldterminate = nullptr;
static int breakset = 0;

void breakinit()
{
    if (breakset) return;
    breakset = 1;
    platbreakon();
    oldterminate = std::set_terminate(zabort);
}

void breakterm()
{
    if (!breakset) return;
    breakset = 0;
    platbreakoff();
    std::set_terminate(oldterminate);
}

int32_t dostime() { return platclock(); }

char switchchar() { return '-'; }

int16_t curdrive() { return 0; }

int16_t curdir(int16_t, char *buf, std::size_t n)
{
    if (n == 0) return 0;
    std::memset(buf, 0, n);
    if (!platgetcwd(buf, n)) {
        buf[0] = 0;
        return 0;
    }
    return 1;
}

int16_t getbreak() { return int16_t(breakflag); }
void setbreak() { breakflag = 1; }
void clrbreak() { breakflag = 0; }     // one store of a sig_atomic_t: safe against the handler

}
