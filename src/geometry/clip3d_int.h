// clip3d_int.h -- CLIP3D: the clipping constants make_clipping_constants derives, for the
// clipper and the tests that check them.
#pragma once

namespace facet {

extern double front_z, back_z;                // view z of the two depth planes
extern double slope_left, slope_right, slope_bottom, slope_top;  // side planes: e0 + s z

}  // namespace facet
