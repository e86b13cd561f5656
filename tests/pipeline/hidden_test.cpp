// hidden_test.cpp -- the hidden-surface stages on small scenes: triangles passing through each
// other, cyclic overlaps, long thin triangles crossing many, a random soup. After the stages
// the picture painted in handle order must equal a depth-buffer picture off the edges, with
// and without optionstage, in perspective and parallel views.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <unistd.h>

#include "pipeline/hidden.h"
#include "pipeline/hidden_int.h"
#include "base/switcher.h"
#include "shell/globals.h"
#include "testkit.h"
#include "zref.h"

using namespace facet;
using zref::RefTri;
using zref::zcounts;
using zref::zfinal;
using zref::zoption;

namespace {

using Scene = std::vector<RefTri>;

void quad(Scene &s, const double a[3], const double b[3], const double c[3], const double d[3], int16_t id)
{
    RefTri t1{{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}, id};
    RefTri t2{{{a[0], a[1], a[2]}, {c[0], c[1], c[2]}, {d[0], d[1], d[2]}}, id};
    s.push_back(t1);
    s.push_back(t2);
}

Scene pierce()
{
    return {{{{-2, -1.5, 0}, {2, -1.5, 0}, {0, 2, 0}}, 1},
            {{{-2, -0.5, -1.5}, {2, -0.8, 1.5}, {0.3, 1.8, 0.2}}, 2}};
}

// Three bars, each over the next at one crossing and under it at the other.
Scene cyclic()
{
    Scene s;
    for (int k = 0; k < 3; k++) {
        double th = k * 2.0943951023931953, c = std::cos(th), sn = std::sin(th);
        auto at = [&](double u, double w, double out[3]) {
            double x = u, y = w - 0.9;           // along the bar, across it (offset from centre)
            out[0] = c * x - sn * y;
            out[1] = sn * x + c * y;
            out[2] = 0.4 * u;
        };
        double a[3], b[3], cc[3], d[3];
        at(-3, -0.3, a), at(3, -0.3, b), at(3, 0.3, cc), at(-3, 0.3, d);
        quad(s, a, b, cc, d, int16_t(k + 1));
    }
    return s;
}

// A grid of tilted squares and three long thin triangles through all of them.
Scene thin()
{
    Scene s;
    int16_t id = 1;
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++) {
            double x = -3 + 0.75 * i, y = -3 + 0.75 * j, z = 0.15 * ((i * 7 + j * 3) % 5 - 2);
            double a[3] = {x, y, z}, b[3] = {x + 0.7, y, z + 0.2}, c[3] = {x + 0.7, y + 0.7, z - 0.1},
                   d[3] = {x, y + 0.7, z - 0.25};
            quad(s, a, b, c, d, id++);
        }
    for (int k = 0; k < 3; k++) {
        double off = -1.5 + 1.5 * k;
        s.push_back({{{-3.2, -3.0 + off, -1.2 + 0.6 * k}, {3.2, 2.6 + off, 1.0 - 0.5 * k},
                      {3.2, 2.9 + off, 1.1 - 0.5 * k}},
                     id++});
    }
    return s;
}

// A roof slab (top and bottom faces) on rafters whose top faces lie in the slab's bottom
// plane, seen from above: touching faces in one plane, long thin faces under big ones.
Scene rafters()
{
    Scene s;
    const double rise = 0.55, thick = 0.08;   // roof slope, slab thickness
    auto at = [&](double x, double y, double below, double out[3]) {
        out[0] = x;
        out[1] = y * 0.9;                      // the slope runs along y, rising toward -z
        out[2] = -2 + rise * y - below;
    };
    double a[3], b[3], c[3], d[3];
    at(-3, -3, 0, a), at(3, -3, 0, b), at(3, 3, 0, c), at(-3, 3, 0, d);
    quad(s, a, b, c, d, 1);                    // top of the slab
    at(-3, -3, thick, a), at(3, -3, thick, b), at(3, 3, thick, c), at(-3, 3, thick, d);
    quad(s, a, d, c, b, 2);                    // its underside
    int16_t id = 3;
    for (int k = 0; k < 8; k++) {
        double x0 = -2.8 + 0.75 * k, x1 = x0 + 0.12;
        double t0[3], t1[3], t2[3], t3[3], b0[3], b1[3], b2[3], b3[3];
        at(x0, -3, thick, t0), at(x1, -3, thick, t1), at(x1, 3, thick, t2), at(x0, 3, thick, t3);
        at(x0, -3, thick + 0.2, b0), at(x1, -3, thick + 0.2, b1), at(x1, 3, thick + 0.2, b2),
            at(x0, 3, thick + 0.2, b3);
        quad(s, t0, t1, t2, t3, id);           // top face against the underside
        quad(s, t0, t3, b3, b0, int16_t(id + 1));   // the sides
        quad(s, t1, b1, b2, t2, int16_t(id + 1));
        quad(s, b0, b3, b2, b1, int16_t(id + 2));   // bottom
        id = int16_t(id + 3);
    }
    return s;
}

// A pinwheel of bars, each over the next at one end and under it at the other, rings of them
// nested: one cyclic part far larger than the small cycles (each broken by one cut).
Scene pinwheel()
{
    Scene s;
    int16_t id = 1;
    for (int ring = 0; ring < 3; ring++) {
        const int bars = 16;
        double r0 = 1 + 1.3 * ring;
        for (int k = 0; k < bars; k++) {
            double th = 2 * 3.14159265358979 * k / bars + 0.2 * ring;
            double c = std::cos(th), sn = std::sin(th), c2 = std::cos(th + 0.9), s2 = std::sin(th + 0.9);
            double a[3] = {r0 * c, r0 * sn, -0.3}, b[3] = {(r0 + 1.6) * c2, (r0 + 1.6) * s2, 0.3};
            double wx = -sn * 0.18, wy = c * 0.18;
            double p0[3] = {a[0] - wx, a[1] - wy, a[2]}, p1[3] = {b[0] - wx, b[1] - wy, b[2]},
                   p2[3] = {b[0] + wx, b[1] + wy, b[2]}, p3[3] = {a[0] + wx, a[1] + wy, a[2]};
            quad(s, p0, p1, p2, p3, id++);
        }
    }
    return s;
}

// A mat of long flat bars, tilted one way and the other, across and along: at every
// crossing one lies over the other, and the crossings chain into one cyclic part of every
// bar, with far more cycles than a few cuts break.
Scene weave()
{
    Scene s;
    const int n = 18;
    const double w = 0.07, step = 6.0 / n;
    int16_t id = 1;
    for (int along = 0; along < 2; along++)
        for (int i = 0; i < n; i++) {
            double c = -3 + step * (i + 0.5), tilt = 0.25 * (((i * 7 + along * 3) % 5) - 2) / 2;
            auto at = [&](double u, double v, double out[3]) {
                double x = along ? v : u, y = along ? u : v;
                out[0] = x, out[1] = y, out[2] = tilt * u + 0.05 * (along ? 1 : -1);
            };
            double a[3], b[3], cc[3], d[3];
            at(-3.2, c - w, a), at(3.2, c - w, b), at(3.2, c + w, cc), at(-3.2, c + w, d);
            quad(s, a, b, cc, d, id++);
        }
    return s;
}

// A wavy sheet of nx by ny squares (two triangles each) across x -4..4, y -3..3 about depth z,
// the faces numbered from first.
void sheet(Scene &s, int nx, int ny, double z, int first)
{
    auto at = [&](int i, int j, double *p) {
        p[0] = -4 + 8.0 * i / nx, p[1] = -3 + 6.0 * j / ny;
        p[2] = z + 0.3 * std::sin(i * 30.0 / nx) * std::cos(j * 12.0 / ny);
    };
    for (int i = 0; i < nx; i++)
        for (int j = 0; j < ny; j++) {
            RefTri a, b;
            at(i, j, a.v[0]), at(i + 1, j, a.v[1]), at(i + 1, j + 1, a.v[2]);
            at(i, j, b.v[0]), at(i + 1, j + 1, b.v[1]), at(i, j + 1, b.v[2]);
            a.id = b.id = int16_t(first + (i * ny + j) % 30000);
            s.push_back(a), s.push_back(b);
        }
}

Scene soup()
{
    Scene s;
    uint32_t seed = 12345;
    auto rnd = [&seed](double lo, double hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * ((seed >> 8) / 16777216.0);
    };
    for (int16_t id = 1; id <= 120; id++) {
        double cx = rnd(-3, 3), cy = rnd(-3, 3), cz = rnd(-2, 2);
        RefTri t;
        for (auto &v : t.v)
            v[0] = cx + rnd(-0.9, 0.9), v[1] = cy + rnd(-0.9, 0.9), v[2] = cz + rnd(-1.2, 1.2);
        t.id = id;
        s.push_back(t);
    }
    return s;
}

struct Case {
    const char *name;
    Scene (*make)();
    bool persp;
    bool option;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

struct StoreTest : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        dir = testkit::testdir("hidden");
        std::snprintf(pagepath, sizeof pagepath, "%s/facet.pag", dir.c_str());
        pass.ioerror = 0;
        pager_init(pass);
    }
    void TearDown() override
    {
        pager_term(pass);
    }
};

// Runs the stages of a full render; returns the differences off the edges.
int render(const Scene &scene, bool option, const char *name)
{
    EXPECT_TRUE(zref::store(scene));
    depthorder(pass);
    if (option) {
        zoption();
        depthorder(pass);
    }
    zfinal();
    EXPECT_EQ(pass.ioerror, 0);
    zref::Frame fr = zref::frame(160);
    std::vector<zref::Flat> order = zref::painted(), all = order;
    for (const RefTri &r : scene)
        all.push_back(zref::flat(r));
    auto painted = zref::paint(fr, order);
    auto ref = zref::zbuffer(fr, scene);
    if (const char *pics = std::getenv("FACET_PICS")) {
        zref::save(std::string(pics) + "/" + name + "-painted.png", fr, painted);
        zref::save(std::string(pics) + "/" + name + "-zbuffer.png", fr, ref);
    }
    return zref::differences(painted, ref, zref::edges(fr, all));
}

struct HiddenTest : StoreTest, ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(HiddenTest, PainterEqualsDepthBuffer)
{
    const Case &c = GetParam();
    zref::setview(c.persp, 12);
    Scene scene = c.make();
    EXPECT_EQ(render(scene, c.option, c.name), 0);
    // The handle table is still a permutation of the items.
    std::set<uint32_t> words;
    for (int32_t h = 0; h < tricount(pass); h++)
        words.insert(gethandle(pass, h));
    EXPECT_EQ(int32_t(words.size()), tricount(pass));
    EXPECT_EQ(words.count(0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenes, HiddenTest,
    ::testing::Values(Case{"pierce", pierce, true, false}, Case{"pierce_opt", pierce, false, true},
                      Case{"cyclic", cyclic, true, false}, Case{"cyclic_par", cyclic, false, false},
                      Case{"cyclic_opt", cyclic, true, true}, Case{"thin", thin, true, false},
                      Case{"thin_opt", thin, false, true}, Case{"soup", soup, true, false},
                      Case{"soup_par", soup, false, false}, Case{"soup_opt", soup, true, true},
                      Case{"rafters", rafters, true, false}, Case{"rafters_par", rafters, false, false},
                      Case{"pinwheel", pinwheel, true, false}, Case{"pinwheel_par", pinwheel, false, false},
                      Case{"weave", weave, true, false}, Case{"weave_par", weave, false, false}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The comparison can fail: depth order alone (the quick render) is wrong on these scenes.
TEST_F(StoreTest, DepthOrderAloneIsNotExact)
{
    zref::setview(true, 12);
    for (Scene (*make)() : {pierce, cyclic}) {
        Scene scene = make();
        ASSERT_TRUE(zref::store(scene));
        depthorder(pass);
        zref::Frame fr = zref::frame(160);
        std::vector<zref::Flat> all = zref::painted();
        auto painted = zref::paint(fr, all);
        for (const RefTri &r : scene)
            all.push_back(zref::flat(r));
        EXPECT_GT(zref::differences(painted, zref::zbuffer(fr, scene), zref::edges(fr, all)), 20);
        pager_term(pass);
        pager_init(pass);
    }
}

TEST_F(StoreTest, DepthOrderIsFarthestFirstThenNearEndThenItem)
{
    zref::setview(false, 0);
    // far end, near end: item 0 (-1, 1), item 1 (-2, 0), item 2 (-1, 0), item 3 (-2, 0)
    Scene scene = {{{{0, 0, -1}, {1, 0, 1}, {0, 1, 0}}, 1}, {{{0, 0, -2}, {1, 0, 0}, {0, 1, 0}}, 2},
                   {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, 3}, {{{0, 0, -2}, {1, 0, 0}, {0, 1, -1}}, 4}};
    ASSERT_TRUE(zref::store(scene));
    puthandle(pass, 0, 4), puthandle(pass, 3, 1);   // start from a shuffled table
    depthorder(pass);
    std::vector<uint16_t> got;
    for (int h = 0; h < 4; h++)
        got.push_back(gethandle(pass, h));
    EXPECT_EQ(got, (std::vector<uint16_t>{2, 4, 3, 1}));
}

// Closed and self-hiding meshes: neighbours share edges and corners, nothing passes through
// anything, so the order must come out without a single cut.
Scene sphere()
{
    Scene s;
    const int rings = 8, segs = 12;
    auto at = [](int i, int j, double p[3]) {
        double th = 3.14159265358979 * i / rings, ph = 2 * 3.14159265358979 * j / segs;
        p[0] = 2.5 * std::sin(th) * std::cos(ph);
        p[1] = 2.5 * std::sin(th) * std::sin(ph);
        p[2] = 2.5 * std::cos(th);
    };
    for (int i = 0; i < rings; i++)
        for (int j = 0; j < segs; j++) {
            double a[3], b[3], c[3], d[3];
            at(i, j, a), at(i + 1, j, b), at(i + 1, j + 1, c), at(i, j + 1, d);
            int16_t id = int16_t(1 + (i * segs + j) % 40);
            if (i > 0)
                s.push_back({{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}, id});
            if (i < rings - 1)
                s.push_back({{{a[0], a[1], a[2]}, {c[0], c[1], c[2]}, {d[0], d[1], d[2]}}, id});
        }
    return s;
}

Scene waves()
{
    Scene s;
    const int side = 10;
    auto at = [](int i, int j, double p[3]) {
        double u = -3 + 6.0 * i / side, w = -3 + 6.0 * j / side, h = 0.9 * std::sin(2.1 * u) * std::cos(1.7 * w);
        p[0] = u, p[1] = 0.4 * w + h, p[2] = -0.9 * w + 0.4 * h;   // tilted so that crests hide troughs
    };
    for (int i = 0; i < side; i++)
        for (int j = 0; j < side; j++) {
            double a[3], b[3], c[3], d[3];
            at(i, j, a), at(i + 1, j, b), at(i + 1, j + 1, c), at(i, j + 1, d);
            quad(s, a, b, c, d, int16_t(1 + (i * side + j) % 40));
        }
    return s;
}

TEST_F(StoreTest, MeshesAreOrderedWithoutCuts)
{
    for (bool persp : {true, false})
        for (auto [name, make] : {std::pair<const char *, Scene (*)()>{"sphere", sphere}, {"waves", waves}}) {
            SCOPED_TRACE(std::string(name) + (persp ? " perspective" : " parallel"));
            zref::setview(persp, 12);
            zcounts.cut = 0;
            Scene scene = make();
            EXPECT_EQ(render(scene, false, name), 0);
            EXPECT_EQ(zcounts.cut, 0);
            EXPECT_EQ(tricount(pass), int32_t(scene.size()));
            pager_term(pass);
            pager_init(pass);
        }
}

// Two triangles crossing by a sliver far below a pixel: ordered, not cut. Crossing deeply, cut.
TEST_F(StoreTest, OnlyVisibleCrossingsAreCut)
{
    zref::setview(true, 12);
    struct Row {
        double dip;      // how far the second triangle reaches behind the first one's plane
        bool cut;
    };
    for (Row r : {Row{1e-5, false}, Row{0.5, true}}) {
        SCOPED_TRACE(r.dip);
        Scene scene = {{{{-2, -2, 0}, {2, -2, 0}, {0, 2, 0}}, 1},
                       {{{-1, 0, -r.dip}, {1, 0, -r.dip}, {0, 0.5, 2}}, 2}};
        zcounts.cut = 0;
        EXPECT_EQ(render(scene, false, "dip"), 0);
        EXPECT_EQ(zcounts.cut > 0, r.cut);
        pager_term(pass);
        pager_init(pass);
    }
}

TEST_F(StoreTest, CountsPairsAndCuts)
{
    zref::setview(true, 12);
    zcounts = {};
    ASSERT_TRUE(zref::store(pierce()));
    depthorder(pass);
    zfinal();
    EXPECT_GE(zcounts.tested, 1);
    EXPECT_GE(zcounts.cut, 1);
    EXPECT_GT(tricount(pass), 2);           // the pieces are new items
}

TEST_F(StoreTest, ImagesOfAStereoPairDoNotMeet)
{
    zref::setview(true, 12);
    zcounts.cut = 0;
    ASSERT_TRUE(zref::store(pierce()));
    TriItem *t = gettaddr(pass, 1, 1);
    t->triflags |= TRI_SECOND;          // superimposed second image: never cut against the first
    depthorder(pass);
    zfinal();
    EXPECT_EQ(zcounts.cut, 0);
    EXPECT_EQ(tricount(pass), 2);
}

// ---- The primitives the stages rest on -------------------------------------------------

namespace {

// The working copy of a scene, as a stage loads it (triangles in item order).
hs::Set load(const Scene &scene)
{
    hs::Set s;
    EXPECT_TRUE(zref::store(scene));
    EXPECT_TRUE(hs::hsload(pass, s, zref::zinput()));
    return s;
}

const RefTri ground{{{-2, -2, 0}, {2, -2, 0}, {0, 2, 0}}, 1};

struct SideRow {
    const char *name;
    RefTri t;
    int side;   // of t against the plane of ground: -1 behind, 1 in front, 0 in, 2 both
};

struct RelationRow {
    const char *name;
    RefTri a, b;
    int order;  // -1 a first, 1 b first, 0 either, 2 they pass through each other
};

}  // namespace

TEST_F(StoreTest, SideOfAPlane)
{
    const SideRow rows[] = {
        {"behind", {{{-1, -1, -0.5}, {1, -1, -0.4}, {0, 1, -0.6}}, 2}, -1},
        {"in front", {{{-1, -1, 0.5}, {1, -1, 0.4}, {0, 1, 0.6}}, 2}, 1},
        {"in the plane", {{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, 2}, 0},
        {"within float rounding of it", {{{-1, -1, 1e-7}, {1, -1, -1e-7}, {0, 1, 2e-7}}, 2}, 0},
        {"through it", {{{-1, -1, -0.5}, {1, -1, 0.5}, {0, 1, 0.2}}, 2}, 2},
        {"one corner on it, the rest in front", {{{-1, -1, 0}, {1, -1, 0.5}, {0, 1, 0.5}}, 2}, 1},
        {"an edge on it, the rest behind", {{{-1, -1, 0}, {1, -1, 0}, {0, 1, -0.5}}, 2}, -1},
    };
    for (bool persp : {true, false})
        for (const SideRow &r : rows) {
            SCOPED_TRACE(std::string(r.name) + (persp ? " perspective" : " parallel"));
            zref::setview(persp, 12);
            hs::Set s = load({ground, r.t});
            ASSERT_EQ(s.tris.size(), 2u);
            EXPECT_EQ(hs::hsside(s, s.tris[0], s.tris[1]), r.side);
            pager_term(pass);
            pager_init(pass);
        }
}

TEST_F(StoreTest, RelationOfTwoTriangles)
{
    const RelationRow rows[] = {
        {"b in front", ground, {{{-1, -1, 1}, {1, -1, 1}, {0, 1, 1.2}}, 2}, -1},
        {"b behind", ground, {{{-1, -1, -1}, {1, -1, -1}, {0, 1, -1.2}}, 2}, 1},
        {"one plane", ground, {{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, 2}, 0},
        {"a hair apart, facing the eye (depth ranges apart)", ground,
         {{{-1, -1, 1e-6}, {1, -1, 1e-6}, {0, 1, 1e-6}}, 2}, -1},
        {"a hair apart, tilted (float rounding: one plane)", {{{-2, -2, 0}, {2, -2, 0.4}, {0, 2, 0.2}}, 1},
         {{{-1, -1, 0.1 + 1e-6}, {1, -1, 0.3 + 1e-6}, {0, 1, 0.2 + 1e-6}}, 2}, 0},
        {"a millimetre apart", ground, {{{-1, -1, 1e-3}, {1, -1, 1e-3}, {0, 1, 1e-3}}, 2}, -1},
        {"b resting on a corner, tilted up", ground, {{{-1, -1, 0}, {1, -1, 0.5}, {0, 1, 0.5}}, 2}, -1},
        {"b hanging from an edge, tilted down", ground, {{{-1, -1, 0}, {1, -1, 0}, {0, 1, -0.5}}, 2}, 1},
        {"a ridge: folded along a shared edge", {{{-2, 0, 0}, {2, 0, 0}, {0, 2, -1}}, 1},
         {{{-2, 0, 0}, {2, 0, 0}, {0, -2, -1}}, 2}, 0},
        {"passing through each other", ground, {{{-1, -1, -0.8}, {1, -1, 0.8}, {0, 1, 0.1}}, 2}, 2},
        // A sliver whose plane, carried past its own narrow width, runs behind the far corners
        // of the big triangle: only the overlap may decide, and there the sliver is in front.
        {"a tilted sliver over a big one", ground,
         {{{-1.5, -0.5, 0.02}, {1.5, -0.5, 0.02}, {1.5, -0.499, 0.0202}}, 2}, -1},
        // A rafter's top face in the plane of the roof's underside, far narrower than it.
        {"a rafter's top against the roof", {{{-3, -3, 1}, {3, -3, 1}, {3, 3, 0}}, 1},
         {{{-0.1, -2.5, 0.916667}, {0.1, -2.5, 0.916667}, {0.1, 2.5, 0.083333}}, 2}, 0},
    };
    for (bool persp : {true, false})
        for (const RelationRow &r : rows) {
            SCOPED_TRACE(std::string(r.name) + (persp ? " perspective" : " parallel"));
            zref::setview(persp, 12);
            hs::Set s = load({r.a, r.b});
            ASSERT_EQ(s.tris.size(), 2u);
            EXPECT_EQ(hs::hsrelation(s, s.tris[0], s.tris[1]), r.order);
            int back = r.order == -1 || r.order == 1 ? -r.order : r.order;
            EXPECT_EQ(hs::hsrelation(s, s.tris[1], s.tris[0]), back) << "the other way round";
            pager_term(pass);
            pager_init(pass);
        }
}

TEST_F(StoreTest, CutOfATriangleByAPlane)
{
    struct Row {
        const char *name;
        RefTri t;
        int cut;      // what hscut returns
        size_t made;  // pieces appended
    };
    const Row rows[] = {
        {"one corner alone on its side", {{{-1, -1, -0.5}, {1, -1, -0.5}, {0, 1, 0.5}}, 2}, 1, 2},
        {"through a corner and the opposite edge", {{{-1, -1, -0.5}, {1, -1, 0.5}, {0, 1, 0}}, 2}, 1, 1},
        {"touching at a corner", {{{-1, -1, 0}, {1, -1, 0.5}, {0, 1, 0.5}}, 2}, 0, 0},
        {"a corner within float rounding beyond", {{{-1, -1, -1e-7}, {1, -1, 0.5}, {0, 1, 0.5}}, 2}, 0, 0},
        {"wholly in front", {{{-1, -1, 0.5}, {1, -1, 0.5}, {0, 1, 0.5}}, 2}, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        zref::setview(true, 12);
        hs::Set s = load({ground, r.t});
        ASSERT_EQ(s.tris.size(), 2u);
        double area = s.tris[1].area;
        const hs::Tri plane = s.tris[0];
        std::vector<int32_t> made;
        EXPECT_EQ(hs::hscut(pass, s, 1, plane, made), r.cut);
        EXPECT_EQ(made.size(), r.made);
        // The pieces cover the triangle and each lies on one side of the plane.
        made.push_back(1);
        double sum = 0;
        for (int32_t m : made) {
            sum += s.tris[m].area;
            EXPECT_NE(hs::hsside(s, plane, s.tris[m]), 2);
        }
        EXPECT_NEAR(sum, area, 1e-4 * area);
        EXPECT_EQ(tricount(pass), int32_t(2 + r.made));
        pager_term(pass);
        pager_init(pass);
    }
}

// A piece's side on a side of its parent keeps the parent's face-edge flag and its kind (light
// or heavy); a side across the parent has none, nor one on the cut line but where the two
// triangles meet (inside the plane's triangle, the ground z = 0) on the piece in front of the
// plane: a light edge there. Told by the corners alone.
TEST_F(StoreTest, PiecesOfACutKeepTheFaceEdges)
{
    const RefTri cuts[] = {
        {{{-1, -1, -0.5}, {1, -1, -0.5}, {0, 1, 0.5}}, 2},   // one corner alone: three pieces
        {{{-1, -1, -0.5}, {1, -1, 0.5}, {0, 1, 0}}, 2},      // through a corner: two
    };
    auto onside = [](const float *a, const float *p, const float *q) {
        double d[3], e[3], dd = 0, de = 0, r = 0;
        for (int k = 0; k < 3; k++) d[k] = q[k] - p[k], e[k] = a[k] - p[k], dd += d[k] * d[k], de += d[k] * e[k];
        double f = std::clamp(de / dd, 0.0, 1.0);
        for (int k = 0; k < 3; k++) r += (e[k] - f * d[k]) * (e[k] - f * d[k]);
        return r < 1e-10;
    };
    for (const RefTri &c : cuts)
        for (uint8_t mask = 0; mask < 64; mask++) {
            if (mask >> 3 & ~mask & 7) continue;   // light bits only on edges
            SCOPED_TRACE(int(mask));
            zref::setview(true, 12);
            hs::Set s = load({ground, c});
            ASSERT_EQ(s.tris.size(), 2u);
            trisetedgekinds(gettaddr(pass, s.tris[1].handle, 1), mask);
            s.tris[1].edges = mask;
            const hs::Tri parent = s.tris[1], plane = s.tris[0];
            std::vector<int32_t> made;
            ASSERT_EQ(hs::hscut(pass, s, 1, plane, made), 1);
            made.push_back(1);
            for (int32_t m : made) {
                const hs::Tri &t = s.tris[m];
                EXPECT_EQ(triedgekinds(gettaddr(pass, t.handle, 0)), t.edges) << "the item keeps them";
                for (int k = 0; k < 3; k++) {
                    int want = 0, light = 0;
                    const float *p0 = t.v[k], *p1 = t.v[(k + 1) % 3], *p2 = t.v[(k + 2) % 3];
                    auto inground = [](double x, double y) {   // (-2, -2), (2, -2), (0, 2)
                        return y >= -2 && y <= 2 && std::fabs(x) <= (2 - y) / 2;
                    };
                    if (std::fabs(p0[2]) < 1e-6 && std::fabs(p1[2]) < 1e-6 &&
                        plane.n[0] * p2[0] + plane.n[1] * p2[1] + plane.n[2] * p2[2] - plane.d > 0 &&
                        inground((p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2))
                        want = light = 1;
                    for (int j = 0; j < 3; j++)
                        if (onside(t.v[k], parent.v[j], parent.v[(j + 1) % 3]) &&
                            onside(t.v[(k + 1) % 3], parent.v[j], parent.v[(j + 1) % 3]))
                            want = (mask >> j) & 1, light = (mask >> (j + 3)) & 1;
                    EXPECT_EQ((t.edges >> k) & 1, want) << "piece " << m << " side " << k;
                    EXPECT_EQ((t.edges >> (k + 3)) & 1, light) << "piece " << m << " side " << k;
                }
            }
            pager_term(pass);
            pager_init(pass);
        }
}

// Coordinates far beyond any picture (or beyond what a float holds once projected) give the
// screen grid no finite size: the stages must still end, and keep every item.
TEST_F(StoreTest, HugeCoordinatesEndTheStages)
{
    for (double far : {1e18, 3e38, 1e39}) {   // the last is infinite in single precision
        SCOPED_TRACE(far);
        zref::setview(false, 0);
        Scene scene = pierce();
        scene.push_back({{{-far, -far, 0}, {far, -far, 0.5}, {0, far, 1}}, 3});
        scene.push_back({{{-1, -1, -far}, {1, -1, far}, {0, 1, 0}}, 4});
        ASSERT_TRUE(zref::store(scene));
        depthorder(pass);
        zoption();
        depthorder(pass);
        zfinal();
        EXPECT_EQ(pass.ioerror, 0);
        EXPECT_GE(tricount(pass), int32_t(scene.size()));
        pager_term(pass);
        pager_init(pass);
    }
}

// More pieces than the store has room for: the stage still ends with a whole handle table,
// and the user is told once that the picture may not be exact.
TEST_F(StoreTest, AFullStoreIsToldOnce)
{
    std::string log = dir + "/messages.log";
    ASSERT_EQ(setenv("FACET_LOG", log.c_str(), 1), 0);
    zref::setview(true, 12);
    // Triangles crossing each other, and the store all but filled with items of no area
    // (which no stage looks at).
    const int32_t limit = 3000;
    pager_setlimit(limit);
    Scene scene = soup();
    RefTri dot{{{5, 5, 0}, {5, 5, 0}, {5, 5, 0}}, 1};
    scene.resize(size_t(limit - 40), dot);
    ASSERT_TRUE(zref::store(scene));
    depthorder(pass);
    zfinal();
    pager_setlimit(0);
    unsetenv("FACET_LOG");
    EXPECT_EQ(pass.ioerror, 0);
    EXPECT_GE(tricount(pass), limit - 3);
    EXPECT_LE(tricount(pass), limit);
    std::set<uint32_t> words;
    for (int32_t h = 0; h < tricount(pass); h++)
        words.insert(gethandle(pass, h));
    EXPECT_EQ(int32_t(words.size()), tricount(pass));
    FILE *fp = std::fopen(log.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    int told = 0;
    char line[256];
    while (std::fgets(line, sizeof line, fp))
        told += std::strstr(line, "may not be exact") != nullptr;
    std::fclose(fp);
    std::remove(log.c_str());
    EXPECT_EQ(told, 1);
}

// What the stages hold counts against the memory budget: past it their work goes to a file,
// and the full render orders the triangles as it does in memory; a small scene fits in the
// stages' floor under any budget.
TEST_F(StoreTest, TheStagesKeepToTheMemoryBudget)
{
    zref::setview(true, 12);
    Scene big;   // a wavy sheet of 24,000 triangles: some MiB of working copy
    sheet(big, 200, 60, 0, 1);
    auto order = [&](int64_t budget) {
        pager_term(pass);
        pager_init(pass);
        pass.ioerror = 0;
        EXPECT_TRUE(zref::store(big));
        depthorder(pass);
        memsetbudget(budget ? memstate.memused + budget : 0);
        zfinal();
        memsetbudget(0);
        EXPECT_EQ(pass.ioerror, 0) << budget;
        std::vector<uint32_t> words;
        for (int32_t h = 0; h < tricount(pass); h++)
            words.push_back(gethandle(pass, h));
        return words;
    };
    std::vector<uint32_t> inmemory = order(0);
    EXPECT_EQ(order(2 * 1024 * 1024), inmemory) << "the stages' work in a file";
    EXPECT_EQ(spill_held(), 0u);
    pager_term(pass);
    pager_init(pass);
    pass.ioerror = 0;
    ASSERT_TRUE(zref::store(soup()));
    depthorder(pass);
    memsetbudget(50 * 1024);
    zfinal();
    memsetbudget(0);
    EXPECT_EQ(pass.ioerror, 0);
}

// A budget with room for the stage's records but not for what only speeds it up (the screen
// edges the worklist keeps) gives the same order as an ample one.
TEST_F(StoreTest, ATightBudgetGivesTheSameOrder)
{
    zref::setview(true, 12);
    Scene scene = soup();   // over a wavy sheet of 4,000 triangles: the stage fits the floor
    sheet(scene, 100, 20, -3, 200);
    std::vector<uint32_t> order[2];
    for (int tight = 0; tight < 2; tight++) {
        pager_term(pass);
        pager_init(pass);
        ASSERT_TRUE(zref::store(scene));
        depthorder(pass);
        memsetbudget(tight ? memstate.memused + 1024 * 1024 : 0);
        zfinal();
        memsetbudget(0);
        ASSERT_EQ(pass.ioerror, 0) << (tight ? "tight" : "ample");
        for (int32_t h = 0; h < tricount(pass); h++)
            order[tight].push_back(gethandle(pass, h));
    }
    EXPECT_EQ(order[0], order[1]);
}

// A face's triangle stored twice over is drawn once also past 32,767 handles, and triangles
// of faces whose numbers differ past 16 bits are not taken for one face.
TEST_F(StoreTest, DoublesPastSixteenBitsAreDrawnOnce)
{
    zref::setview(true, 12);
    const int32_t filler = 40000;
    RefTri dot{{{5, 5, 0}, {5, 5, 0}, {5, 5, 0}}, 1};
    RefTri t{{{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}}, 2}, u{{{-1, -1, 1}, {1, -1, 1}, {0, 1, 1}}, 3};
    Scene scene(size_t(filler), dot);
    scene.insert(scene.end(), {t, t, u, u});
    ASSERT_TRUE(zref::store(scene));
    const int32_t faces[4] = {70000, 70000, 70000, 70000 + 65536};
    for (int k = 0; k < 4; k++)
        gettaddr(pass, filler + k, 1)->colcode = faces[k];
    depthorder(pass);
    zfinal();
    EXPECT_EQ(pass.ioerror, 0);
    int32_t named = 0;
    for (int32_t h = 0; h < tricount(pass); h++)
        named += gethandle(pass, h) != 0;
    EXPECT_EQ(named, filler + 3) << "one of t's two copies left out, both of u's kept";
}
