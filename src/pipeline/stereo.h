// stereo.h -- STEREO: the stereo view set-up of the rendering pass. The pass calls stereoview(0)
// before reading the scene for the first image and stereoview(1) before the second reading
// (render modes with stereo on), having saved current_view; it restores it afterwards.
// The two images are the view turned by -stereosep/2 and +stereosep/2 degrees about the
// view's vertical axis (stereo_angle); stereoopt nonzero swaps them (cross-eyed viewing).
#pragma once
#include <cstdint>

namespace facet {

double stereoturn(int16_t image);   // the turn of image 0 or 1, radians
void stereoview(int16_t image);     // sets stereo_angle and rebuilds the viewing transformation

}  // namespace facet
