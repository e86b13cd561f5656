// picture.h -- PICTURE: the rendering pass over the camera in force, its wire frame into the
// current window (the Render menu, scripts, slide and DXB output).
#pragma once
#include <cstdint>

namespace facet {

struct ShotLights;

int16_t project(int16_t mode);    // 1 when a render (2, 3) was completed and written, a wire frame drawn
const ShotLights *shotlights();   // the current shot's lights for the pass; null: no shot

}  // namespace facet
