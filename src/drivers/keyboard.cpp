// keyboard.cpp -- the shell's layer over the keyboard driver: probes, filters and break polls.
#include "drivers/keyboard.h"
#include "drivers/keyboard_int.h"
#include <string>
#include "platform/breaks.h"
#include "platform/input.h"
#include "base/flags.h"
#include "drivers/pointer.h"
#include "base/switcher.h"

namespace facet {

static KeyState state;

KeyState &keystate() { return state; }

static int16_t keyon = 0;

static KeyReq keyreq;

bool keystopquiet = false;

// A SIGTERM or SIGHUP that came ends the program here, at a poll, through the fatal stop
// (shutdown, work files removed, exit code 255).
void keystopcheck()
{
    if (const char *sig = platstopname()) {
        if (keystopquiet) {
            switchstop();
            abterm();
        }
        std::string why = std::string("stopped by ") + sig;
        kaboom(why.c_str());
    }
}

static void keysend(int16_t function)
{
    if (function == 3) keystopcheck();
    keyreq.function = function;
    keyreq.avail = 0;
    if (state.keydrv) state.keydrv(&keyreq);
}

int16_t keyinit(KeyDriver driver)
{
    state.keydrv = driver;
    keysend(1);
    keyon = 1;
    return 1;
}

void keyterm()
{
    if (keyon) keysend(2);
    keyon = 0;
}

int16_t keyprobe(int16_t *key)
{
    int16_t saved = inputstate.inputidle;
    inputstate.inputidle = inputstate.inputbusy ? 0 : 1;      // the event wait may idle here; break polls never do
    keysend(3);
    inputstate.inputidle = saved;
    if (!keyreq.avail) return 0;
    if (state.keyfilter && state.keyfilter(keyreq.key)) return 0;
    *key = keyreq.key;
    return 1;
}

// One poll past the filter: Ctrl-C, or a blank when blankstops, sets breakflag; any other key
// is lost.
static int16_t pollbreak(bool blankstops)
{
    keystopcheck();
    if (breakflag) return 1;
    inputstate.inputbusy++;
    keysend(3);
    inputstate.inputbusy--;
    if (keyreq.avail && (keyreq.key == KEY_CTRLC || (blankstops && keyreq.key == ' '))) breakflag = 1;
    return int16_t(breakflag);
}

int16_t usrbrk() { return pollbreak(false); }

int16_t passbrk() { return pollbreak(true); }

int16_t userbreak()
{
    inputstate.inputbusy++;
    int16_t key, stop = 0;
    while (!stop && keyprobe(&key))
        if (key == ' ' || key == KEY_CTRLC) stop = 1;
    PtrEvent ev;
    if (!stop && ptrprobe(&ev) && ev.buttons != 0) stop = 1;
    inputstate.inputbusy--;
    if (stop) breakflag = 1;
    return stop ? 1 : int16_t(breakflag);
}

}
