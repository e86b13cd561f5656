// eventrec.h -- the Event record: what the caller of the event wait asks for and what it gets back.
// Filled by the main loop and the event wait; the pointer fields come from the POINTER layer.
#pragma once
#include <cstdint>

namespace facet {

struct Window;                  // a drawing window (drawing database)

struct Event {
    int16_t mask;               // which events the caller wants (bits 0x01..0x40); read only
    Window *window;             // the one window to hover, or null for the whole window list
    int16_t type;               // result kind: 1 key, 2 point, 4 command done, 5 raw pointer, 6 menu pick ended
    int16_t x, y;               // result position in screen pixels
    int16_t key;                // result key code (type 1)
};

}
