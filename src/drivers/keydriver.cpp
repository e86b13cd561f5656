// keydriver.cpp -- the keyboard driver: machine key coding to the program's, abort keys, Alt-M.
#include "drivers/keydriver.h"
#include "drivers/keydriver_int.h"
#include "drivers/keynames.h"
#include "platform/sysroutines.h"
#include "base/switcher.h"

namespace facet {

// Serves the request block by function number: 1 and 2 start and end break handling, 3 fetches one
// key and writes avail and key back. Between polls the shared state keeps the place in the abort
// sequence. It also holds the Alt-M flag.
static IbmKeys state;

IbmKeys &ibmkeys() { return state; }

static uint8_t abortkeys[6] = {0xA5, 0x97, 0xA6, 0, 0, 0};     // Alt-K Alt-I Alt-L

static const char abortmsg[] = "stopped by the abort keys (Alt-K Alt-I Alt-L)";

static void poll(KeyReq *req)
{
    int16_t k = dosgetkey();
    req->avail = k != 0;
    if (k == 0) return;
    req->key = k;
    if (k > 0x80) {
        // Matched keys are swallowed; the zero after the last one marks the sequence complete,
        // here at abortpos 3.
        if (state.abortpos < 5 && k == abortkeys[state.abortpos]) {
            state.abortpos++;
            if (abortkeys[state.abortpos] == 0) kaboom(abortmsg);
            req->avail = 0;
            return;
        }
        if (k == 0xB2) {            // Alt-M
            state.altmflag = 1;
            req->avail = 0;
            return;
        }
        constexpr int16_t f1 = kext | scanf1, altf1 = kext | scanaltf1;
        // F3 arrives as 0xBD, 2 past f1, and becomes 503.
        if (k >= f1 && k < f1 + 10) req->key = int16_t(KEY_F1 + (k - f1));                // F1..F10
        else if (k >= altf1 && k < altf1 + 10) req->key = int16_t(KEY_ALTF1 + (k - altf1)); // Alt-F1..F10
    }
    // Not reached by an empty poll or Alt-M, so those keep a partial match.
    state.abortpos = 0;
}

void keyibm(KeyReq *req)
{
    switch (req->function) {
    case 1: breakinit(); break;
    case 2: breakterm(); break;
    case 3: poll(req); break;
    default: break;
    }
}

}
