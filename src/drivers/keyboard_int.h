// keyboard_int.h -- KEYBOARD inside: the state the tests set or look at.
#pragma once
#include <cstdint>
#include "drivers/keyboard.h"

namespace facet {

struct KeyState {
    KeyDriver keydrv = nullptr;           // the driver given to keyinit
    int16_t (*keyfilter)(int16_t key) = nullptr;   // null unless set; nonzero answer consumes the key
};
KeyState &keystate();   // the keyboard's state


}
