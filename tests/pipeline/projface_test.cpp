// projface_test.cpp -- fanning faces into triangles and the dropping rule of in_a_line.
#include <gtest/gtest.h>

#include <cstring>

#include "geometry/faceblock.h"
#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "base/switcher.h"
#include "geometry/trans3d.h"
#include "testpass.h"

using namespace facet;

namespace {

// Takes a flat list of coordinates, so its length must be a multiple of three: the vertex count
// rounds down, but the loop stores every value.
FaceBlock *face(std::initializer_list<float> xyz) {
    int16_t n = int16_t(xyz.size() / 3);
    auto *b = static_cast<FaceBlock *>(alloc(faceblock_size(size_t(n))));
    b->colour = 3;
    b->nverts = n;
    int i = 0;
    // Value i goes to vertex i / 3, axis i % 3, so the eighth value (i = 7) becomes the y of
    // vertex 2.
    for (float v : xyz) b->verts[i / 3][i % 3] = v, i++;
    return b;
}

TEST(Projface, SquareFansIntoTwoTrianglesAndRepeatsAreDropped) {
    // With mode a at 0 neither winding is dropped, which leaves the repeated corner as the only
    // reason for a loss below.
    pass.camera.proj_mode_a = 0;
    pager_init(pass);
    pass.ntris = 0;
    split_into_triangles(pass, face({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}), 5);
    ASSERT_EQ(pass.ntris, 2);
    TriItem *t = gettaddr(pass, 1, 0);
    EXPECT_EQ(+t->proj[1][0], 1.0f);   // (P0, P2, P3)
    EXPECT_EQ(+t->proj[1][1], 1.0f);
    EXPECT_EQ(+t->proj[2][0], 0.0f);
    // The code comes from the argument of split_into_triangles, while the colour comes from the
    // block that face() filled.
    EXPECT_EQ(+t->colcode, 5);
    EXPECT_EQ(+t->colour, 3);
    // P2 repeats P1: the triangle with the repeat as second and third corner goes.
    split_into_triangles(pass, face({0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0}), 6);
    // The count was not reset, so this is the two earlier triangles plus (P0, P2, P3); only (P0,
    // P1, P2) is lost.
    EXPECT_EQ(pass.ntris, 3);
    pager_term(pass);
}

TEST(Projface, InALine) {
    struct Case {
        int16_t mode_a, mode_b;
        float c[9];
        int16_t drop;
    } cases[] = {
        {0, 0, {0, 0, 0, 1, 0, 0, 1, 0, 0}, 1},         // repeated corner always goes
        {0, 0, {0, 0, 0, 0, 1, 0, 1, 0, 0}, 0},         // no back-face removal: kept
        {1, 0, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 1},         // counter-clockwise, mode b 0: away
        {1, 0, {0, 0, 0, 0, 1, 0, 1, 0, 0}, 0},
        {1, 1, {0, 0, 0, 0, 1, 0, 1, 0, 0}, 1},         // mode b 1: clockwise is away
        {1, 0, {0, 0, 0, 1e-4f, 0, 0, 0, 1e-4f, 0}, 0}, // below the tolerance: kept
    };
    ViewParameters camera{};
    // The last row has edges of 1e-4, whose cross product is 1e-8 and so under this limit; the
    // rows without a repeat or tiny edges give 1 or -1.
    camera.proj_tolerance = 1e-6;
    for (const Case &c : cases) {
        camera.proj_mode_a = c.mode_a;
        camera.proj_mode_b = c.mode_b;
        // The modes and the x of the second corner together differ for every row, so a failure
        // message names its case.
        EXPECT_EQ(in_a_line(camera, c.c), c.drop) << c.mode_a << c.mode_b << " " << c.c[3];
    }
}

TEST(Projface, BoxesSpanTheExtentsAndTrioutCopies) {
    pager_init(pass);
    pass.ntris = 0;
    pass.vxmin = pass.vymin = pass.vzmin = 0;
    // Each axis runs from 0 to 10, so a corner at 10 lands exactly on boxscale and one at 0 on 0.
    pass.vxmax = pass.vymax = pass.vzmax = 10;
    viewing.perspective_on = 0;
    TriItem *t = getatritem(pass);
    const float corners[3][3] = {{0, 0, 0}, {10, 0, 5}, {0, 10, 10}};
    std::memcpy(t->proj, corners, sizeof corners);
    std::memcpy(t->viewpts, corners, sizeof corners);
    t->triflags = TRI_VIEWCOPY;
    t->shade = 0.5f;
    t->colour = 9;
    triextents(pass, t);
    EXPECT_EQ(+t->box[0], 0);
    EXPECT_EQ(+t->box[2], int16_t(boxscale));
    EXPECT_EQ(+t->box[5], int16_t(boxscale));
    triextents(pass, nullptr);   // nothing happens

    const double a[3] = {1, 1, 1}, b[3] = {2, 1, 1}, c[3] = {1, 2, 1};
    // triout gets new corners but no colour or shade, so the copy must take those two from item 0.
    uint16_t w = triout(pass, 0, 0, 0x80, a, b, c, 0);
    EXPECT_EQ(w, 2);
    TriItem *src = gettaddr(pass, 0, 0);
    EXPECT_EQ(+src->proj[1][0], 10.0f);   // source unchanged
    TriItem *n = gettaddr(pass, 1, 0);
    EXPECT_EQ(+n->colour, 9);
    EXPECT_EQ(+n->shade, 0.5f);
    // Both bits must be set in the copy: 0x80 was passed to triout, 0x02 was not.
    EXPECT_EQ(n->triflags & 0x82, 0x82);
    EXPECT_EQ(+n->proj[1][0], 2.0f);
    pager_term(pass);
}

}  // namespace
