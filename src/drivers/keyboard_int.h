// keyboard_int.h -- KEYBOARD inside: the state the tests set or look at.
#pragma once
#include <cstdint>
#include "drivers/keyboard.h"

namespace facet {

extern KeyDriver keydrv;        // the driver given to keyinit
extern int16_t (*keyfilter)(int16_t key);   // null unless set; nonzero answer consumes the key

}
