// stereo_test.cpp -- the stereo view set-up: the turn of each image, the swap, and the viewing
// transformation it leaves (a point between the camera and the view plane moves right in the
// left-eye image, left in the right-eye image).
#include <gtest/gtest.h>

#include <numbers>

#include "geometry/trans3d.h"
#include "pipeline/project.h"
#include "services/stereo.h"

using namespace facet;

TEST(Stereo, TurnsAndSwap)
{
    stereosep = 6;
    const double half = 3 * std::numbers::pi / 180;
    struct { int16_t opt, image; double turn; } cases[] = {
        {0, 0, half}, {0, 1, -half}, {1, 0, -half}, {1, 1, half}};
    for (auto c : cases) {
        stereoopt = c.opt;
        EXPECT_DOUBLE_EQ(stereoturn(c.image), c.turn) << c.opt << " " << c.image;
    }
    stereoopt = 0;
}

TEST(Stereo, ViewSetUpTurnsAboutTheVerticalAxis)
{
    ViewParameters &v = current_view;
    v.target[0] = v.target[1] = v.target[2] = 0;
    v.camera[0] = 0, v.camera[1] = -20, v.camera[2] = 0;
    v.perspective = 1;
    compute_rotation_angles(&v);
    compute_view_distance(&v);
    ASSERT_EQ(test_view_parameters(&v), 1);
    stereosep = 10;
    stereoopt = 0;
    ioerror = 0;
    // A point on the line of sight, nearer than the view plane (view z > 0).
    auto viewx = [] {
        double x = 0, y = -19, z = 0;
        view_plane_transform(&x, &y, &z);
        return x;
    };
    stereoview(0);
    EXPECT_DOUBLE_EQ(stereo_angle, stereoturn(0));
    double left = viewx();
    stereoview(1);
    double right = viewx();
    EXPECT_EQ(ioerror, 0);
    EXPECT_GT(left, 0);
    EXPECT_LT(right, 0);
    EXPECT_NEAR(left, -right, 1e-9);
    stereo_angle = 0;
}
