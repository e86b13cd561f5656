// edgesides_test.cpp -- the edge flags among neighbouring triangles of the face store: small
// scenes of two faces meeting along a side, each with how many triangles keep that side.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/trans3d.h"
#include "pipeline/edgesides.h"
#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "pipeline/trinormal.h"
#include "shell/globals.h"
#include "testkit.h"
#include "testpass.h"

using namespace facet;

namespace {

using P = std::array<float, 3>;

struct Face {
    int32_t face;
    int16_t colour;
    std::vector<P> p;   // a convex polygon, fanned from its corner 0 as the pass does
};

// Stores the faces' fans with their face-edge sides flagged, normals and facing set.
void store(const std::vector<Face> &faces) {
    for (const Face &f : faces)
        for (size_t k = 1; k + 1 < f.p.size(); k++) {
            TriItem *t = getatritem(pass);
            ASSERT_NE(t, nullptr);
            *t = TriItem{};
            const P c[3] = {f.p[0], f.p[k], f.p[k + 1]};
            for (int j = 0; j < 3; j++)
                for (int a = 0; a < 3; a++) t->viewpts[j][a] = t->proj[j][a] = c[j][a];
            t->triflags = TRI_VIEWCOPY;
            t->colcode = f.face;
            t->colour = f.colour;
            size_t n = f.p.size();
            trisetedges(t, uint8_t((k == 1) | 1 << 1 | (k + 2 == n) << 2));
            compute_plane_normal(t);
        }
}

// How many stored triangles keep the side a-b (either way round) as an edge; with light, as
// one two faces share (drawn light).
int kept(P a, P b, bool light = false) {
    int n = 0;
    for (int32_t i = 0; i < tricount(pass); i++) {
        const TriItem *t = gettaddr(pass, i, 0);
        for (int k = 0; k < 3; k++) {
            P p, q;
            for (int x = 0; x < 3; x++) p[x] = t->viewpts[k][x], q[x] = t->viewpts[(k + 1) % 3][x];
            if (((p == a && q == b) || (p == b && q == a)) && (triedges(t) >> k & 1) &&
                (!light || (t->creases >> k & 1)))
                n++;
        }
    }
    return n;
}

// The triangles keeping a side anywhere on the line x = 1, z = 0 (where the faces of the
// scenes below meet), and how many of those keep it light.
std::pair<int, int> keptalong() {
    int n = 0, light = 0;
    for (int32_t i = 0; i < tricount(pass); i++) {
        const TriItem *t = gettaddr(pass, i, 0);
        for (int k = 0; k < 3; k++) {
            int j = (k + 1) % 3;
            bool on = t->viewpts[k][0] == 1 && t->viewpts[j][0] == 1 && t->viewpts[k][2] == 0 && t->viewpts[j][2] == 0;
            if (on && (triedges(t) >> k & 1)) n++, light += t->creases >> k & 1;
        }
    }
    return {n, light};
}

// How much of y0 .. y1 on that line kept sides cover, added up over the triangles.
double keptover(double y0, double y1) {
    double len = 0;
    for (int32_t i = 0; i < tricount(pass); i++) {
        const TriItem *t = gettaddr(pass, i, 0);
        for (int k = 0; k < 3; k++) {
            int j = (k + 1) % 3;
            bool on = std::fabs(t->viewpts[k][0] - 1) < 1e-6 && std::fabs(t->viewpts[j][0] - 1) < 1e-6 &&
                      std::fabs(t->viewpts[k][2]) < 1e-6 && std::fabs(t->viewpts[j][2]) < 1e-6;
            if (!on || !(triedges(t) >> k & 1)) continue;
            double a = std::min(t->viewpts[k][1], t->viewpts[j][1]), b = std::max(t->viewpts[k][1], t->viewpts[j][1]);
            len += std::max(0.0, std::min(b, y1) - std::max(a, y0));
        }
    }
    return len;
}

// The unit square z = 0 facing the viewer (+z), and a second square on its side x = 1,
// folded down by deg degrees (its normal deg degrees off the first's).
std::vector<Face> fold(double deg, int32_t face2, int16_t colour2) {
    float c = float(std::cos(deg * M_PI / 180)), s = float(std::sin(deg * M_PI / 180));
    return {{1, 7, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
            {face2, colour2, {{1, 0, 0}, {1 + c, 0, -s}, {1 + c, 1, -s}, {1, 1, 0}}}};
}

struct EdgeSides : ::testing::Test {
    double crease = pass.edgecrease;
    int16_t persp = viewing.perspective_on;
    void SetUp() override {
        std::string dir = testkit::testdir("edgesides");
        std::snprintf(pagepath, sizeof pagepath, "%s/facet.pag", dir.c_str());
        pass.ioerror = 0;
        pass.ntris = 0;
        viewing.perspective_on = 0;   // parallel: a face looks at the viewer when its normal's z is positive
        pager_init(pass);
    }
    void TearDown() override {
        pager_term(pass);
        pass.edgecrease = crease;
        viewing.perspective_on = persp;
    }
};

TEST_F(EdgeSides, SidesBetweenTwoFacesByTheRules) {
    struct Case {
        const char *what;
        std::vector<Face> faces;
        double crease;
        int shared;    // triangles keeping the side x = 1
        bool light;    // kept as an edge two faces share (a crease, a change of colour)
    };
    const Case cases[] = {
        {"two coplanar pieces of one face", fold(0, 1, 7), 40, 0, false},
        {"two coplanar faces of one colour", fold(0, 2, 7), 40, 0, false},
        {"two coplanar faces of two colours", fold(0, 2, 9), 40, 2, true},
        {"a crease of 30 degrees", fold(30, 2, 7), 40, 0, false},
        {"a crease of 50 degrees", fold(50, 2, 7), 40, 2, true},
        {"a crease of 30 degrees past a crease angle of 20", fold(30, 2, 7), 20, 2, true},
        {"a silhouette: the second face turned away", fold(120, 2, 7), 40, 1, false},
        {"pieces of one face folded", fold(50, 1, 7), 40, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pass.ntris = 0;
        pager_init(pass);
        pass.edgecrease = c.crease;
        store(c.faces);
        edgesides(pass);
        EXPECT_EQ(kept({1, 0, 0}, {1, 1, 0}), c.shared);
        EXPECT_EQ(kept({1, 0, 0}, {1, 1, 0}, true), c.light ? c.shared : 0) << "light or heavy";
        // The outline: every other side of the faces, once, heavy; no fan diagonal.
        EXPECT_EQ(kept({0, 0, 0}, {1, 0, 0}), 1);
        EXPECT_EQ(kept({0, 0, 0}, {1, 0, 0}, true), 0);
        EXPECT_EQ(kept({0, 1, 0}, {0, 0, 0}), 1);
        EXPECT_EQ(kept(c.faces[1].p[1], c.faces[1].p[2]), 1);
        EXPECT_EQ(kept({0, 0, 0}, {1, 1, 0}), 0);
        if (c.shared == 1) {   // the silhouette stays on the face the viewer sees
            const TriItem *t = gettaddr(pass, 1, 0);   // the first face's second triangle: side 1 is x = 1
            EXPECT_TRUE(t->triflags & TRI_FACING);
        }
    }
}

// Faces wound the other way round from their neighbours: the rules see through it.
TEST_F(EdgeSides, WindingDoesNotMatter) {
    std::vector<Face> f = fold(30, 2, 7);
    std::reverse(f[1].p.begin(), f[1].p.end());
    store(f);
    edgesides(pass);
    EXPECT_EQ(kept({1, 0, 0}, {1, 1, 0}), 0);
    pass.ntris = 0;
    pager_init(pass);
    f = fold(120, 2, 7);
    std::reverse(f[1].p.begin(), f[1].p.end());
    store(f);
    edgesides(pass);
    EXPECT_EQ(kept({1, 0, 0}, {1, 1, 0}), 1);
}

// A T-junction: the unit square beside two half squares of other faces, flat, one colour:
// the long side and the two short ones along it are no edges; with a fold past the crease
// angle they all stay.
TEST_F(EdgeSides, ASideSharedInPartIsNoEdgeWhereFlat) {
    for (double deg : {0.0, 60.0}) {
        SCOPED_TRACE(deg);
        pass.ntris = 0;
        pager_init(pass);
        float c = float(std::cos(deg * M_PI / 180)), s = float(std::sin(deg * M_PI / 180));
        store({{1, 7, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
               {2, 7, {{1, 0, 0}, {1 + c, 0, -s}, {1 + c, 0.5f, -s}, {1, 0.5f, 0}}},
               {3, 7, {{1, 0.5f, 0}, {1 + c, 0.5f, -s}, {1 + c, 1, -s}, {1, 1, 0}}}});
        edgesides(pass);
        int want = deg > 40 ? 1 : 0;
        EXPECT_EQ(kept({1, 0, 0}, {1, 1, 0}), want);
        EXPECT_EQ(kept({1, 0, 0}, {1, 0.5f, 0}), want);
        EXPECT_EQ(kept({1, 0.5f, 0}, {1, 1, 0}), want);
        EXPECT_EQ(kept({1, 0.5f, 0}, {1 + c, 0.5f, -s}), 0) << "the two pieces side by side, flat";
    }
}

// Sides where three or more faces meet, each face judged against the one its surface runs
// on into. A fin standing on a floor of two faces: the line where it stands stays, light, on
// the fin and on both floor halves (the fin stands out of them). Two solids touching
// under a flat top of two faces (their inner faces back to back below it, or a wall's
// bottom): nothing shows on the top, however the top is wound. A wall running on through the
// floor: the line where the two surfaces cross is an edge, though each runs on flat.
TEST_F(EdgeSides, ThreeOrMoreFacesOnOneSide) {
    struct Case {
        const char *what;
        std::vector<Face> more;   // beside the flat floor of two faces
        bool turned;              // the floor wound the other way round
        int kept, light;
    };
    const Face fin{3, 7, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}};
    const Face inner{3, 7, {{1, 0, 0}, {1, 0, -1}, {1, 1, -1}, {1, 1, 0}}};
    const Face inner2{4, 7, {{1, 1, 0}, {1, 1, -1}, {1, 0, -1}, {1, 0, 0}}};
    const Face under{3, 7, {{1, 1, 0}, {1, 0, 0}, {1, 0, -1}, {1, 1, -1}}};
    const Face down{4, 7, under.p};   // the fin's wall on down through the floor
    const Case cases[] = {
        {"a fin on the floor", {fin}, false, 3, 3},
        {"a fin on the floor wound the other way", {fin}, true, 3, 3},
        {"inner faces back to back under the top", {inner, inner2}, false, 0, 0},
        {"inner faces under a top wound the other way", {inner, inner2}, true, 0, 0},
        {"one inner face under the top", {under}, false, 0, 0},
        {"a wall through the floor: where the two cross", {fin, down}, false, 4, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pass.ntris = 0;
        pager_init(pass);
        std::vector<Face> f = fold(0, 2, 7);
        if (c.turned)
            for (Face &g : f) std::reverse(g.p.begin(), g.p.end());
        f.insert(f.end(), c.more.begin(), c.more.end());
        store(f);
        edgesides(pass);
        auto [n, light] = keptalong();
        EXPECT_EQ(n, c.kept);
        EXPECT_EQ(light, c.light);
    }
}

// A side shared in part where no corner matches: the unit square beside three faces along
// x = 1 whose sides start and end elsewhere (y -0.5 .. 0.25 .. 0.75 .. 1.5), flat, one
// colour. The square's side and the middle one wholly inside it are no edges; of the two
// reaching past its ends, what lies past them stays, as outlines (their triangles cut there).
TEST_F(EdgeSides, ASideSharedInPartWithNoCornerInCommon) {
    auto strip = [](int32_t face, float y0, float y1) {
        return Face{face, 7, {{1, y0, 0}, {2, y0, 0}, {2, y1, 0}, {1, y1, 0}}};
    };
    store({{1, 7, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, strip(2, -0.5f, 0.25f), strip(3, 0.25f, 0.75f),
           strip(4, 0.75f, 1.5f)});
    edgesides(pass);
    EXPECT_EQ(kept({1, 0, 0}, {1, 1, 0}), 0);
    EXPECT_EQ(kept({1, 0.25f, 0}, {1, 0.75f, 0}), 0);
    EXPECT_NEAR(keptover(0, 1), 0, 1e-6) << "along the square";
    EXPECT_NEAR(keptover(-0.5, 0), 0.5, 1e-6) << "past its ends";
    EXPECT_NEAR(keptover(1, 1.5), 0.5, 1e-6);
    EXPECT_EQ(keptalong().second, 0) << "outlines";
}

}  // namespace
