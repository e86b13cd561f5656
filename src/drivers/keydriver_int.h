// keydriver_int.h -- KEYIBM inside: the state the tests set or look at.
#pragma once
#include <cstdint>
#include "drivers/keydriver.h"

namespace facet {

struct IbmKeys {
    int16_t altmflag = 0;        // set when Alt-M was typed
    int16_t abortpos = 0;        // keys of the abort sequence matched so far
};
IbmKeys &ibmkeys();   // the key driver's state


}
