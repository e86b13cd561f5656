// Viewing transformation: cameras and points whose view coordinates are known by hand.
#include "geometry/clip3d.h"
#include "geometry/clip3d_int.h"
#include "geometry/trans3d.h"
#include "pipeline/trinormal.h"
#include "pipeline/pager.h"
#include "shell/globals.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>

using namespace facet;

namespace {

struct V3 {
    double x, y, z;
};

// A camera in current_view: lens 10 with film scale 1 puts the view plane through the target
// when the camera is 10 away, so view coordinates are easy to see.
void camera(V3 cam, V3 target, int16_t persp, double lens = 10.0)
{
    ViewParameters v{};
    v.camera[0] = cam.x, v.camera[1] = cam.y, v.camera[2] = cam.z;
    v.target[0] = target.x, v.target[1] = target.y, v.target[2] = target.z;
    v.perspective = persp;
    v.lens = lens;
    v.film_scale = 1.0;
    v.film_size = 36.0;
    v.window_left = v.window_bottom = -1.0;
    v.window_right = v.window_top = 1.0;
    v.back_distance = 1.0e6;
    v.front_distance = -1.0e6;
    current_view = v;
    compute_rotation_angles(&current_view);
    compute_view_distance(&current_view);
}

V3 view(V3 p)
{
    view_plane_transform(&p.x, &p.y, &p.z);
    return p;
}

void expect_near(V3 got, V3 want, const std::string &what)
{
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// Runs test_view_parameters on current_view in batch mode (messages go to the standard
// error stream) and counts the messages said.
int messages_of_test(int *result, double turn = 0)
{
    batch = 1;
    testing::internal::CaptureStderr();
    *result = view_setup(&current_view, current_view.twist, turn);
    std::string err = testing::internal::GetCapturedStderr();
    int lines = 0;
    for (char c : err)
        lines += c == '\n';
    return lines;
}

class Trans3d : public testing::Test {
protected:
    void SetUp() override { batch = 1; }
    void TearDown() override { current_view.twist = 0.0; }
};

} // namespace

TEST_F(Trans3d, WorldAxesLandOnTheExpectedViewAxes)
{
    struct Case {
        V3 cam, target, point, want;
    } cases[] = {
        // From the south: x stays right, z is up, y goes away from the viewer.
        {{0, -10, 0}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {{0, -10, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, -10, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{0, -10, 0}, {0, 0, 0}, {0, -10, 0}, {0, 0, 10}},
        // From the east: world y is to the right.
        {{10, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {{10, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{10, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        // Straight down and straight up: defined although there is no horizontal direction.
        {{0, 0, 10}, {0, 0, 0}, {1, 0, 0}, {1, 0, 0}},
        {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}},
        {{0, 0, 10}, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}},
        {{0, 0, -10}, {0, 0, 0}, {0, 1, 0}, {0, -1, 0}},
        {{0, 0, -10}, {0, 0, 0}, {0, 0, -1}, {0, 0, 1}},
        // A target away from the origin: the target is the centre of the view.
        {{5, -5, 5}, {5, 5, 5}, {5, 5, 5}, {0, 0, 0}},
        {{5, -5, 5}, {5, 5, 5}, {6, 5, 6}, {1, 1, 0}},
        // From 45 degrees south-west, level: the point right of the target along (1,-1)/sqrt 2.
        {{-10 / M_SQRT2, -10 / M_SQRT2, 0}, {0, 0, 0}, {M_SQRT1_2, -M_SQRT1_2, 0}, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        for (int16_t persp : {0, 1}) {
            camera(c.cam, c.target, persp);
            int result = 0;
            ASSERT_EQ(messages_of_test(&result), 0);
            ASSERT_EQ(result, 1);
            expect_near(view(c.point), c.want,
                        "camera " + std::to_string(c.cam.x) + "," + std::to_string(c.cam.y) + "," +
                            std::to_string(c.cam.z) + " perspective " + std::to_string(persp));
        }
    }
}

TEST_F(Trans3d, LongerLensMovesTheViewPlaneBeyondTheTarget)
{
    camera({0, -10, 0}, {0, 0, 0}, 1, 20.0);
    ASSERT_EQ(test_view_parameters(&current_view), 1);
    expect_near(view({0, 0, 0}), {0, 0, 10}, "target");
    expect_near(view({0, 10, 0}), {0, 0, 0}, "view-plane centre");
    expect_near({viewing.cop_view[0], viewing.cop_view[1], viewing.cop_view[2]}, {0, 0, 20}, "cop_view = focal distance");
}

TEST_F(Trans3d, QuarterTwistPutsWorldUpAlongViewMinusX)
{
    camera({0, -10, 0}, {0, 0, 0}, 0);
    current_view.twist = 90.0;
    ASSERT_EQ(test_view_parameters(&current_view), 1);
    expect_near(view({0, 0, 1}), {-1, 0, 0}, "up");
    expect_near(view({1, 0, 0}), {0, 1, 0}, "right");
}

TEST_F(Trans3d, TwistComesFromCurrentViewEvenForAnotherRecord)
{
    camera({0, -10, 0}, {0, 0, 0}, 0);
    ViewParameters copy = current_view;
    copy.twist = 90.0;                 // an editor's working copy: not yet in force
    ASSERT_EQ(test_view_parameters(&copy), 1);
    expect_near(view({0, 0, 1}), {0, 1, 0}, "up unchanged");
}

TEST_F(Trans3d, PerspectiveFromTheCamera)
{
    camera({0, -10, 0}, {0, 0, 0}, 1);
    ASSERT_EQ(test_view_parameters(&current_view), 1);
    EXPECT_EQ(viewing.perspective_on, 1);
    expect_near({current_view.centre_of_projection[0], current_view.centre_of_projection[1],
                 current_view.centre_of_projection[2]},
                {0, -10, 0}, "centre is the camera");
    expect_near({viewing.cop_view[0], viewing.cop_view[1], viewing.cop_view[2]}, {0, 0, current_view.focal_distance}, "cop");

    // On the view plane nothing moves; halfway to the camera x and y double.
    double x = 0.3, y = -0.7, z = 0.0;
    perspective_transform(&x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 0.3);
    EXPECT_DOUBLE_EQ(y, -0.7);
    x = 0.3, y = -0.7, z = 5.0;
    perspective_transform(&x, &y, &z);
    EXPECT_DOUBLE_EQ(x, 0.6);
    EXPECT_DOUBLE_EQ(y, -1.4);
    EXPECT_EQ(z, 5.0);
    // In the plane of the centre of projection: far out, but finite.
    x = 1.0, y = 1.0, z = 10.0;
    perspective_transform(&x, &y, &z);
    EXPECT_TRUE(std::isfinite(x) && x > 1000.0);
}

TEST_F(Trans3d, BackTransformUndoesThePerspective)
{
    camera({0, -10, 0}, {0, 0, 0}, 1);
    ASSERT_EQ(test_view_parameters(&current_view), 1);
    const double pts[3][3] = {{1, 2, -3}, {-0.5, 0.25, 4}, {2, -1, 0}};
    TriItem t{};
    for (int k = 0; k < 3; k++) {
        double x = pts[k][0], y = pts[k][1], z = pts[k][2];
        perspective_transform(&x, &y, &z);
        t.proj[k][0] = float(x), t.proj[k][1] = float(y), t.proj[k][2] = float(z);
    }
    back_transform(&t);
    EXPECT_TRUE(t.triflags & TRI_VIEWCOPY);
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(t.viewpts[k][i], pts[k][i], 1e-5);
    // Once filled, a second call leaves the copy alone.
    t.proj[0][0] = 99.0f;
    back_transform(&t);
    EXPECT_NEAR(t.viewpts[0][0], 1.0, 1e-5);
}

TEST_F(Trans3d, PlaneNormalAndFacing)
{
    for (int16_t persp : {0, 1}) {
        camera({0, -10, 0}, {0, 0, 0}, persp);
        ASSERT_EQ(test_view_parameters(&current_view), 1);
        // Counter-clockwise seen from the viewer (+z): faces the viewer.
        TriItem t{};
        const float ccw[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (int k = 0; k < 3; k++)
            for (int i = 0; i < 3; i++)
                t.proj[k][i] = ccw[k][i];
        compute_plane_normal(&t);
        EXPECT_NEAR(t.normal[2], 1.0, 1e-6);
        EXPECT_TRUE(t.triflags & TRI_FACING);
        EXPECT_TRUE(t.triflags & TRI_HASNORMAL);
        // The same corners clockwise: turned away.
        TriItem u{};
        for (int k = 0; k < 3; k++)
            for (int i = 0; i < 3; i++)
                u.proj[k][i] = ccw[2 - k][i];
        u.triflags = TRI_FACING;
        compute_plane_normal(&u);
        EXPECT_NEAR(u.normal[2], -1.0, 1e-6);
        EXPECT_FALSE(u.triflags & TRI_FACING);
    }
}

TEST_F(Trans3d, RotationAngles)
{
    struct Case {
        V3 cam;
        double azimuth, elevation;
    } cases[] = {
        {{10, 0, 0}, 0, 0},     {{0, 10, 0}, 90, 0},    {{-10, 0, 0}, 180, 0},
        {{0, -10, 0}, 270, 0},  {{10, 10, 0}, 45, 0},   {{10, -10, 0}, -45, 0},
        {{-10, -10, 0}, 225, 0}, {{0, -10, 10}, 270, 45}, {{0, 0, 10}, 270, 90},
        {{0, 0, -10}, 270, -90},
    };
    for (const Case &c : cases) {
        camera(c.cam, {0, 0, 0}, 1);
        EXPECT_NEAR(current_view.azimuth, c.azimuth, 1e-9) << c.cam.x << "," << c.cam.y;
        EXPECT_NEAR(current_view.elevation, c.elevation, 1e-9) << c.cam.x << "," << c.cam.y;
    }
    // Target and camera together: no direction, but no failure either.
    camera({1, 1, 1}, {1, 1, 1}, 1);
    EXPECT_TRUE(std::isfinite(current_view.azimuth) && std::isfinite(current_view.elevation));
}

TEST_F(Trans3d, WindowFromFilmGivesTheFieldOfAFiftyMillimetreLens)
{
    camera({0, -10, 0}, {0, 0, 0}, 1, 50.0);
    current_view.film_size = 36.0;
    compute_window(&current_view);
    EXPECT_NEAR(current_view.window_right, 18.0, 1e-9);
    EXPECT_NEAR(current_view.window_left, -18.0, 1e-9);
    EXPECT_GT(current_view.window_top, 0.0);
    EXPECT_NEAR(current_view.window_bottom, -current_view.window_top, 1e-12);
    ASSERT_EQ(test_view_parameters(&current_view), 1);
    double across = 2.0 * std::atan(current_view.window_right / current_view.focal_distance);
    EXPECT_NEAR(across * 180.0 / M_PI, 39.6, 0.05);

    // Film scale: a camera in metres (1000 film millimetres per unit) sees the same field.
    current_view.film_scale = 1000.0;
    compute_window(&current_view);
    ASSERT_EQ(test_view_parameters(&current_view), 1);
    EXPECT_NEAR(current_view.focal_distance, 0.05, 1e-12);
    EXPECT_NEAR(2.0 * std::atan(current_view.window_right / current_view.focal_distance), across,
                1e-12);

    // Parallel views and missing film keep the window.
    current_view.perspective = 0;
    current_view.window_right = 3.0;
    compute_window(&current_view);
    EXPECT_EQ(current_view.window_right, 3.0);
}

TEST_F(Trans3d, AutomaticFrontPlaneJustInFrontOfTheCamera)
{
    camera({0, -10, 0}, {0, 0, 0}, 1);
    current_view.auto_front = 1;
    ASSERT_EQ(test_view_parameters(&current_view), 1);
    EXPECT_EQ(current_view.clip_front_on, 1);
    EXPECT_NEAR(current_view.front_distance, -10.0 * (1.0 - AUTO_FRONT_FRACTION), 1e-12);
    // In view coordinates the front plane lies between the camera (z 10) and the target (z 0).
    EXPECT_GT(clipplanes.front_z, 0.0);
    EXPECT_LT(clipplanes.front_z, 10.0);
}

TEST_F(Trans3d, SilentCorrections)
{
    camera({0, -10, 0}, {0, 0, 0}, 1, 0.0);
    current_view.proj_limit = 5.0;
    int result = 0;
    EXPECT_EQ(messages_of_test(&result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(current_view.lens, DEFAULT_LENS);
    EXPECT_EQ(current_view.focal_distance, DEFAULT_LENS);
    EXPECT_EQ(current_view.proj_limit, PROJ_LIMIT_DEFAULT);

    camera({0, -10, 0}, {0, 0, 0}, 1, -3.0);
    current_view.proj_limit = PROJ_LIMIT_MAX;
    EXPECT_EQ(messages_of_test(&result), 0);
    EXPECT_EQ(current_view.lens, DEFAULT_LENS);
    EXPECT_EQ(current_view.proj_limit, PROJ_LIMIT_MAX);
}

TEST_F(Trans3d, StereoTurnKeepsTheEyeOnTheImagesAxis)
{
    // A turned image is the camera turned with it: the centre of projection (or the direction
    // of projection) stays on the view's axis, however far the turn, and the view is valid.
    for (int16_t persp : {0, 1})
        for (double turn : {M_PI / 8, M_PI / 2, M_PI}) {
            camera({0, -10, 0}, {0, 0, 0}, persp);
            int result = 0;
            EXPECT_EQ(messages_of_test(&result, turn), 0) << persp << " " << turn;
            EXPECT_EQ(result, 1) << persp << " " << turn;
            const double *axis = persp ? viewing.cop_view : viewing.dop_view;
            EXPECT_NEAR(axis[0], 0, 1e-9) << persp << " " << turn;
            EXPECT_NEAR(axis[1], 0, 1e-9) << persp << " " << turn;
            EXPECT_NE(axis[2], 0) << persp << " " << turn;
        }
}

TEST_F(Trans3d, EachFailingTestSaysExactlyOneThing)
{
    struct Case {
        const char *what;
        void (*set)();
    } cases[] = {
        {"target = camera, parallel (two errors)", [] { camera({1, 2, 3}, {1, 2, 3}, 0); }},
        {"target = camera, perspective", [] { camera({1, 2, 3}, {1, 2, 3}, 1); }},
        {"back plane in front of the front plane",
         [] {
             camera({0, -10, 0}, {0, 0, 0}, 1);
             current_view.front_distance = 2.0;
             current_view.back_distance = 1.0;
         }},
        {"no film scale: no focal distance (and no centre off the plane)",
         [] {
             camera({0, -10, 0}, {0, 0, 0}, 1);
             current_view.film_scale = 0.0;
         }},
    };
    for (const Case &c : cases) {
        c.set();
        int result = 1;
        EXPECT_EQ(messages_of_test(&result), 1) << c.what;
        EXPECT_EQ(result, 0) << c.what;
        // Whatever was refused, the clipper was left with finite planes.
        for (double s : {clipplanes.slope_left, clipplanes.slope_right, clipplanes.slope_bottom, clipplanes.slope_top, clipplanes.front_z, clipplanes.back_z})
            EXPECT_TRUE(std::isfinite(s)) << c.what;
    }
}
