// clip3d_int.h -- CLIP3D: the clipping constants make_clipping_constants derives, for the
// clipper and the tests that check them.
#pragma once
#include <cstdint>

namespace facet {

struct ClipPlanes {
    double front_z = 0, back_z = 0;   // view z of the two depth planes
    // Where the front stage clips: the front plane, or in perspective, where that is off or
    // lies behind the eye, a plane just in front of the eye (a point behind the eye would
    // come out of the projection turned about the centre, somewhere else in the picture).
    int16_t near_on = 0;
    double near_z = 0;
    double slope_left = 0, slope_right = 0, slope_bottom = 0, slope_top = 0;  // side planes: e0 + s z
};
extern ClipPlanes clipplanes;


}  // namespace facet
