// stereo.cpp -- STEREO: the stereo view set-up. Image 0 is for the left eye: the camera turned
// by -stereosep/2 degrees about the view's vertical axis, which turns the scene the other way,
// a turn of +stereosep/2 in radians; image 1 is for the right eye. stereoopt swaps them,
// for viewing the pair cross-eyed.
#include "pipeline/stereo.h"

#include <numbers>

#include "geometry/trans3d.h"
#include "pipeline/project.h"

namespace facet {

double stereoturn(int16_t image)
{
    double half = stereoset.stereosep / 2 * std::numbers::pi / 180;
    bool left = (image == 0) != (stereoset.stereoopt != 0);
    return left ? half : -half;
}

void stereoview(PassRecord &pass, ViewParameters &v, int16_t image)
{
    if (!view_setup(&v, v.twist, stereoturn(image)))
        pass.ioerror = 1;
}

}  // namespace facet
