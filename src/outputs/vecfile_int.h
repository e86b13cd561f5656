// vecfile_int.h -- MSLIDE, MAKEDXB: whether a write of the slide or the DXB writer failed, for
// the writers and their tests.
#pragma once
#include <cstdint>

namespace facet {

int16_t slidefailed();           // a write of the slide file failed: no further vectors
int16_t dxbfailed();             // a write of the DXB file failed: no further records

}  // namespace facet
