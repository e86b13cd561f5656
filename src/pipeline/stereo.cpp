// stereo.cpp -- STEREO: the stereo view set-up. Image 0 is for the left eye: the camera turned
// by -stereosep/2 degrees about the view's vertical axis, which turns the scene the other way,
// stereo_angle = +stereosep/2 in radians; image 1 is for the right eye. stereoopt swaps them,
// for viewing the pair cross-eyed.
#include "pipeline/stereo.h"

#include <numbers>

#include "geometry/trans3d.h"
#include "pipeline/project.h"

namespace facet {

double stereoturn(int16_t image)
{
    double half = stereosep / 2 * std::numbers::pi / 180;
    bool left = (image == 0) != (stereoopt != 0);
    return left ? half : -half;
}

void stereoview(int16_t image)
{
    stereo_angle = stereoturn(image);
    if (!test_view_parameters(&current_view))
        ioerror = 1;
}

}  // namespace facet
