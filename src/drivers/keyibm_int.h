// keyibm_int.h -- KEYIBM inside: the state the tests set or look at.
#pragma once
#include <cstdint>
#include "drivers/keyibm.h"

namespace facet {

extern int16_t altmflag;        // set when Alt-M was typed
extern int16_t abortpos;        // keys of it matched so far

}
