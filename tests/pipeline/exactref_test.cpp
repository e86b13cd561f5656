// exactref_test.cpp -- the tie rule of the exactness tool's reference: faces at one depth
// are ties only where the render shows one of them, and faces a little apart are no tie.
#include <gtest/gtest.h>

#include "passkit.h"
#include "pipeline/project.h"

using namespace facet;
using namespace passkit;

namespace {

// Two squares, the second `gap` above the first (towards the eye), in colours a and b.
std::vector<Tri> squares(double gap, int16_t a, int16_t b) {
    std::vector<Tri> t;
    for (int k = 0; k < 2; k++) {
        double z = k * gap;
        int16_t c = k ? b : a;
        t.push_back({c, {{-2, -2, z}, {2, -2, z}, {2, 2, z}}});
        t.push_back({c, {{-2, -2, z}, {2, 2, z}, {-2, 2, z}}});
    }
    return t;
}

// A picture that shows colour id wherever the reference shows a face.
Image showing(const Image &ref, int id) {
    Image im = ref;
    im.tie.clear();
    im.alt.clear();
    for (int &v : im.id)
        if (v >= 0) v = id;
    return im;
}

}  // namespace

TEST(TieRule, CoincidentAndParallelFaces) {
    usedir();
    const int16_t a = 18, b = 48, third = 78;
    const int ida = colourid(a), idb = colourid(b), idc = colourid(third);
    const double target[3] = {0, 0, 0}, eye[3] = {1, -2, 12};
    struct Case {
        const char *name;
        double gap;
        bool tied;       // the reference ties the squares
    } cases[] = {{"coincident", 0, true}, {"1e-4 apart", 1e-4, false}, {"1e-2 apart", 1e-2, false}};
    for (const Case &c : cases)
        for (int16_t persp : {1, 0}) {
            SCOPED_TRACE(std::string(c.name) + (persp ? " perspective" : " parallel"));
            std::vector<Tri> tris = squares(c.gap, a, b);
            usedevice(160, 120, 0);
            usecamera(target, eye, persp);
            writetris(scenepath, tris);
            ASSERT_EQ(project(mode_full), 1);
            std::vector<int> ids;
            for (const Tri &t : tris) ids.push_back(colourid(t.colour));
            Image ref = raycast(tris, capdev, current_view.proj_limit, ids);
            // Either square may show at a tie; a third colour never.
            Tally far = compare(showing(ref, ida), ref, 2), nearer = compare(showing(ref, idb), ref, 2);
            Tally other = compare(showing(ref, idc), ref, 2);
            ASSERT_GT(far.interior + far.ties, 1000);
            if (c.tied) {
                EXPECT_EQ(far.interior, 0);
                EXPECT_EQ(nearer.interior, 0);
                EXPECT_GT(far.ties, 1000);
                EXPECT_EQ(other.ties, 0);
                EXPECT_EQ(other.wrong, far.ties);
            } else {
                EXPECT_EQ(far.ties, 0);
                EXPECT_EQ(far.wrong, far.interior);
                EXPECT_EQ(nearer.ties, 0);
                EXPECT_EQ(nearer.wrong, 0);
                EXPECT_EQ(nearer.interior, far.interior);
                // The pass itself orders them.
                Image got = painter(cap.cpolys, capdev.xres, capdev.yres, cpolyid, devgrid(&capdev));
                EXPECT_EQ(compare(got, ref, 2).wrong, 0);
            }
        }
}
