// Polygon clipping: small faces whose clipped shapes are known.
#include "geometry/clip3d.h"
#include "geometry/clip3d_int.h"
#include "geometry/faceblock.h"
#include "geometry/trans3d.h"
#include "shell/globals.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

using namespace facet;

namespace {

struct P {
    double x, y, z;
};

FaceBlock *face(std::initializer_list<P> pts, int16_t colour = 42)
{
    auto *f = static_cast<FaceBlock *>(alloc(faceblock_size(pts.size())));
    f->colour = colour;
    f->nverts = int16_t(pts.size());
    int i = 0;
    for (const P &p : pts) {
        f->verts[i][0] = float(p.x), f->verts[i][1] = float(p.y), f->verts[i][2] = float(p.z);
        i++;
    }
    return f;
}

std::vector<P> points(const FaceBlock *f)
{
    std::vector<P> v;
    for (int i = 0; i < f->nverts; i++)
        v.push_back({f->verts[i][0], f->verts[i][1], f->verts[i][2]});
    return v;
}

void expect_points(const FaceBlock *f, std::initializer_list<P> want)
{
    std::vector<P> got = points(f);
    ASSERT_EQ(got.size(), want.size());
    int i = 0;
    for (const P &w : want) {
        EXPECT_NEAR(got[i].x, w.x, 1e-5) << "vertex " << i;
        EXPECT_NEAR(got[i].y, w.y, 1e-5) << "vertex " << i;
        EXPECT_NEAR(got[i].z, w.z, 1e-5) << "vertex " << i;
        i++;
    }
}

// Looking straight down from 10 above the origin, lens 10: view coordinates equal world
// coordinates, the window is [-1, 1] on both axes, and z grows toward the camera.
void view_from_above(int16_t persp, int16_t sides, int16_t front = 0, int16_t back = 0)
{
    ViewParameters v{};
    v.camera[2] = 10.0;
    v.perspective = persp;
    v.lens = 10.0;
    v.film_scale = 1.0;
    v.window_left = v.window_bottom = -1.0;
    v.window_right = v.window_top = 1.0;
    v.clip_left_on = v.clip_right_on = v.clip_bottom_on = v.clip_top_on = sides;
    v.clip_front_on = front;
    v.clip_back_on = back;
    v.front_distance = -5.0;    // front plane at view z 5
    v.back_distance = 5.0;      // back plane at view z -5
    current_view = v;
    compute_rotation_angles(&current_view);
    compute_view_distance(&current_view);
    ASSERT_EQ(test_view_parameters(&current_view), 1);
}

class Clip3d : public testing::Test {
protected:
    void SetUp() override { batch = 1; }
};

} // namespace

TEST_F(Clip3d, AllPlanesOffLeavesTheFaceAlone)
{
    view_from_above(0, 0);
    FaceBlock *f = face({{-5, -5, 9}, {5, -5, -9}, {0, 50, 0}});
    FaceBlock *g = polyclip(f);
    EXPECT_EQ(g, f);
    expect_points(g, {{-5, -5, 9}, {5, -5, -9}, {0, 50, 0}});
    memfree(g);
}

TEST_F(Clip3d, TriangleInsideKeepsItsVerticesInOrder)
{
    for (int16_t persp : {0, 1}) {
        view_from_above(persp, 1, 1, 1);
        FaceBlock *f = face({{0.1, 0.2, 0}, {0.5, -0.5, 1}, {-0.5, 0.5, -1}});
        f = polyclip(f);
        expect_points(f, {{0.1, 0.2, 0}, {0.5, -0.5, 1}, {-0.5, 0.5, -1}});
        EXPECT_EQ(f->colour, 42);
        memfree(f);
    }
}

TEST_F(Clip3d, FaceWhollyOutsideComesBackEmpty)
{
    view_from_above(0, 1);
    const std::initializer_list<P> outside[] = {
        {{2, 0, 0}, {3, 0, 0}, {3, 0.5, 0}, {2, 0.5, 0}},     // right
        {{-3, 0, 0}, {-2, 0, 0}, {-2, 0.5, 0}},               // left
        {{0, 2, 0}, {0.5, 2, 0}, {0.5, 3, 0}, {0, 3, 0}},     // top
        {{0, -3, 0}, {0.5, -2, 0}, {0, -2, 0}},               // bottom
    };
    for (const auto &pts : outside) {
        FaceBlock *f = polyclip(face(pts));
        EXPECT_EQ(f->nverts, 0);
        memfree(f);
    }
}

TEST_F(Clip3d, CornerThroughTheLeftPlaneMakesAPentagonInANewBlock)
{
    view_from_above(0, 1);
    // A diamond whose left corner (-1.4, 0) pokes through x = -1.
    FaceBlock *f = face({{-1.4, 0, 0}, {-0.6, -0.8, 0}, {0.2, 0, 0}, {-0.6, 0.8, 0}}, 7);
    FaceBlock *g = polyclip(f);   // f is freed when the face grows
    EXPECT_EQ(g->colour, 7);
    expect_points(g, {{-1, 0.4, 0}, {-1, -0.4, 0}, {-0.6, -0.8, 0}, {0.2, 0, 0}, {-0.6, 0.8, 0}});
    memfree(g);
}

TEST_F(Clip3d, PerspectiveSidePlanesPassThroughTheCentreOfProjection)
{
    view_from_above(1, 1);
    // Centre of projection at z 10: halfway up (z 5) the window edge has moved in to x = -0.5.
    FaceBlock *f = face({{-2, 0, 5}, {0, -0.2, 5}, {0, 0.2, 5}});
    f = polyclip(f);
    ASSERT_EQ(f->nverts, 4);
    for (const P &p : points(f))
        EXPECT_GE(p.x, -0.5 - 1e-6);
    EXPECT_NEAR(points(f)[0].x, -0.5, 1e-6);
    memfree(f);
}

TEST_F(Clip3d, VertexOnThePlaneOccursTwice)
{
    view_from_above(0, 1);
    // Vertex 1 lies exactly on x = -1 and its predecessor is strictly inside.
    FaceBlock *f = face({{0, -0.5, 0}, {-1, 0, 0}, {0, 0.5, 0}});
    f = polyclip(f);
    expect_points(f, {{0, -0.5, 0}, {-1, 0, 0}, {-1, 0, 0}, {0, 0.5, 0}});
    memfree(f);
}

TEST_F(Clip3d, FrontPlaneAloneCutsTheFace)
{
    view_from_above(0, 0, 1, 0);
    EXPECT_DOUBLE_EQ(clipplanes.front_z, 5.0);
    EXPECT_DOUBLE_EQ(clipplanes.back_z, -5.0);    // known although the back plane is off
    // From z 0 up to z 8 and down to z -8: the front plane cuts the top, nothing cuts the bottom.
    FaceBlock *f = face({{0, 0, 8}, {1, 0, -8}, {0, 1, -8}});
    f = polyclip(f);
    ASSERT_EQ(f->nverts, 4);
    double top = -1e9, bottom = 1e9;
    for (const P &p : points(f))
        top = std::fmax(top, p.z), bottom = std::fmin(bottom, p.z);
    EXPECT_NEAR(top, 5.0, 1e-6);
    EXPECT_NEAR(bottom, -8.0, 1e-6);
    memfree(f);
}

TEST_F(Clip3d, BackBehindFrontIsRefused)
{
    view_from_above(1, 0, 1, 1);
    current_view.front_distance = 3.0;
    current_view.back_distance = -3.0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(test_view_parameters(&current_view), 0);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST_F(Clip3d, ParallelSidePlanesAreTheWindowEdges)
{
    view_from_above(0, 1);
    EXPECT_EQ(clipplanes.slope_left, 0.0);
    EXPECT_EQ(clipplanes.slope_right, 0.0);
    EXPECT_EQ(clipplanes.slope_bottom, 0.0);
    EXPECT_EQ(clipplanes.slope_top, 0.0);
    // A square larger than the window on every side becomes the window itself, at any depth.
    FaceBlock *f = face({{-3, -3, 4}, {3, -3, 4}, {3, 3, 4}, {-3, 3, 4}});
    f = polyclip(f);
    ASSERT_GE(f->nverts, 4);
    for (const P &p : points(f)) {
        EXPECT_NEAR(std::fabs(p.x), 1.0, 1e-6);
        EXPECT_NEAR(std::fabs(p.y), 1.0, 1e-6);
    }
    memfree(f);
}

// A disc of n vertices of radius r round the origin at height z.
static FaceBlock *disc(int n, double r, double z)
{
    auto *f = static_cast<FaceBlock *>(alloc(faceblock_size(size_t(n))));
    f->colour = 1;
    f->nverts = int16_t(n);
    for (int i = 0; i < n; i++) {
        f->verts[i][0] = float(r * std::cos(2 * M_PI * i / n));
        f->verts[i][1] = float(r * std::sin(2 * M_PI * i / n));
        f->verts[i][2] = float(z);
    }
    return f;
}

TEST_F(Clip3d, LargeFacesComeThroughWhole)
{
    // Inside every plane, a disc of any size keeps every vertex, in order; one larger than the
    // window keeps every vertex inside it and gains the crossings.
    struct Case {
        int n;
        double r;
    } cases[] = {{200, 0.5}, {1000, 0.5}, {FACE_MAXVERTS, 0.5}, {200, 1.2}, {1000, 1.2}};
    for (const Case &c : cases) {
        for (int16_t persp : {0, 1}) {
            view_from_above(persp, 1, 1, 1);
            FaceBlock *want = disc(c.n, c.r, 0.0);
            FaceBlock *f = polyclip(disc(c.n, c.r, 0.0));
            ASSERT_NE(f, nullptr) << c.n;
            int inside = 0;
            for (int i = 0; i < c.n; i++)
                inside += std::fabs(want->verts[i][0]) <= 1 && std::fabs(want->verts[i][1]) <= 1;
            if (c.r < 1) {
                ASSERT_EQ(f->nverts, c.n);
                EXPECT_EQ(std::memcmp(f->verts, want->verts, 12 * size_t(c.n)), 0) << c.n;
            } else {
                EXPECT_EQ(f->nverts, inside + 8) << c.n;   // each of the four sides cut twice
                for (const P &p : points(f))
                    EXPECT_TRUE(std::fabs(p.x) <= 1 + 1e-6 && std::fabs(p.y) <= 1 + 1e-6);
            }
            memfree(want);
            memfree(f);
        }
    }
}

TEST_F(Clip3d, LargeFaceThroughTheFrontPlaneKeepsItsNearSide)
{
    // A disc tilted through the front plane (z 5): the half below the plane, all of it.
    view_from_above(0, 0, 1, 0);
    constexpr int n = 1000;
    FaceBlock *f = disc(n, 4.0, 0.0);
    for (int i = 0; i < n; i++) f->verts[i][2] = f->verts[i][0] * 2.0f;   // z = 2x
    int below = 0;
    for (int i = 0; i < n; i++) below += f->verts[i][2] <= 5.0f;
    f = polyclip(f);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->nverts, below + 2);
    double area = 0;
    std::vector<P> v = points(f);
    for (size_t i = 0; i < v.size(); i++) {
        const P &a = v[i], &b = v[(i + 1) % v.size()];
        area += a.x * b.y - b.x * a.y;
        EXPECT_LE(a.z, 5.0 + 1e-5);
    }
    // The segment of the circle x <= 2.5 of radius 4: pi r^2 less the cap beyond x = 2.5.
    double cap = 16 * std::acos(2.5 / 4) - 2.5 * std::sqrt(16 - 6.25);
    EXPECT_NEAR(std::fabs(area) / 2, M_PI * 16 - cap, 0.01);
    memfree(f);
}

TEST_F(Clip3d, FaceThatWouldOutgrowABlockIsLeftToTheCaller)
{
    // A comb of FACE_MAXVERTS vertices whose teeth all cross the right window edge: the
    // clipped comb needs more vertices than one face holds.
    view_from_above(0, 1);
    int n = FACE_MAXVERTS;
    auto *f = static_cast<FaceBlock *>(alloc(faceblock_size(size_t(n))));
    f->colour = 1;
    f->nverts = int16_t(n);
    for (int i = 0; i < n; i++) {
        f->verts[i][0] = i % 2 ? 0.9f : 1.1f;
        f->verts[i][1] = float(-0.9 + 1.8 * i / n);
        f->verts[i][2] = 0.0f;
    }
    f->verts[n - 1][0] = -0.9f;   // the comb's back
    std::vector<P> before = points(f);
    EXPECT_EQ(polyclip(f), nullptr);
    std::vector<P> after = points(f);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(P)), 0);
    memfree(f);
}
