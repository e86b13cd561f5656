// clip3d_int.h -- CLIP3D: the clipping constants make_clipping_constants derives, for the
// clipper and the tests that check them.
#pragma once

namespace facet {

struct ClipPlanes {
    double front_z = 0, back_z = 0;   // view z of the two depth planes
    double slope_left = 0, slope_right = 0, slope_bottom = 0, slope_top = 0;  // side planes: e0 + s z
};
extern ClipPlanes clipplanes;


}  // namespace facet
