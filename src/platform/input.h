// input.h -- the event source of the platform layer: presenters push keys and pointer events,
// the keyboard and pointer drivers take them. Keys are in the machine's coding (0x80 | scan code
// for extended keys); pointer positions are screen pixels.
//
// Before taking, drivers call inputpoll(): it asks the active presenter to gather events and,
// while inputidle is set and nothing is queued, lets it wait up to about 15 ms for one.
#pragma once
#include <cstdint>

namespace facet {

struct PtrState {
    int16_t x, y;               // screen pixels
    int16_t buttons;            // bit 0 button 1, bit 1 button 2
};

constexpr int inputidlems = 15;     // longest idle wait of one poll

// Input pumping (owned by input.cpp).
struct InputState {
    void (*inputpump)(int waitms) = nullptr;   // set by the active presenter; null: no source
    int16_t inputidle = 0;      // nonzero while polls come from an idle wait (they may then wait)
    int16_t inputbusy = 0;      // nonzero inside usrbrk/userbreak: their polls never wait
};
extern InputState inputstate;

void inputkey(int16_t code);    // queue a key
void inputptr(int16_t x, int16_t y, int16_t buttons);   // queue a pointer event
int16_t inputpending();         // nonzero when a key or pointer event is queued
void inputpoll();               // gather events from the presenter (may idle, see above)
int16_t inputtakekey();         // the next queued key, or 0
int16_t inputtakeptr(PtrState *st);     // 1 and the next pointer event, or 0
int16_t inputheld();            // the buttons of the last pointer event taken (0 before any)
void inputflush();              // drop everything queued
void inputreset();              // tests: inputflush, and no buttons held or seen, no presenter

}
