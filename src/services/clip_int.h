// clip_int.h -- CLIP inside: the switches the tests set and look at.
#pragma once
#include <cstdint>

namespace facet {

extern int16_t novectors;             // while set, drawvec and clip1 draw nothing
extern int16_t clipped;               // set to 1 whenever a line was clipped or rejected

}
