// getutil_int.h -- GETUTIL inside: what the tests look at.
#pragma once
#include <cstdint>

namespace facet {

extern int16_t promptend;            // column just after the last text written by upcmdl

}
