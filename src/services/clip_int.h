// clip_int.h -- CLIP inside: the switches the tests set and look at.
#pragma once
#include <cstdint>

namespace facet {

struct ClipState {
    int16_t novectors = 0;       // while set, drawvec and clip1 draw nothing
    int16_t clipped = 0;         // set to 1 whenever a line was clipped or rejected
};
ClipState &clipstate();


}
