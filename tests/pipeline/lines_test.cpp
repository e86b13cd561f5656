// lines_test.cpp -- hidden-line drawings from the full render: the faces' edges the pass
// flags, cut where nearer faces hide them, must lie on edges of the nearest face of a
// depth-tested reference; fan diagonals and hidden edges must not show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "drivers/rhard.h"
#include "drivers/vecpic.h"
#include "pipeline/edgesides.h"
#include "passkit.h"
#include "scene/drwload.h"

using namespace facet;
using namespace passkit;

namespace {

// An axis-aligned cube as six square faces, each with a colour of its own from `first`.
void addcube(std::vector<std::vector<float>> &faces, std::vector<int16_t> &colours, const float *c,
             float h, int first) {
    static const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                    {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (int f = 0; f < 6; f++) {
        std::vector<float> v;
        for (int k : quads[f])
            for (int a = 0; a < 3; a++) v.push_back(c[a] + ((k >> a) & 1 ? h : -h));
        faces.push_back(v);
        colours.push_back(distinctcolour(uint32_t(first + f)));
    }
}

// The faces as triangles for the reference.
std::vector<Tri> fans(const std::vector<std::vector<float>> &faces, const std::vector<int16_t> &colours) {
    std::vector<Tri> tris;
    for (size_t f = 0; f < faces.size(); f++) {
        const std::vector<float> &v = faces[f];
        for (size_t k = 1; k + 1 < v.size() / 3; k++) {
            Tri t{colours[f], {}};
            for (int a = 0; a < 3; a++)
                t.p[0][a] = v[a], t.p[1][a] = v[3 * k + a], t.p[2][a] = v[3 * (k + 1) + a];
            tris.push_back(t);
        }
    }
    return tris;
}

struct Lines : ::testing::Test {
    void SetUp() override {
        usedir();
        stereoset.stereoon = 0;
        rhardlines = RHARD_LINES;   // the pass decides the edges for a line drawing
    }
    void TearDown() override { rhardlines = RHARD_FILLED; }
};

// A cube in front of a cube, from several sides: the drawn lines lie on the reference's face
// edges, and the back cube's edges behind the front one are told apart as hidden.
TEST_F(Lines, ACubeInFrontOfACubeShowsOnlyVisibleEdges) {
    std::vector<std::vector<float>> faces;
    std::vector<int16_t> colours;
    const float a[3] = {0, 0, 0}, b[3] = {1.2f, 2.5f, 0.6f};
    addcube(faces, colours, a, 1, 0);
    addcube(faces, colours, b, 1, 6);
    writefaces(scenepath, faces, colours);
    std::vector<Tri> tris = fans(faces, colours);
    const double target[3] = {0.6, 1.2, 0.3};
    const double eyes[][3] = {{2, -12, 5}, {-6, -10, 3}, {7, -9, -4}};
    for (const auto &eye : eyes) {
        SCOPED_TRACE(eye[0]);
        cap = Capture{};
        Check c = checkview(tris, target, eye, 240, 180);
        ASSERT_TRUE(c.rendered);
        for (const ColourPolyRecord &p : cap.cpolys) ASSERT_TRUE(p.edges & CPOLY_EDGESKNOWN);
        VecLines lines = linesof(cap.cpolys, capdev.xres, capdev.yres, 1, true);
        LineTally shown = checklines(linepoints(lines.shown), c.ref, 2);
        LineTally hidden = checklines(linepoints(lines.hidden), c.ref, 2);
        if (const char *keep = std::getenv("PASS_DUMP")) {
            std::string n = std::string(keep) + "cubes" + std::to_string(int(eye[0]));
            dumppng(c.ref, n + "-ref.png");
        }
        EXPECT_GT(shown.drawn, 200) << "the edges are drawn";
        EXPECT_EQ(shown.off, 0) << "a line drawn off the nearest faces' edges";
        EXPECT_EQ(shown.missed, 0) << "an edge of the nearest faces left out";
        EXPECT_GT(hidden.drawn, 20) << "the back cube's hidden edges";
        EXPECT_GT(hidden.off, hidden.drawn / 2) << "hidden edges lie inside nearer faces";
    }
}

// Two faces passing through each other: a plate through a wall, each reaching past the other
// along the line where they meet (a cut across either reaches past the other), and two squares
// crossing in an X.
// From every side the line where they meet is drawn where it shows, and no more of the cuts.
TEST_F(Lines, FacesPassingThroughEachOtherShowWhereTheyMeet) {
    struct Case {
        const char *what;
        std::vector<std::vector<float>> faces;
    };
    const Case cases[] = {
        {"a plate through a wall",
         {{0, -2, -2, 0, 0.5f, -2, 0, 0.5f, 2, 0, -2, 2}, {-1.5f, -0.5f, 0, 1.5f, -0.5f, 0, 1.5f, 2, 0, -1.5f, 2, 0}}},
        {"two squares crossing",
         {{-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, -1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1}}},
    };
    const double target[3] = {0, 0, 0};
    const double eyes[][3] = {{3, -9, 4}, {-7, -6, 2}, {6, 5, -5}, {-2, 8, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int16_t> colours = {distinctcolour(0), distinctcolour(5)};
        writefaces(scenepath, c.faces, colours);
        std::vector<Tri> tris = fans(c.faces, colours);
        for (const auto &eye : eyes) {
            SCOPED_TRACE(eye[0]);
            cap = Capture{};
            Check v = checkview(tris, target, eye, 240, 180);
            ASSERT_TRUE(v.rendered);
            VecLines lines = linesof(cap.cpolys, capdev.xres, capdev.yres, 1, true);
            LineTally shown = checklines(linepoints(lines.shown), v.ref, 2);
            EXPECT_GT(shown.drawn, 100);
            EXPECT_EQ(shown.off, 0) << "a line drawn off the faces' edges and where they meet";
            EXPECT_EQ(shown.missed, 0) << "where they meet left out";
        }
    }
}

// The town from the ring of views, its corners on the picture files' grid: every pixel of the
// line drawing lies on a boundary between faces of the depth-tested reference (no edge shows
// through a face, no speck is left of a hidden one), and every boundary has its line (but
// those between flat neighbours of one colour, which are no edges of the model).
TEST_F(Lines, TheTownFromAllSidesShowsExactlyItsVisibleEdges) {
    Scene town;
    sceneinit(town);
    std::string err;
    ASSERT_TRUE(drwread((std::string(FACET_SOURCE_DIR) + "/samples/town.drw").c_str(), town, err)) << err;
    ASSERT_EQ(scenewrite(scenepath, town, err), 1) << err;
    std::vector<Tri> tris = scenetris(town);
    std::vector<int> faces = sceneedgeids(town, EDGECREASE_DEFAULT);
    for (const View &v : ringviews(town)) {
        SCOPED_TRACE(v.name);
        Check c = checkview(tris, v.target, v.eye, 400, 300, 16, &faces);
        ASSERT_TRUE(c.rendered);
        EXPECT_GT(c.lines.drawn, 1000);
        EXPECT_EQ(c.lines.off, 0);
        EXPECT_EQ(c.lines.missed, 0);
    }
}

// A face of 6,000 corners, read as pieces that share its first corner: its line drawing is
// its outline alone, no chord between the pieces (every side's middle on the convex hull of
// the drawing).
TEST_F(Lines, AFaceReadInPiecesKeepsItsOwnOutline) {
    Scene s;
    sceneinit(s);
    const int n = 6000;
    std::vector<float> xyz;
    for (int k = 0; k < n; k++) {
        double a = 2 * M_PI * k / n;
        xyz.insert(xyz.end(), {float(10 * std::cos(a)), float(10 * std::sin(a)), 0});
    }
    sceneaddfan(s, 3, xyz.data(), n);
    ASSERT_GT(scenefaces(s), 1) << "read as pieces";
    std::string err;
    ASSERT_EQ(scenewrite(scenepath, s, err), 1) << err;
    const double target[3] = {0, 0, 0}, eye[3] = {0, -30, 20};
    cap = Capture{};
    usedevice(400, 300, 0, 8, 16);
    usecamera(target, eye, 1);
    ASSERT_EQ(project(mode_full), 1);
    VecLines lines = linesof(cap.cpolys, capdev.xres, capdev.yres, 16, false);
    std::vector<VecPt> pts;
    for (const auto &l : lines.shown) pts.insert(pts.end(), l.begin(), l.end());
    ASSERT_GT(pts.size(), 100u);
    // The hull, counter-clockwise (monotone chain).
    std::sort(pts.begin(), pts.end(), [](VecPt a, VecPt b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    auto turn = [](VecPt o, VecPt a, VecPt b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<VecPt> hull(2 * pts.size());
    size_t h = 0;
    for (size_t i = 0; i < pts.size(); i++) {
        while (h >= 2 && turn(hull[h - 2], hull[h - 1], pts[i]) <= 0) h--;
        hull[h++] = pts[i];
    }
    for (size_t i = pts.size() - 1, low = h + 1; i-- > 0;) {
        while (h >= low && turn(hull[h - 2], hull[h - 1], pts[i]) <= 0) h--;
        hull[h++] = pts[i];
    }
    hull.resize(h - 1);
    auto tohull = [&](VecPt p) {
        double d = 1e300;
        for (size_t k = 0; k < hull.size(); k++) {
            VecPt a = hull[k], b = hull[(k + 1) % hull.size()];
            double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
            double t = l > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l, 0.0, 1.0) : 0;
            d = std::fmin(d, std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy));
        }
        return d;
    };
    for (const auto &l : lines.shown)
        for (size_t k = 0; k + 1 < l.size(); k++)
            ASSERT_LT(tohull({(l[k].x + l[k + 1].x) / 2, (l[k].y + l[k + 1].y) / 2}), 0.5)
                << "a line through the inside at " << l[k].x << "," << l[k].y;
}

}  // namespace
