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

// How many stored triangles keep the side a-b (either way round) as an edge.
int kept(P a, P b) {
    int n = 0;
    for (int32_t i = 0; i < tricount(pass); i++) {
        const TriItem *t = gettaddr(pass, i, 0);
        for (int k = 0; k < 3; k++) {
            P p, q;
            for (int x = 0; x < 3; x++) p[x] = t->viewpts[k][x], q[x] = t->viewpts[(k + 1) % 3][x];
            if (((p == a && q == b) || (p == b && q == a)) && (triedges(t) >> k & 1)) n++;
        }
    }
    return n;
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
    };
    const Case cases[] = {
        {"two coplanar pieces of one face", fold(0, 1, 7), 40, 0},
        {"two coplanar faces of one colour", fold(0, 2, 7), 40, 0},
        {"two coplanar faces of two colours", fold(0, 2, 9), 40, 2},
        {"a crease of 30 degrees", fold(30, 2, 7), 40, 0},
        {"a crease of 50 degrees", fold(50, 2, 7), 40, 2},
        {"a crease of 30 degrees past a crease angle of 20", fold(30, 2, 7), 20, 2},
        {"a silhouette: the second face turned away", fold(120, 2, 7), 40, 1},
        {"pieces of one face folded", fold(50, 1, 7), 40, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        pass.ntris = 0;
        pager_init(pass);
        pass.edgecrease = c.crease;
        store(c.faces);
        edgesides(pass);
        EXPECT_EQ(kept({1, 0, 0}, {1, 1, 0}), c.shared);
        // The outline: every other side of the faces, once; no fan diagonal.
        EXPECT_EQ(kept({0, 0, 0}, {1, 0, 0}), 1);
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

// A side where three faces meet (a fin on a flat floor) stays, on all of them.
TEST_F(EdgeSides, ThreeFacesOnOneSideKeepIt) {
    std::vector<Face> f = fold(0, 2, 7);
    f.push_back({3, 7, {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}});
    store(f);
    edgesides(pass);
    EXPECT_EQ(kept({1, 0, 0}, {1, 1, 0}), 3);
}

}  // namespace
