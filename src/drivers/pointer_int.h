// pointer_int.h -- POINTER inside: the state the tests set or look at.
#pragma once
#include <cstdint>
#include "drivers/pointer.h"

namespace facet {

struct PtrFlags {
    int16_t ptron = 0;           // set by ptrinit
    int16_t ptrrange = 0;        // side of the device's square area; 0 when it speaks pixels
};
PtrFlags &ptrstate();   // the pointer's state


}
