// keyibm.cpp -- the keyboard driver: machine key coding to the program's, abort keys, Alt-M.
#include "drivers/keyibm.h"
#include "drivers/keynames.h"
#include "platform/dos.h"
#include "base/switcher.h"

namespace facet {

// Answers driver requests: function 3 takes one key from dosgetkey, intercepts the abort sequence
// and Alt-M, and hands other keys on through the request block. Functions 1 and 2 bracket that
// with breakinit and breakterm. The match position outlives each poll, so the sequence may be
// spread over many.
int16_t altmflag = 0;
uint8_t abortkeys[6] = {0xA5, 0x97, 0xA6, 0, 0, 0};     // Alt-K Alt-I Alt-L
int16_t abortpos = 0;

static const char abortmsg[] = "stopped by the abort keys (Alt-K Alt-I Alt-L)";

static void poll(KeyReq *req)
{
    int16_t k = dosgetkey();
    req->avail = k != 0;
    if (k == 0) return;
    req->key = k;
    if (k > 0x80) {
        if (abortpos < 5 && k == abortkeys[abortpos]) {
            abortpos++;
            if (abortkeys[abortpos] == 0) kaboom(abortmsg);
            req->avail = 0;
            return;
        }
        if (k == 0xB2) {            // Alt-M
            altmflag = 1;
            req->avail = 0;
            return;
        }
        if (k >= 0xBB && k <= 0xC4) req->key = int16_t(k + 0x13A);         // F1..F10: 501..510
        else if (k >= 0xE8 && k <= 0xF1) req->key = int16_t(k + 0x117);    // Alt-F1..F10: 511..520
    }
    // A key handed on restarts the match: after Alt-K, x, Alt-I, both x and Alt-I are delivered.
    abortpos = 0;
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
