// shading_test.cpp -- face brightness from the lights, and fitting the shades into a
// small colour map.
#include <gtest/gtest.h>

#include <cstring>

#include "geometry/faceblock.h"
#include "geometry/trans3d.h"
#include "pipeline/pager.h"
#include "pipeline/pass_int.h"
#include "pipeline/project.h"
#include "pipeline/shading.h"
#include "render/render.h"
#include "scene/shot.h"
#include "base/switcher.h"
#include "testpass.h"

using namespace facet;

namespace {

// A unit square in the plane z = 0 of view space, facing +z (the eye at z = 10).
FaceBlock *square() {
    auto *b = static_cast<FaceBlock *>(alloc(faceblock_size(4)));
    b->colour = 7;
    b->nverts = 4;
    const float v[4][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    std::memcpy(b->verts, v, sizeof v);
    return b;
}

struct Shade : ::testing::Test {
    LightRecord lights[2]{};
    int16_t idx[2] = {0, 1};
    ShotLights shot = {lights, 2, idx, 0};   // the shot's lights (n set by each test)
    const ShotLights *lit = &shot;           // what the pass hands shadeface; null: one at the eye
    void SetUp() override {
        new_transformation_3();   // world = view for the lights
        viewing.perspective_on = 1;
        viewing.cop_view[0] = viewing.cop_view[1] = 0;
        viewing.cop_view[2] = 10;
        current_shading.diffuse = 1;
        current_shading.specular = 0;
        current_shading.atten_linear = current_shading.atten_square = 0;
        current_shading.atten_const = 5;
    }
    void point(int i, double x, double y, double z) {
        std::strcpy(lights[i].kind, "point");
        lights[i].position[0] = x, lights[i].position[1] = y, lights[i].position[2] = z;
        lights[i].intensity = 1;
    }
};

TEST_F(Shade, LightsOnEitherSide) {
    FaceBlock *f = square();
    shot.n = 1;
    point(0, 0, 0, 5);
    EXPECT_NEAR(shadeface(f, lit), 1.0, 1e-9);           // straight above, no fall-off with K0 only
    point(0, 0, 0, -5);
    EXPECT_EQ(shadeface(f, lit), 0.0);                    // behind the face
    shot.n = 2;
    point(0, 0, 0, 5);
    point(1, 0, 0, 5);
    EXPECT_NEAR(shadeface(f, lit), 1.0, 1e-9);            // two lights, half weight each
    lit = nullptr;                          // default light at the eye
    EXPECT_NEAR(shadeface(f, lit), 1.0, 1e-9);
    // Seen from behind with the light on the viewer's side: lit like its front.
    viewing.cop_view[2] = -10;
    EXPECT_NEAR(shadeface(f, lit), 1.0, 1e-9);
    memfree(f);
}

TEST_F(Shade, ParallelViewSeesAlongTheViewDirection) {
    // The view-plane centre (the origin) lies behind the face at z 5, which faces the viewer
    // (+z). A lamp between the face and the viewer lights it; one behind it does not; the
    // default light shines along the view direction, whatever the face's place.
    viewing.perspective_on = 0;
    viewing.cop_view[0] = viewing.cop_view[1] = viewing.cop_view[2] = 0;
    FaceBlock *f = square();
    for (int i = 0; i < 4; i++) f->verts[i][2] = 5;
    shot.n = 1;
    struct Case {
        double x, y, z, want;
    } cases[] = {{0, 0, 8, 1.0}, {3, 0, 9, 0.8}, {0, 0, 2, 0.0}, {0, 0, -20, 0.0}};
    for (const Case &c : cases) {
        point(0, c.x, c.y, c.z);
        EXPECT_NEAR(shadeface(f, lit), c.want, 1e-9) << c.x << " " << c.z;
    }
    lit = nullptr;
    EXPECT_NEAR(shadeface(f, lit), 1.0, 1e-9);
    // Tilted 60 degrees from the view direction: cos 60 with the light along it.
    const float tilted[4][3] = {{-1, -1, 5}, {1, -1, 5}, {1, 1, 5 + 2 * 1.7320508f}, {-1, 1, 5 + 2 * 1.7320508f}};
    std::memcpy(f->verts, tilted, sizeof tilted);
    EXPECT_NEAR(shadeface(f, lit), 0.5, 1e-6);
    memfree(f);
}

TEST_F(Shade, DistantLightDoesNotFallOff) {
    FaceBlock *f = square();
    shot.n = 1;
    std::strcpy(lights[0].kind, "Distant");
    lights[0].position[2] = 100;
    lights[0].intensity = 1;
    current_shading.atten_linear = 1;
    EXPECT_NEAR(shadeface(f, lit), 1.0, 1e-9);
    std::strcpy(lights[0].kind, "point");
    EXPECT_LT(shadeface(f, lit), 0.1);
    memfree(f);
}

TEST_F(Shade, LevelsAreReducedUntilTheColoursFit) {
    DeviceInfo dev{};
    dev.cmapsize = 16;
    dev.maxint = 255;
    dev.shades = 3;
    curdev = &dev;
    current_shading.ambient = 0;
    current_shading.normalise = 0;
    current_shading.depth_cue = 0;
    pass.colour_slots = static_cast<ColourSlot **>(alloc(50 * sizeof(ColourSlot *)));
    for (int i = 0; i < 50; i++) pass.colour_slots[i] = nullptr;
    pager_init(pass);
    pass.ntris = 0;
    for (int c = 0; c < 12; c++)           // 12 hues, each at 3 distinct shades
        for (float s : {0.2f, 0.6f, 1.0f}) {
            TriItem *t = getatritem(pass);
            t->colour = int16_t(10 + 20 * c);
            t->shade = s;
        }
    int16_t lev = assign_shades(pass, 0, 1);
    EXPECT_EQ(lev, 1);                     // 15 * 3 / 36 = 1
    int pairs = 0;
    for (int i = 0; i < 50; i++)
        if (pass.colour_slots[i]) pairs += pass.colour_slots[i]->level_count;
    EXPECT_EQ(pairs, 24);   // levels 0 and 1 per hue even at one level: the surplus shares the last entry
    slotsempty(pass);
    memfree(pass.colour_slots);
    pass.colour_slots = nullptr;
    pager_term(pass);
}

}  // namespace
