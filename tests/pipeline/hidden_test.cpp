// hidden_test.cpp -- the hidden-surface stages on small scenes: triangles passing through each
// other, cyclic overlaps, long thin triangles crossing many, a random soup. After the stages
// the picture painted in handle order must equal a depth-buffer picture off the edges, with
// and without optionstage, in perspective and parallel views.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

#include "pipeline/hidden.h"
#include "shell/globals.h"
#include "testkit.h"
#include "zref.h"

using namespace facet;
using zref::RefTri;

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
        ioerror = 0;
        pager_init();
    }
    void TearDown() override
    {
        pager_term();
    }
};

// Runs the stages of a full render; returns the differences off the edges.
int render(const Scene &scene, bool option, const char *name)
{
    EXPECT_TRUE(zref::store(scene));
    depthorder();
    if (option) {
        optionstage();
        depthorder();
    }
    finalstage();
    EXPECT_EQ(ioerror, 0);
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
    std::set<uint16_t> words;
    for (int32_t h = 0; h < tricount(); h++)
        words.insert(gethandle(int16_t(h)));
    EXPECT_EQ(int32_t(words.size()), tricount());
    EXPECT_EQ(words.count(0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenes, HiddenTest,
    ::testing::Values(Case{"pierce", pierce, true, false}, Case{"pierce_opt", pierce, false, true},
                      Case{"cyclic", cyclic, true, false}, Case{"cyclic_par", cyclic, false, false},
                      Case{"cyclic_opt", cyclic, true, true}, Case{"thin", thin, true, false},
                      Case{"thin_opt", thin, false, true}, Case{"soup", soup, true, false},
                      Case{"soup_par", soup, false, false}, Case{"soup_opt", soup, true, true}),
    [](const ::testing::TestParamInfo<Case> &i) { return std::string(i.param.name); });

// The comparison can fail: depth order alone (the quick render) is wrong on these scenes.
TEST_F(StoreTest, DepthOrderAloneIsNotExact)
{
    zref::setview(true, 12);
    for (Scene (*make)() : {pierce, cyclic}) {
        Scene scene = make();
        ASSERT_TRUE(zref::store(scene));
        depthorder();
        zref::Frame fr = zref::frame(160);
        std::vector<zref::Flat> all = zref::painted();
        auto painted = zref::paint(fr, all);
        for (const RefTri &r : scene)
            all.push_back(zref::flat(r));
        EXPECT_GT(zref::differences(painted, zref::zbuffer(fr, scene), zref::edges(fr, all)), 20);
        pager_term();
        pager_init();
    }
}

TEST_F(StoreTest, DepthOrderIsFarthestFirstThenNearEndThenItem)
{
    zref::setview(false, 0);
    // far end, near end: item 0 (-1, 1), item 1 (-2, 0), item 2 (-1, 0), item 3 (-2, 0)
    Scene scene = {{{{0, 0, -1}, {1, 0, 1}, {0, 1, 0}}, 1}, {{{0, 0, -2}, {1, 0, 0}, {0, 1, 0}}, 2},
                   {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, 3}, {{{0, 0, -2}, {1, 0, 0}, {0, 1, -1}}, 4}};
    ASSERT_TRUE(zref::store(scene));
    puthandle(0, 4), puthandle(3, 1);   // start from a shuffled table
    depthorder();
    std::vector<uint16_t> got;
    for (int h = 0; h < 4; h++)
        got.push_back(gethandle(int16_t(h)));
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
            hscount_b = 0;
            Scene scene = make();
            EXPECT_EQ(render(scene, false, name), 0);
            EXPECT_EQ(hscount_b, 0);
            EXPECT_EQ(tricount(), int32_t(scene.size()));
            pager_term();
            pager_init();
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
        hscount_b = 0;
        EXPECT_EQ(render(scene, false, "dip"), 0);
        EXPECT_EQ(hscount_b > 0, r.cut);
        pager_term();
        pager_init();
    }
}

TEST_F(StoreTest, CountsPairsAndCuts)
{
    zref::setview(true, 12);
    hscount_a = hscount_b = 0;
    ASSERT_TRUE(zref::store(pierce()));
    depthorder();
    finalstage();
    EXPECT_GE(hscount_a, 1);
    EXPECT_GE(hscount_b, 1);
    EXPECT_GT(tricount(), 2);           // the pieces are new items
}

TEST_F(StoreTest, ImagesOfAStereoPairDoNotMeet)
{
    zref::setview(true, 12);
    hscount_b = 0;
    ASSERT_TRUE(zref::store(pierce()));
    TriItem *t = gettaddr(1, 1);
    t->triflags |= TRI_SECOND;          // superimposed second image: never cut against the first
    depthorder();
    finalstage();
    EXPECT_EQ(hscount_b, 0);
    EXPECT_EQ(tricount(), 2);
}
