// stereo.h -- STEREO: the stereo view set-up of the rendering pass. The pass calls
// stereoview(v, 0) before reading the scene for the first image and stereoview(v, 1) before
// the second reading (render modes with stereo on), each on a copy of the view it renders.
// The two images are the view turned by -stereosep/2 and +stereosep/2 degrees about the
// view's vertical axis; stereoopt nonzero swaps them (cross-eyed viewing).
#pragma once
#include <cstdint>

namespace facet {

struct ViewParameters;

double stereoturn(int16_t image);                 // the turn of image 0 or 1, radians
struct PassRecord;
void stereoview(PassRecord &pass, ViewParameters &v, int16_t image);  // viewing set-up of v for that image; ioerror on failure

}  // namespace facet
