// vecfile_int.h -- MSLIDE, MAKEDXB: the write-failure flags of the slide and DXB writers, for
// the writers and their tests.
#pragma once
#include <cstdint>

namespace facet {

extern int16_t slide_error;      // set by any failed write; stops further vectors
extern int16_t dxb_error;        // set by any failed write; stops further records

}  // namespace facet
