// project_test.cpp -- the whole rendering pass on small scenes: exactness against a
// depth-tested reference, stereo placement, paging, failures, breaks and the visibility
// messages a user reads.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <random>
#include <sstream>

#include "passkit.h"
#include "geometry/faceblock.h"
#include "drivers/rhard.h"
#include "drivers/keyboard_int.h"
#include "render/render_int.h"
#include "pipeline/pager.h"
#include "pipeline/pass_int.h"
#include "outputs/picture.h"
#include "pipeline/project.h"
#include "pipeline/projerr.h"
#include "pipeline/shading.h"
#include "platform/platio.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "drivers/keyboard.h"
#include "base/switcher.h"
#include "testpass.h"

using namespace facet;
using namespace passkit;

namespace {

const double origin[3] = {0, 0, 0};

struct Pass : ::testing::Test {
    std::string dir;
    void SetUp() override {
        dir = usedir();
        setenv("FACET_LOG", (dir + "log").c_str(), 1);
        usedevice(160, 120, 0);
        stereoset.stereoon = 0;
    }
    std::string log() { return testkit::readfile(dir + "log"); }
};

// Distinct colours: saturated hues at the brightest variant, then the paler ones.
int16_t colourno(int i) { return int16_t(10 + (i % 24) * 10 + (i / 24) % 2 + 8); }

// The first triangle leans from y = -1 at z = -2 to y = 1 at z = 3, the second the other way. They
// cut each other at z = 0.5, where both have y = 0, so neither can be drawn wholly before the
// other.
std::vector<Tri> interpenetrating() {
    return {{colourno(0), {{-4, -1, -2}, {4, -1, -2}, {0, 1, 3}}},
            {colourno(1), {{-4, 1, -2}, {4, 1, -2}, {0, -1, 3}}}};
}

// Three sticks, each lying over the next where they cross: no painter's order exists.
std::vector<Tri> cyclic() {
    std::vector<Tri> t;
    for (int i = 0; i < 3; i++) {
        // The sticks point at 90, 210 and 330 degrees. d runs along a stick and n across it.
        double a = M_PI / 2 + i * 2 * M_PI / 3;
        double d[2] = {std::cos(a), std::sin(a)}, n[2] = {d[1], -d[0]};
        // A point s along the stick and w across it. The centre line passes the origin at distance
        // 1, and the height climbs with s from 0.1 at s = -3 to 1.9 at s = 3. Centre lines cross
        // at s = +1.73 of one stick and s = -1.73 of the next, so heights 1.52 and 0.48 meet
        // there, and going round the three closes the cycle.
        auto at = [&](double s, double w) {
            return std::vector<double>{n[0] + s * d[0] + w * n[0], n[1] + s * d[1] + w * n[1],
                                       1 + 0.3 * s};
        };
        // The corners go round the outline, so the two triangles below share the diagonal p0-p2
        // and leave no hole.
        auto p0 = at(-3, -0.3), p1 = at(3, -0.3), p2 = at(3, 0.3), p3 = at(-3, 0.3);
        t.push_back({colourno(i), {{p0[0], p0[1], p0[2]}, {p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]}}});
        t.push_back({colourno(i), {{p0[0], p0[1], p0[2]}, {p2[0], p2[1], p2[2]}, {p3[0], p3[1], p3[2]}}});
    }
    return t;
}

// A long thin triangle passing through and over a row of squares.
std::vector<Tri> longthin() {
    std::vector<Tri> t;
    for (int i = 0; i < 6; i++) {
        // Squares 1.6 wide with gaps of 0.4, tilted from z = 0 at y = -1 to z = 0.4 at y = 1.
        double x = -6 + 2 * i;
        t.push_back({colourno(i), {{x, -1, 0}, {x + 1.6, -1, 0}, {x + 1.6, 1, 0.4}}});
        t.push_back({colourno(i), {{x, -1, 0}, {x + 1.6, 1, 0.4}, {x, 1, 0.4}}});
    }
    // Climbs from z = -1 at the left to 1.5 at the right. It is level with the squares near x =
    // -0.2, so it runs under the first three and over the last three, and no single depth can
    // stand for the whole triangle.
    t.push_back({colourno(10), {{-7, -0.2, -1}, {7, 0.2, 1.5}, {7, 0.5, 1.5}}});
    return t;
}

// The fixed seed makes a failure repeatable. Corners lie within 1.5 of a centre drawn from -4 to
// 4, close enough for triangles to overlap and pierce each other. Up to 48 triangles the colours
// are all different, which lets a pixel be traced to its triangle.
std::vector<Tri> randomscene(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> c(-4, 4), d(-1.5, 1.5);
    std::vector<Tri> t;
    for (int i = 0; i < n; i++) {
        double x = c(rng), y = c(rng), z = c(rng);
        Tri r{colourno(i), {}};
        for (auto &p : r.p) p[0] = x + d(rng), p[1] = y + d(rng), p[2] = z + d(rng);
        t.push_back(r);
    }
    return t;
}

// Renders the scene work file as written and compares the painter's picture with the
// reference of tris (the same surfaces) away from edges.
int mismatchwritten(const std::vector<Tri> &tris, int16_t mode, int16_t perspective, int16_t option) {
    const double eye[3] = {3, -12, 6};
    usecamera(origin, eye, perspective);
    current_view.option_flag = option;
    EXPECT_EQ(project(mode), 1);
    std::vector<int> ids;
    for (const Tri &t : tris) ids.push_back(colourid(t.colour));
    Image ref = raycast(tris, capdev, current_view.proj_limit, ids);
    Image got = painter(cap.cpolys, capdev.xres, capdev.yres, cpolyid, devgrid(&capdev));
    int n = differing(got, ref, 2);
    if (n && std::getenv("PASS_DUMP")) {
        dumppng(got, std::string(std::getenv("PASS_DUMP")) + "-got.png");
        dumppng(ref, std::string(std::getenv("PASS_DUMP")) + "-ref.png");
    }
    return n;
}

// Renders tris and compares the painter's picture with the reference away from edges.
int mismatch(const std::vector<Tri> &tris, int16_t mode, int16_t perspective, int16_t option) {
    writetris(scenepath, tris);
    return mismatchwritten(tris, mode, perspective, option);
}

TEST_F(Pass, FullRenderMatchesDepthReference) {
    struct Case {
        const char *name;
        std::vector<Tri> tris;
    } cases[] = {{"interpenetrating", interpenetrating()},
                 {"cyclic", cyclic()},
                 {"long thin", longthin()},
                 {"random", randomscene(40, 7)}};
    for (const Case &c : cases)
        for (int16_t persp : {0, 1})
            for (int16_t option : {0, 1})
                for (int16_t grid : {1, 16}) {
                    // The grid belongs to the device, so the device is set up anew for each
                    // combination.
                    usedevice(160, 120, 0, 8, grid);
                    EXPECT_EQ(mismatch(c.tris, mode_full, persp, option), 0)
                        << c.name << " perspective " << persp << " option " << option << " grid " << grid;
                }
}

// Faces that reach behind the eye of a perspective view without a front plane: what lies
// behind it is left out (else it would come out of the projection turned about the centre,
// elsewhere in the picture), and a face the clipper cuts keeps the surface of its fan, also
// where it is not flat. The eye is at (3, -12, 6), looking at the origin; (8, -20, 11) lies
// behind it.
TEST_F(Pass, FacesReachingBehindTheEyeMatchDepthReference) {
    using Face = std::vector<std::array<double, 3>>;
    struct Case {
        const char *name;
        std::vector<Face> faces;
    } cases[] = {
        {"a triangle", {{{-2, -1, 0}, {2, -1, 0}, {8, -20, 11}}, {{-3, 1, -1}, {3, 1, -1}, {0, 2, 2}}}},
        {"a bent face from behind the eye",
         {{{8, -20, 11}, {-2, -1, 1}, {-1, 2, -1}, {2, 1, 0.5}, {2, -1, 2}}, {{-3, 3, -2}, {3, 3, -2}, {0, 0, 3}}}},
        {"a concave face",
         {{{8, -20, 11}, {-3, 0, 0}, {0, 0.5, 0}, {3, 0, 0}, {0, 3, 0}}, {{-3, 1, -1}, {3, 1, -1}, {0, -2, 1}}}},
    };
    for (const Case &c : cases) {
        std::vector<std::vector<float>> faces;
        std::vector<int16_t> colours;
        std::vector<Tri> tris;   // each face's fan from its first corner
        for (size_t f = 0; f < c.faces.size(); f++) {
            const Face &face = c.faces[f];
            faces.emplace_back();
            for (const auto &p : face)
                for (double v : p) faces.back().push_back(float(v));
            colours.push_back(colourno(int(f)));
            for (size_t k = 1; k + 1 < face.size(); k++) {
                Tri t{colours.back(), {}};
                for (int a = 0; a < 3; a++)
                    t.p[0][a] = face[0][a], t.p[1][a] = face[k][a], t.p[2][a] = face[k + 1][a];
                tris.push_back(t);
            }
        }
        for (int16_t mode : {mode_full, mode_quick}) {
            usedevice(160, 120, 0);
            writefaces(scenepath, faces, colours);
            EXPECT_EQ(mismatchwritten(tris, mode, 1, 0), 0) << c.name << (mode == mode_full ? " full" : " quick");
        }
    }
}

// A device with a finer grid than its pixels gets the same vertices in its finer units, not
// whole pixels scaled up.
TEST_F(Pass, AFinerDeviceGridGetsSubpixelVertices) {
    std::vector<Tri> tris = randomscene(30, 3);
    writetris(scenepath, tris);
    const double eye[3] = {3, -12, 6};
    // Index 0 holds the run on the pixel grid, index 1 the run with 16 units to a pixel.
    std::vector<ColourPolyRecord> got[2];
    for (int16_t grid : {1, 16}) {
        usedevice(160, 120, 0, 8, grid);
        usecamera(origin, eye, 1);
        // Quick mode keeps one polygon for a triangle, in the same order in both runs, so vertices
        // can be paired by index.
        ASSERT_EQ(project(mode_quick), 1);
        got[grid > 1] = cap.cpolys;
    }
    ASSERT_EQ(got[0].size(), got[1].size());
    int between = 0;
    for (size_t i = 0; i < got[0].size(); i++)
        for (int k = 0; k < 3; k++) {
            const ColourPolyRecord &a = got[0][i], &b = got[1][i];
            // Integer division drops the fraction: 1000 in fine units is pixel 62 and a half, and
            // must match 62. The coarse coordinates are thus the fine ones cut down, not rounded.
            EXPECT_EQ(b.x[k] / 16, a.x[k]);
            EXPECT_EQ(b.y[k] / 16, a.y[k]);
            // Whole pixels scaled by 16 would leave no remainder at all.
            between += b.x[k] % 16 != 0;
        }
    // By chance about one vertex in 16 falls on a whole pixel, so some 84 of the 90 should lie
    // between; 60 leaves a wide margin.
    EXPECT_GT(between, 60);   // of 90: most vertices lie between pixels
}

// Each pass has its own record; what it leaves for the statistics is the figures of that pass,
// replaced by the next one, whatever the one before left.
TEST_F(Pass, TheLastPassLeavesItsOwnFigures) {
    const double eye[3] = {3, -12, 6};
    std::vector<Tri> meet = interpenetrating();
    writetris(scenepath, meet);
    usecamera(origin, eye, 1);
    ASSERT_EQ(project(mode_full), 1);
    EXPECT_EQ(lastpass.passmode, mode_full);
    EXPECT_GT(lastpass.ntris, int32_t(meet.size()));   // the pieces of the cut
    EXPECT_GT(lastpass.hscount_b, 0);
    EXPECT_GT(lastpass.hscount_a, 0);
    EXPECT_EQ(lastpass.wxmin, -4);
    EXPECT_EQ(lastpass.wxmax, 4);
    EXPECT_EQ(lastpass.wzmax, 3);
    EXPECT_LT(lastpass.picxmin, lastpass.picxmax);
    EXPECT_EQ(lastpass.picstale, 0);
    picchanged();
    EXPECT_EQ(lastpass.picstale, 1);

    std::vector<Tri> some = randomscene(12, 4);
    writetris(scenepath, some);
    ASSERT_EQ(project(mode_quick), 1);
    EXPECT_EQ(lastpass.passmode, mode_quick);
    EXPECT_EQ(lastpass.ntris, int32_t(some.size()));
    EXPECT_EQ(lastpass.hscount_a, 0);
    EXPECT_EQ(lastpass.hscount_b, 0);
    double xlo = 1e300, xhi = -1e300;
    for (const Tri &t : some)
        for (const auto &p : t.p) xlo = std::min(xlo, double(float(p[0]))), xhi = std::max(xhi, double(float(p[0])));
    EXPECT_EQ(lastpass.wxmin, xlo);
    EXPECT_EQ(lastpass.wxmax, xhi);
    EXPECT_EQ(lastpass.picstale, 0);
}

TEST_F(Pass, QuickRenderDrawsEveryTriangleOnce) {
    std::vector<Tri> tris = randomscene(30, 3);
    writetris(scenepath, tris);
    const double eye[3] = {3, -12, 6};
    usecamera(origin, eye, 1);
    const int32_t held = memstate.memused;
    EXPECT_EQ(project(mode_quick), 1);
    EXPECT_EQ(cap.cpolys.size(), tris.size());
    EXPECT_EQ(cap.starts, 1);
    EXPECT_EQ(cap.ends, 1);
    for (const auto &p : cap.cpolys)
        for (int k = 0; k < 3; k++) {
            EXPECT_GE(p.x[k], 0);
            EXPECT_LT(p.x[k], capdev.xres);
            EXPECT_GE(p.y[k], 0);
            EXPECT_LT(p.y[k], capdev.yres);
        }
    EXPECT_EQ(lastpass.picstale, 0);
    EXPECT_EQ(memstate.memused, held);   // the pass released what it held
}

TEST_F(Pass, ColourMapDeviceGetsBackgroundAndIndexesInRange) {
    usedevice(160, 120, 64, 4);
    std::vector<Tri> tris = randomscene(20, 5);
    writetris(scenepath, tris);
    const double eye[3] = {3, -12, 6};
    usecamera(origin, eye, 1);
    const int32_t held = memstate.memused;
    EXPECT_EQ(project(mode_full), 1);
    ASSERT_GE(cap.cmap.size(), 8u);
    EXPECT_EQ(cap.cmap[0], 0);   // entry 0 first: the background
    int entries = int(cap.cmap.size() / 4);
    EXPECT_LE(entries, 64);
    ASSERT_FALSE(cap.polys.empty());
    for (const auto &p : cap.polys) {
        EXPECT_GE(p.colour, 1);
        EXPECT_LT(p.colour, entries);
        EXPECT_EQ(p.colour, p.colour2);
        EXPECT_EQ(p.flags, 0);
    }
    EXPECT_EQ(memstate.memused, held);   // the slots released at the end of the pass
}

TEST_F(Pass, CancelledOutputNameDrawsNothing) {
    writetris(scenepath, randomscene(5, 1));
    const double eye[3] = {3, -12, 6};
    usecamera(origin, eye, 1);
    // Makes the device turn down the output name. The name is asked for once, and the pass must
    // end before the device is started.
    cap.refuse = 1;
    EXPECT_EQ(project(mode_quick), 0);
    EXPECT_EQ(cap.names, 1);
    EXPECT_EQ(cap.starts, 0);
    EXPECT_TRUE(cap.cpolys.empty());
}

// ---- Stereo -------------------------------------------------------------------------------

struct StereoCase {
    // first and second choose which images are drawn; overlay puts both on the same area instead
    // of side by side.
    int16_t first, second, overlay, mode;
    size_t factor;        // polygons per scene triangle
};

TEST_F(Pass, StereoImagesPlacedAsTheDeviceWants) {
    std::vector<Tri> tris = randomscene(12, 11);
    const StereoCase cases[] = {
        {1, 1, 0, mode_full, 2}, {1, 1, 1, mode_full, 2}, {1, 0, 0, mode_quick, 1},
        {0, 1, 0, mode_quick, 1}, {1, 1, 0, mode_quick, 2}};
    for (const StereoCase &c : cases) {
        usedevice(320, 120, int16_t(c.overlay ? (0x8000 | 200) : 200), 4);
        writetris(scenepath, tris);
        const double eye[3] = {3, -12, 6};
        usecamera(origin, eye, 1);
        stereoset.stereoon = 1;
        stereoset.stereofirst = c.first;
        stereoset.stereosecond = c.second;
        stereoset.stereosep = 6;
        test_view_parameters(&current_view);
        ViewParameters before = current_view;
        ASSERT_EQ(project(c.mode), 1);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(before.target[i], current_view.target[i]);
            EXPECT_EQ(before.camera[i], current_view.camera[i]);
        }
        EXPECT_EQ(before.twist, current_view.twist);
        EXPECT_EQ(before.window_left, current_view.window_left);
        size_t n4 = 0, n8 = 0;
        for (const auto &p : cap.polys) n4 += p.flags == 4, n8 += p.flags == 8;
        if (c.mode == mode_quick) {
            EXPECT_EQ(cap.polys.size(), c.factor * tris.size());
        }
        if (c.overlay) {
            EXPECT_EQ(n4 + n8, cap.polys.size());
            EXPECT_GE(n4, tris.size());
            EXPECT_GE(n8, tris.size());
        } else {
            EXPECT_EQ(n4 + n8, 0u);
        }
    }
}

TEST_F(Pass, SideBySideImagesHaveAGap) {
    usedevice(400, 100, 0);
    std::vector<Tri> square = {{colourno(0), {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}}},
                               {colourno(0), {{-2, 0, -2}, {2, 0, 2}, {-2, 0, 2}}}};
    writetris(scenepath, square);
    const double eye[3] = {0, -12, 0};
    usecamera(origin, eye, 1);
    stereoset.stereoon = stereoset.stereofirst = stereoset.stereosecond = 1;
    stereoset.stereosep = 4;
    ASSERT_EQ(project(mode_quick), 1);
    ASSERT_EQ(cap.cpolys.size(), 4u);
    int hi1 = -1, lo2 = 1 << 20;
    for (size_t i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++) {
            if (i < 2) hi1 = std::max<int>(hi1, cap.cpolys[i].x[k]);
            else lo2 = std::min<int>(lo2, cap.cpolys[i].x[k]);
        }
    EXPECT_GT(lo2 - hi1, 5) << "the second image starts after a gap";
}

TEST_F(Pass, OneChosenStereoImageIsFittedAlone) {
    // A square seen head on, either image of a wide pair alone: the picture is centred and
    // fills the share it is given, as the fit does for one image.
    std::vector<Tri> square = {{colourno(0), {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}}},
                               {colourno(0), {{-2, 0, -2}, {2, 0, 2}, {-2, 0, 2}}}};
    for (int16_t first : {1, 0}) {
        usedevice(400, 300, 0);
        writetris(scenepath, square);
        const double eye[3] = {0, -12, 0};
        usecamera(origin, eye, 1);
        stereoset.stereoon = 1;
        stereoset.stereofirst = first;
        stereoset.stereosecond = !first;
        stereoset.stereosep = 20;
        ASSERT_EQ(project(mode_quick), 1);
        ASSERT_EQ(cap.cpolys.size(), 2u) << first;
        int lo[2] = {1 << 20, 1 << 20}, hi[2] = {-1, -1};
        for (const auto &p : cap.cpolys)
            for (int k = 0; k < 3; k++) {
                lo[0] = std::min<int>(lo[0], p.x[k]), hi[0] = std::max<int>(hi[0], p.x[k]);
                lo[1] = std::min<int>(lo[1], p.y[k]), hi[1] = std::max<int>(hi[1], p.y[k]);
            }
        EXPECT_NEAR(lo[0] + hi[0], 400, 3) << first;
        EXPECT_NEAR(lo[1] + hi[1], 300, 3) << first;
        EXPECT_NEAR(std::max((hi[0] - lo[0]) / 400.0, (hi[1] - lo[1]) / 300.0), 0.9, 0.02) << first;
    }
    stereoset.stereoon = 0;
    stereoset.stereofirst = stereoset.stereosecond = 1;
}

TEST_F(Pass, LargeFacesRenderWhole) {
    // A disc of 1,000 vertices facing the camera fans into 998 triangles. A comb of the most
    // vertices a face may have, its teeth through the window's left edge, grows past a face's
    // room when clipped: it is drawn in pieces, all inside the picture, each triangle of its
    // fan (every one reaches into the window) at least once.
    const int big = FACE_MAXVERTS;
    for (int n : {1000, big}) {
        usedevice(400, 300, 0);
        std::vector<float> f;
        for (int i = 0; i < n; i++) {
            double a = 2 * M_PI * i / n;
            double x = n == big ? (i == n - 1 ? 2.0 : i % 2 ? -0.5 : -40.0) : 2 * std::cos(a);
            double z = n == big ? -1.5 + 3.0 * i / n : 2 * std::sin(a);
            f.insert(f.end(), {float(x), 0.0f, float(z)});
        }
        writefaces(scenepath, {f}, {colourno(0)});
        const double eye[3] = {0, -12, 0};
        usecamera(origin, eye, 1);
        ViewParameters &v = current_view;
        v.clip_left_on = v.clip_right_on = v.clip_top_on = v.clip_bottom_on = v.clip_front_on = 1;
        v.auto_front = 1;
        v.proj_limit = 0;
        ASSERT_EQ(project(mode_quick), 1) << n;
        if (n == 1000) EXPECT_EQ(cap.cpolys.size(), size_t(n - 2));
        else EXPECT_GE(cap.cpolys.size(), size_t(n - 2));
        for (const auto &p : cap.cpolys)
            for (int k = 0; k < p.n; k++) {
                EXPECT_GE(p.x[k], 0);
                EXPECT_LT(p.x[k], 400);
            }
    }
}

// ---- Paging, failures, breaks ---------------------------------------------------------------

std::vector<Tri> grid(int n) {   // n x n squares in a plane, two triangles each
    std::vector<Tri> t;
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            // Each step of i also raises z by 0.1, so the squares form a stair of flat strips, n
            // squares to a strip.
            double x = -4 + 8.0 * i / n, y = -4 + 8.0 * j / n, s = 8.0 / n;
            int16_t c = colourno(i + j);
            t.push_back({c, {{x, y, 0.1 * i}, {x + s, y, 0.1 * i}, {x + s, y + s, 0.1 * i}}});
            t.push_back({c, {{x, y, 0.1 * i}, {x + s, y + s, 0.1 * i}, {x, y + s, 0.1 * i}}});
        }
    return t;
}

bool exists(const char *path) { return access(path, F_OK) == 0; }

// Three tilted sheets of n x n squares that pass through each other, one colour each: more
// triangles than 16-bit handles can name, with cuts along the lines where the sheets meet.
std::vector<Tri> sheets(int n) {
    std::vector<Tri> t;
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                double x = -4 + 8.0 * i / n, y = -4 + 8.0 * j / n, s = 8.0 / n;
                const double u[4] = {x, x + s, x + s, x}, v[4] = {y, y, y + s, y + s};
                for (int half = 0; half < 2; half++) {
                    Tri r{colourno(4 * k), {}};
                    const int c[3] = {0, 1 + half, 2 + half};
                    for (int m = 0; m < 3; m++) {
                        double a = u[c[m]], b = v[c[m]];
                        r.p[m][0] = a, r.p[m][1] = b;
                        r.p[m][2] = k == 0 ? 0.4 * a : k == 1 ? -0.4 * a : 0.4 * b;
                    }
                    t.push_back(r);
                }
            }
    return t;
}

TEST_F(Pass, MoreTrianglesThanSixteenBitsMatchTheDepthReference) {
    usedevice(320, 240, 0);
    std::vector<Tri> tris = sheets(106);   // 67,416 triangles
    ASSERT_GT(tris.size(), 65536u);
    EXPECT_EQ(mismatch(tris, mode_full, 1, 0), 0);
    EXPECT_GT(lastpass.ntris, int32_t(tris.size()));   // pieces of the cuts after them
    EXPECT_GT(lastpass.hscount_b, 0);
}

TEST_F(Pass, PagingGivesTheSamePicture) {
    std::vector<Tri> tris = grid(45);   // 4,050 triangles, about 425 KB of items
    writetris(scenepath, tris);
    const double eye[3] = {2, -3, 12};
    usecamera(origin, eye, 1);
    ASSERT_EQ(project(mode_quick), 1);
    std::vector<ColourPolyRecord> whole = cap.cpolys;

    usedevice(160, 120, 0);
    memsetbudget(300 * 1024);
    memstate.mempeak = memstate.memused;
    ASSERT_EQ(project(mode_quick), 1);
    EXPECT_LT(memstate.mempeak, 300 * 1024) << "the store paged instead of growing";
    ASSERT_EQ(cap.cpolys.size(), whole.size());
    for (size_t i = 0; i < whole.size(); i++)
        EXPECT_EQ(std::memcmp(cap.cpolys[i].x, whole[i].x, sizeof whole[i].x), 0) << i;
    EXPECT_FALSE(exists(pagepath));
    memsetbudget(0);
}

TEST_F(Pass, FailingPageWriteStopsThePass) {
    writetris(scenepath, grid(45));
    const double eye[3] = {2, -3, 12};
    usecamera(origin, eye, 1);
    memsetbudget(300 * 1024);
    platfailafter(1);
    EXPECT_EQ(project(mode_quick), 0);
    platfailafter(0);
    memsetbudget(0);
    EXPECT_EQ(cap.starts, 0);
    EXPECT_FALSE(exists(pagepath));
    EXPECT_NE(log().find(std::string("Cannot write to the page file ") + pagepath), std::string::npos) << log();
    EXPECT_NE(log().find("budget of 300 KiB"), std::string::npos) << log();
    // The disk has room again: the next pass pages and draws what a pass in memory draws.
    usedevice(160, 120, 0);
    ASSERT_EQ(project(mode_quick), 1);
    size_t drawn = cap.cpolys.size();
    usedevice(160, 120, 0);
    memsetbudget(300 * 1024);
    EXPECT_EQ(project(mode_quick), 1);
    memsetbudget(0);
    EXPECT_EQ(cap.starts, 1);
    EXPECT_EQ(cap.cpolys.size(), drawn);
    EXPECT_GT(drawn, 4000u);
    EXPECT_FALSE(exists(pagepath));
}

// The page file loses its pages once the first polygon is out: the store fails while the
// picture is drawn, and the render file of that picture must not be kept.
void cutpagefile(const ColourPolyRecord *p) {
    if (exists(pagepath)) {
        EXPECT_EQ(truncate(pagepath, 0), 0);
    }
    rendcpoly(p);
}

TEST_F(Pass, AStoreFailureWhileDrawingKeepsNoRenderFile) {
    writetris(scenepath, grid(45));
    const double eye[3] = {2, -3, 12};
    usecamera(origin, eye, 1);
    std::string name = dir + "pic";
    std::ofstream(name + ".frn") << "older";
    static PicSink sink = rendsink;
    sink.cpoly = cutpagefile;
    memsetbudget(300 * 1024);
    tofile = 1;
    scriptarg = name.c_str();
    EXPECT_EQ(passrun(mode_quick, current_view, {nullptr, nullptr, nullptr, nullptr, &sink}), 0);
    memsetbudget(0);
    EXPECT_FALSE(cap.cpolys.empty());   // the drawing had begun
    EXPECT_EQ(rendfp, nullptr);
    EXPECT_EQ(testkit::readfile(name + ".frn"), "older");
    EXPECT_NE(log().find("was not written"), std::string::npos) << log();
}

int polls;
void breakafter(KeyReq *r) {
    // Only function 3 is counted. The first 20 polls report no key and the 21st reports the break,
    // which places it while the 1,800 triangles are still being read.
    if (r->function == 3 && ++polls > 20) {
        r->avail = 1;
        r->key = 3;
    }
}

TEST_F(Pass, BreakWhileReadingEndsThePassAndReleasesAll) {
    writetris(scenepath, grid(30));
    const double eye[3] = {2, -3, 12};
    usecamera(origin, eye, 1);
    polls = 0;
    keyinit(breakafter);
    const int32_t held = memstate.memused;
    EXPECT_EQ(project(mode_full), 0);
    keystate().keydrv = nullptr;
    EXPECT_EQ(cap.starts, 0);
    EXPECT_EQ(breakflag, 0);
    EXPECT_EQ(memstate.memused, held);   // faces, slots and store released
    EXPECT_FALSE(exists(pagepath));
}

// ---- What the user is told ------------------------------------------------------------------

TEST_F(Pass, VisibilityMessages) {
    struct Case {
        const char *name;
        std::vector<Tri> tris;
        double eye[3], target[3];
        int16_t clip;
        const char *says;
    } cases[] = {
        {"empty scene", {}, {3, -12, 6}, {0, 0, 0}, 0, "no faces"},
        {"behind the camera", randomscene(5, 2), {0, -40, 0}, {0, -80, 0}, 1, "behind the camera"},
        {"flat behind", {{1, {{-1, 10, -1}, {1, 10, -1}, {0, 10, 1}}}}, {0, 0, 0}, {0, -5, 0}, 1,
         "behind the camera"},                  // not "flat": flat or not, it lies behind
        {"target outside", randomscene(5, 2), {40, -20, 0}, {40, -10, 0}, 1, "centre of the scene"},
    };
    for (const Case &c : cases) {
        std::remove((dir + "log").c_str());
        writetris(scenepath, c.tris);
        usecamera(c.target, c.eye, 1);
        ViewParameters &v = current_view;
        v.clip_left_on = v.clip_right_on = v.clip_top_on = v.clip_bottom_on = c.clip;
        v.clip_front_on = c.clip;
        v.auto_front = c.clip;
        EXPECT_EQ(project(mode_quick), 0) << c.name;
        EXPECT_NE(log().find(c.says), std::string::npos) << c.name << ": " << log();
        EXPECT_TRUE(cap.cpolys.empty()) << c.name;
    }
}

TEST_F(Pass, FilmSizeNoticeOnlyWhenTheSceneLeavesTheWindow) {
    const double eye[3] = {0, -12, 0};
    for (double size : {0.5, 30.0}) {
        std::remove((dir + "log").c_str());
        usedevice(160, 120, 0);
        writetris(scenepath, {{colourno(0), {{-size, 0, -size}, {size, 0, -size}, {0, 0, size}}}});
        usecamera(origin, eye, 0);
        // With the window left unfitted, the large triangle can reach beyond it.
        current_view.proj_limit = 0;
        // The notice is only information: the picture is drawn in both cases.
        ASSERT_EQ(project(mode_quick), 1);
        bool told = log().find("beyond the film") != std::string::npos;
        EXPECT_EQ(told, size > 10) << size << ": " << log();
    }
}

// The notice's numbers keep a hundredth of the film's size, without trailing zeros.
TEST(FilmNotice, NumbersAreRoundedToAHundredthOfTheFilm) {
    struct Case { double x, span; const char *text; };
    // The step is a power of ten no larger than a hundredth of the span, and never coarser than 1.
    // A span of 36 gives 0.36 and so steps of 0.1, turning -62.43187 into -62.4; a span of 2000
    // still keeps whole numbers. A tiny negative becomes 0 without a sign, and a span of 0 is
    // accepted.
    const Case cases[] = {
        {-62.43187, 36, "-62.4"}, {22.8049, 36, "22.8"}, {18.0000001, 36, "18"},
        {-13.5, 27, "-13.5"}, {0.2512345, 0.5, "0.251"}, {-0.0001, 0.5, "0"},
        {1234.56, 2000, "1235"}, {0.00123456, 0.004, "0.00123"}, {7, 0, "7"},
    };
    for (const Case &c : cases) EXPECT_EQ(filmround(c.x, c.span), c.text) << c.x << " " << c.span;
}

// Only an enlargement of a pixel or more of the picture is worth a notice.
TEST(FilmNotice, NotForLessThanAPixel) {
    ViewParameters v = current_view;
    v.proj_limit = 0;
    v.window_left = -18, v.window_right = 18, v.window_bottom = -13.5, v.window_top = 13.5;
    struct Case { double grow; int16_t xres; int16_t wanted; };
    const double pixel1000 = 36.0 / 1000;
    const Case cases[] = {
        {0, 1000, 0}, {0.4 * pixel1000, 1000, 0}, {0.99 * pixel1000, 1000, 0},
        {1.01 * pixel1000, 1000, 1}, {0.6 * pixel1000, 2000, 1}, {30, 160, 1},
    };
    for (int side = 0; side < 4; side++)
        for (const Case &c : cases) {
            pass.picxmin = v.window_left - (side == 0 ? c.grow : 0);
            pass.picxmax = v.window_right + (side == 1 ? c.grow : 0);
            pass.picymin = v.window_bottom - (side == 2 ? c.grow : 0);
            pass.picymax = v.window_top + (side == 3 ? c.grow : 0);
            EXPECT_EQ(filmnoticewanted(pass, v, c.xres), c.wanted) << side << " " << c.grow << " " << c.xres;
        }
    v.proj_limit = 0.9;   // fitted to the scene: never
    pass.picxmin = -100;
    EXPECT_EQ(filmnoticewanted(pass, v, 1000), 0);
}

TEST_F(Pass, MissingWorkFileIsReported) {
    std::remove(scenepath);
    EXPECT_EQ(project(mode_quick), 0);
    EXPECT_NE(log().find("cannot be opened"), std::string::npos);
}

// The fill colours of an SVG picture's paths, in drawing order.
std::vector<std::string> svgfills(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    std::vector<std::string> fills;
    for (size_t at = text.find("<path"); at != std::string::npos; at = text.find("<path", at + 1)) {
        size_t f = text.find("fill=\"", at);
        // Skips the six characters up to and including the opening quote and takes the seven of a
        // #rrggbb colour.
        if (f != std::string::npos) fills.push_back(text.substr(f + 6, 7));
    }
    return fills;
}

TEST_F(Pass, DepthCueShadesTheHardCopyWithNormaliseOff) {
    // Two white squares seen from above, one 2 units nearer: with depth cue the near one is
    // at full brightness and the far one at the ambient share, whatever normalise says.
    std::vector<Tri> tris;
    for (double z : {0.0, 2.0}) {
        double x = z == 0 ? -5 : 1;
        tris.push_back({7, {{x, -2, z}, {x + 4, -2, z}, {x + 4, 2, z}}});
        tris.push_back({7, {{x, -2, z}, {x + 4, 2, z}, {x, 2, z}}});
    }
    writetris(scenepath, tris);
    const double eye[3] = {0, 0.001, 30};
    usecamera(origin, eye, 0);
    static RhardConfig cfg{160, 120};
    rendstarthard(&cfg);
    rendshard();
    ShadingParameters keep = current_shading;
    current_shading.depth_cue = 1;
    current_shading.ambient = 0.3;
    for (int16_t normalise : {0, 1}) {
        current_shading.normalise = normalise;
        std::string name = dir + "cue" + std::to_string(normalise) + ".svg";
        scriptarg = name.c_str();
        testing::internal::CaptureStdout();
        EXPECT_EQ(project(mode_full), 1);
        testing::internal::GetCapturedStdout();
        std::vector<std::string> fills = svgfills(name);
        // One path for each colour's visible region, then the background's.
        ASSERT_EQ(fills.size(), 3u) << normalise;
        EXPECT_EQ(fills[0], "#4d4d4d") << normalise;   // far: 0.3 of white
        EXPECT_EQ(fills[1], "#ffffff") << normalise;   // near: full
    }
    current_shading = keep;
    rendterm();
    rendin.harddev = curdev = nullptr;   // the description itself goes with the shared reset
    rendin.hardentry = nullptr;
}

}  // namespace
