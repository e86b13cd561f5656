// house_test.cpp -- the full render of a real, dense model (the IFC house of the assimp test
// models: some 36,000 faces, walls, windows and furniture packed close) through the whole
// pass, compared with a depth-tested reference from two cameras. Small scenes cannot show
// every way the hidden-surface stages can go wrong; this one shows big wrong patches when
// an ordering rule is too bold. Skipped when the test models are not installed.
#include <gtest/gtest.h>

#include <cmath>

#include "passkit.h"
#include "pipeline/project.h"
#include "model/importer.h"
#include "pipeline/scenefile.h"

using namespace facet;
using namespace passkit;

namespace {

const char *const house_file = "/usr/share/assimp/models/IFC/AC14-FZK-Haus.ifc";

struct House : ::testing::Test {
    Scene whole, scene;           // the house as imported; the part of it rendered
    std::vector<Tri> tris;        // the faces rendered, as triangles, in world space
    double centre[3] = {0, 0, 0}, reach = 0;
    std::string dir;

    void SetUp() override {
        if (access(house_file, R_OK) != 0)
            GTEST_SKIP() << house_file << " is not installed (scripts/deps.sh installs it)";
        dir = usedir();
        stereoset.stereoon = 0;
        sceneinit(whole);
        std::string err;
        MeshOptions opt;
        ASSERT_EQ(meshimport(house_file, opt, whole, err), 1) << err;
        scattercolours(whole);
        double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
        for (size_t i = 0; i < whole.verts.size(); i++) {
            lo[i % 3] = std::fmin(lo[i % 3], whole.verts[i]);
            hi[i % 3] = std::fmax(hi[i % 3], whole.verts[i]);
        }
        for (int k = 0; k < 3; k++)
            centre[k] = (lo[k] + hi[k]) / 2, reach = std::fmax(reach, hi[k] - lo[k]);
    }

    // Writes the faces to render: all of them, or only those reaching into the left half of
    // the plan (against x from the centre) or its front left quarter (against y too); big
    // faces such as the slab, the floor and the roof are kept whole.
    enum Part { whole_house, left_half, front_left };
    void use(Part part) {
        scene = whole;
        scene.colours.clear();
        scene.starts.clear();
        scene.verts.clear();
        for (size_t f = 0; f + 1 < whole.starts.size(); f++) {
            const float *v = &whole.verts[3 * size_t(whole.starts[f])];
            int n = whole.starts[f + 1] - whole.starts[f];
            bool in = part == whole_house;
            for (int k = 0; k < n && !in; k++)
                in = v[3 * k] < centre[0] && (part == left_half || v[3 * k + 1] < centre[1]);
            if (in)
                sceneaddface(scene, whole.colours[f], v, n);
        }
        std::string err;
        ASSERT_EQ(scenewrite(scenepath, scene, err), 1) << err;
        tris = scenetris(scene);
    }

    // Full render from centre + reach * dir; the number of pixels off every edge where the
    // picture differs from the reference.
    int mismatch(const double *towards, const char *name, int16_t w = 480, int16_t h = 360) {
        double eye[3];
        for (int k = 0; k < 3; k++) eye[k] = centre[k] + reach * towards[k];
        Check c = checkview(tris, centre, eye, w, h);
        EXPECT_TRUE(c.rendered) << name;
        EXPECT_GT(cap.cpolys.size(), tris.size() / 2) << name << ": the house is drawn";
        if (const char *keep = std::getenv("PASS_DUMP")) {
            dumppng(c.got, std::string(keep) + name + "-got.png");
            dumppng(c.ref, std::string(keep) + name + "-ref.png");
        }
        return int(c.tally.wrong);
    }
};

const double front[3] = {1.2, -1.6, 0.8}, back[3] = {-1.5, 1.1, 0.35}, above[3] = {-1.5, -1.8, 0.72};

// A quarter of the house standing upright (some 11,000 faces), from a corner above it and
// from the other side lower down: the slab under the floor, walls standing on it, furniture
// touching them, rafters under the roof make large cyclic parts; corners within the plane
// tolerance of touching faces, and screen overlaps that only touch, give wrong edges if they
// are trusted. PASS_DUMP=dir/ keeps the pictures.
TEST_F(House, QuarterMatchesDepthReference) {
    use(front_left);
    EXPECT_LE(mismatch(front, "quarter", 320, 240), 8);
    EXPECT_LE(mismatch(back, "quarter-back", 320, 240), 8);
}

// The whole house upright from a corner high above it, where the roof must cover the rafters
// under it: they and the walls, slab and roof faces make one cyclic part of some 20,000
// triangles, which only many cuts, cycle by cycle, break.
TEST_F(House, RoofCoversTheRafters) {
    use(whole_house);
    EXPECT_LE(mismatch(above, "roof", 200, 150), 8);
}

// The whole house from two sides, at a size where thin walls and window frames are several
// pixels wide (the slowest case here: under a minute under the sanitizers, 3 s in a release build).
TEST_F(House, FullRenderMatchesFromTwoSides) {
    use(whole_house);
    EXPECT_LE(mismatch(front, "front"), 12);
    EXPECT_LE(mismatch(back, "back"), 12);
}

}  // namespace
