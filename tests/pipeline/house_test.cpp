// house_test.cpp -- the full render of a real, dense model (the IFC house of the assimp test
// models: some 36,000 faces, walls, windows and furniture packed close) through the whole
// pass, compared with a depth-tested reference from two cameras. Small scenes cannot show
// every way the hidden-surface stages can go wrong; this one shows big wrong patches when
// an ordering rule is too bold. Skipped when the test models are not installed.
#include <gtest/gtest.h>

#include <cmath>

#include "passkit.h"
#include "pipeline/project.h"
#include "services/importer.h"
#include "pipeline/scenefile.h"

using namespace facet;
using namespace passkit;

namespace {

const char *const house_file = "/usr/share/assimp/models/IFC/AC14-FZK-Haus.ifc";

// Distinct colours: saturated hues at the brightest variant, then the paler ones.
int16_t colourno(uint32_t i) { return int16_t(10 + (i % 24) * 10 + (i / 24) % 2 + 8); }

struct House : ::testing::Test {
    Scene whole, scene;           // the house as imported; the part of it rendered
    std::vector<Tri> tris;        // the faces rendered, as triangles, in world space
    double centre[3] = {0, 0, 0}, reach = 0;
    std::string dir;

    void SetUp() override {
        if (access(house_file, R_OK) != 0)
            GTEST_SKIP() << house_file << " is not installed (scripts/deps.sh installs it)";
        dir = usedir();
        stereoon = 0;
        sceneinit(whole);
        std::string err;
        MeshOptions opt;
        ASSERT_EQ(meshimport(house_file, opt, whole, err), 1) << err;
        // Each face a colour of its own as far as the colours go, scattered so that
        // neighbours differ: a triangle drawn in the wrong place shows.
        for (size_t f = 0; f < whole.colours.size(); f++)
            whole.colours[f] = colourno(uint32_t(f) * 2654435761u >> 20);
        double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
        for (size_t i = 0; i < whole.verts.size(); i++) {
            lo[i % 3] = std::fmin(lo[i % 3], whole.verts[i]);
            hi[i % 3] = std::fmax(hi[i % 3], whole.verts[i]);
        }
        for (int k = 0; k < 3; k++)
            centre[k] = (lo[k] + hi[k]) / 2, reach = std::fmax(reach, hi[k] - lo[k]);
    }

    // Writes the faces to render: all of them, or only those reaching into the front left
    // quarter of the plan (against x and against y from the centre; big faces such as the
    // slab and the floor are kept whole).
    void use(bool quarter) {
        scene = whole;
        scene.colours.clear();
        scene.starts.clear();
        scene.verts.clear();
        for (size_t f = 0; f + 1 < whole.starts.size(); f++) {
            const float *v = &whole.verts[3 * size_t(whole.starts[f])];
            int n = whole.starts[f + 1] - whole.starts[f];
            bool in = !quarter;
            for (int k = 0; k < n && !in; k++)
                in = v[3 * k] < centre[0] && v[3 * k + 1] < centre[1];
            if (in)
                sceneaddface(scene, whole.colours[f], v, n);
        }
        std::string err;
        ASSERT_EQ(scenewrite(scenepath, scene, err), 1) << err;
        tris.clear();
        for (size_t f = 0; f + 1 < scene.starts.size(); f++) {
            const float *v = &scene.verts[3 * size_t(scene.starts[f])];
            int n = scene.starts[f + 1] - scene.starts[f];
            for (int k = 1; k + 1 < n; k++) {
                Tri t{scene.colours[f], {}};
                for (int a = 0; a < 3; a++) {
                    t.p[0][a] = v[a];
                    t.p[1][a] = v[3 * k + a];
                    t.p[2][a] = v[3 * (k + 1) + a];
                }
                tris.push_back(t);
            }
        }
    }

    // Full render from centre + reach * dir; the number of pixels off every edge where the
    // picture differs from the reference.
    int mismatch(const double *towards, const char *name, int16_t w = 480, int16_t h = 360) {
        usedevice(w, h, 0);
        double eye[3];
        for (int k = 0; k < 3; k++) eye[k] = centre[k] + reach * towards[k];
        usecamera(centre, eye, 1);
        EXPECT_EQ(project(mode_full), 1);
        std::vector<int> ids;
        ids.reserve(tris.size());
        for (const Tri &t : tris) ids.push_back(colourid(t.colour));
        Image ref = raycast(tris, capdev, current_view.proj_limit, ids);
        Image got = painter(cap.cpolys, capdev.xres, capdev.yres, cpolyid);
        EXPECT_GT(cap.cpolys.size(), tris.size() / 2) << name << ": the house is drawn";
        int n = differing(got, ref, 2);
        if (const char *keep = std::getenv("PASS_DUMP")) {
            dumpppm(got, std::string(keep) + name + "-got.ppm");
            dumpppm(ref, std::string(keep) + name + "-ref.ppm");
        }
        return n;
    }
};

const double front[3] = {1.2, -1.6, 0.8}, back[3] = {-1.5, 1.1, 0.35};

// A quarter of the house (some 11,000 faces) from the front right, as the benchmark sees
// it: the slab under the floor, walls standing on it and furniture touching them make large
// cyclic parts; corners within the plane tolerance of touching faces, and screen overlaps
// that only touch, give wrong edges if they are trusted. PASS_DUMP=dir/ keeps the pictures.
TEST_F(House, QuarterMatchesDepthReference) {
    use(true);
    EXPECT_LE(mismatch(front, "quarter", 320, 240), 8);
}

// The whole house from two sides (over half a minute under the sanitizers, 3 s in a release
// build): run it with --gtest_also_run_disabled_tests after changing the stages.
TEST_F(House, DISABLED_FullRenderMatchesFromTwoSides) {
    use(false);
    EXPECT_LE(mismatch(front, "front"), 12);
    EXPECT_LE(mismatch(back, "back"), 12);
}

}  // namespace
