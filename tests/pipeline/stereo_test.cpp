// stereo_test.cpp -- the stereo view set-up: the turn of each image, the swap, and the viewing
// transformation it leaves (a point between the camera and the view plane moves right in the
// left-eye image, left in the right-eye image).
#include <gtest/gtest.h>

#include <numbers>

#include "geometry/clip3d.h"
#include "geometry/clip3d_int.h"
#include "geometry/faceblock.h"
#include "geometry/trans3d.h"
#include "pipeline/project.h"
#include "pipeline/stereo.h"
#include "base/switcher.h"
#include "testpass.h"

using namespace facet;

TEST(Stereo, TurnsAndSwap)
{
    stereoset.stereosep = 6;
    const double half = 3 * std::numbers::pi / 180;
    struct { int16_t opt, image; double turn; } cases[] = {
        {0, 0, half}, {0, 1, -half}, {1, 0, -half}, {1, 1, half}};
    for (auto c : cases) {
        stereoset.stereoopt = c.opt;
        EXPECT_DOUBLE_EQ(stereoturn(c.image), c.turn) << c.opt << " " << c.image;
    }
    stereoset.stereoopt = 0;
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
    stereoset.stereosep = 10;
    stereoset.stereoopt = 0;
    pass.ioerror = 0;
    // A point on the line of sight, nearer than the view plane (view z > 0).
    auto viewx = [] {
        double x = 0, y = -19, z = 0;
        view_plane_transform(&x, &y, &z);
        return x;
    };
    stereoview(pass, current_view, 0);
    double left = viewx();
    stereoview(pass, current_view, 1);
    double right = viewx();
    EXPECT_EQ(pass.ioerror, 0);
    EXPECT_GT(left, 0);
    EXPECT_LT(right, 0);
    EXPECT_NEAR(left, -right, 1e-9);
}

TEST(Stereo, FrontPlaneStaysInFrontOfEachTurnedEye)
{
    // The automatic front plane lies a hundredth of the camera distance in front of the eye in
    // either image at any separation, so nothing behind a turned eye is kept: a face reaching
    // behind the eye comes out of the clipper in front of it, and the side planes meet the
    // window's edges on the picture.
    ViewParameters &v = current_view;
    v = ViewParameters{};
    v.target[1] = 0, v.camera[1] = -20;
    v.perspective = 1;
    v.auto_front = 1;
    v.clip_left_on = v.clip_right_on = v.clip_top_on = v.clip_bottom_on = 1;
    v.lens = 50;
    v.film_size = 36;
    v.film_scale = 1;
    v.proj_tolerance = 1e-6;
    compute_rotation_angles(&v);
    compute_view_distance(&v);
    compute_window(&v);
    stereoset.stereoopt = 0;
    pass.ioerror = 0;
    int kept = 0;
    for (double sep : {4.0, 8.0, 16.0, 30.0, 60.0}) {
        stereoset.stereosep = sep;
        for (int16_t image : {0, 1}) {
            stereoview(pass, current_view, image);
            ASSERT_EQ(pass.ioerror, 0);
            // The eye stays on the image's axis, where the projection looks from.
            EXPECT_NEAR(viewing.cop_view[0], 0, 1e-9) << sep << " " << image;
            EXPECT_NEAR(viewing.cop_view[1], 0, 1e-9) << sep << " " << image;
            EXPECT_NEAR(viewing.cop_view[2] - clipplanes.front_z, AUTO_FRONT_FRACTION * 20, 1e-9) << sep << " " << image;
            // A wall along the line of sight from 5 behind the camera to 5 in front of it.
            auto *f = static_cast<FaceBlock *>(alloc(faceblock_size(4)));
            f->colour = 1;
            f->nverts = 4;
            const double w[4][3] = {{0.3, -25, -1}, {0.3, -15, -1}, {0.3, -15, 1}, {0.3, -25, 1}};
            for (int i = 0; i < 4; i++) {
                double x = w[i][0], y = w[i][1], z = w[i][2];
                view_plane_transform(&x, &y, &z);
                f->verts[i][0] = float(x), f->verts[i][1] = float(y), f->verts[i][2] = float(z);
            }
            f = polyclip(f);
            ASSERT_NE(f, nullptr);
            kept += f->nverts >= 3;
            for (int i = 0; i < f->nverts; i++) {
                EXPECT_LT(f->verts[i][2], viewing.cop_view[2]) << sep;
                double x = f->verts[i][0], y = f->verts[i][1], z = f->verts[i][2];
                perspective_transform(&x, &y, &z);
                EXPECT_GE(x, viewing.win_umin - 1e-4) << sep << " " << image;
                EXPECT_LE(x, viewing.win_umax + 1e-4) << sep << " " << image;
            }
            memfree(f);
        }
    }
    EXPECT_GT(kept, 0);
    stereoset.stereosep = 0;
}
