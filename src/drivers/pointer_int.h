// pointer_int.h -- POINTER inside: the state the tests set or look at.
#pragma once
#include <cstdint>
#include "drivers/pointer.h"

namespace facet {

extern int16_t ptron;           // set by ptrinit
extern int16_t ptrrange;        // side of the device's square area; 0 when it speaks pixels

}
