// input.cpp -- the queues between the presenters and the keyboard and pointer drivers.
#include "platform/input.h"
#include <deque>

namespace facet {

InputState inputstate;


static std::deque<int16_t> keys;
struct Queued {
    PtrState st;
    bool change;                // the buttons changed with this event
};
static std::deque<Queued> moves;
static int16_t lastbuttons = 0;
static int16_t takenbuttons = 0;       // buttons of the last event handed out

void inputkey(int16_t code)
{
    if (code != 0) keys.push_back(code);
}

void inputptr(int16_t x, int16_t y, int16_t buttons)
{
    // A plain move replaces a plain move still queued: only the latest position counts.
    // Button changes are kept with the position they happened at.
    bool change = buttons != lastbuttons;
    lastbuttons = buttons;
    if (!change && !moves.empty() && !moves.back().change) {
        moves.back().st.x = x;
        moves.back().st.y = y;
        return;
    }
    moves.push_back(Queued{PtrState{x, y, buttons}, change});
}

int16_t inputpending() { return int16_t(!keys.empty() || !moves.empty()); }

void inputpoll()
{
    if (!inputstate.inputpump) return;
    inputstate.inputpump(inputstate.inputidle && !inputpending() ? inputidlems : 0);
}

int16_t inputtakekey()
{
    if (keys.empty()) return 0;
    int16_t k = keys.front();
    keys.pop_front();
    return k;
}

int16_t inputtakeptr(PtrState *st)
{
    if (moves.empty()) return 0;
    *st = moves.front().st;
    moves.pop_front();
    takenbuttons = st->buttons;
    return 1;
}

int16_t inputheld() { return takenbuttons; }

void inputflush()
{
    keys.clear();
    moves.clear();
}

void inputreset()
{
    inputflush();
    lastbuttons = takenbuttons = 0;
    inputstate.inputidle = inputstate.inputbusy = 0;
    inputstate.inputpump = nullptr;
}

}
