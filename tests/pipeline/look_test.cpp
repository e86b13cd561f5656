// look_test.cpp -- a small lit scene through the real hard-copy device: a house on a ground
// plate, seen from the front left, a distant light from the left. The PNG is kept when
// PASS_LOOK names a directory, so that a person can look at it.
#include <gtest/gtest.h>

#include "drivers/rhard.h"
#include "passkit.h"
#include "pipeline/project.h"
#include "pipeline/shading.h"
#include "scene/shot.h"

using namespace facet;
using namespace passkit;

namespace {

void quad(std::vector<Tri> &t, int16_t c, const double *a, const double *b, const double *d,
          const double *e) {
    t.push_back({c, {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {d[0], d[1], d[2]}}});
    t.push_back({c, {{a[0], a[1], a[2]}, {d[0], d[1], d[2]}, {e[0], e[1], e[2]}}});
}

std::vector<Tri> house() {
    std::vector<Tri> t;
    double g[4][3] = {{-8, -8, 0}, {8, -8, 0}, {8, 8, 0}, {-8, 8, 0}};
    quad(t, 90, g[0], g[1], g[2], g[3]);                       // green ground
    double b[8][3] = {{-3, -2, 0}, {3, -2, 0}, {3, 2, 0}, {-3, 2, 0},
                      {-3, -2, 3}, {3, -2, 3}, {3, 2, 3}, {-3, 2, 3}};
    int sides[4][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (auto &s : sides) quad(t, 7, b[s[0]], b[s[1]], b[s[2]], b[s[3]]);   // white walls
    double r1[3] = {-3, 0, 5}, r2[3] = {3, 0, 5};
    quad(t, 10, b[4], b[5], r2, r1);                             // red roof, front
    quad(t, 10, b[7], b[6], r2, r1);                             // and back
    t.push_back({7, {{-3, -2, 3}, {-3, 2, 3}, {-3, 0, 5}}});     // gables
    t.push_back({7, {{3, -2, 3}, {3, 2, 3}, {3, 0, 5}}});
    return t;
}

TEST(Look, HouseLitFromTheLeft) {
    std::string dir = usedir();
    writetris(scenepath, house());
    hardcopy = 1;
    rendinit(rhardentry, nullptr);
    tofile = 0;
    const double target[3] = {0, 0, 1.5}, eye[3] = {-14, -22, 10};
    usecamera(target, eye, 1);
    current_shading.ambient = 0.25;

    LightRecord sun{};
    std::strcpy(sun.name, "SUN");
    std::strcpy(sun.kind, "distant");
    sun.position[0] = -30, sun.position[1] = -5, sun.position[2] = 20;
    sun.intensity = 1;
    light_table = &sun;
    lightcount = 1;
    static int16_t idx[1] = {0};
    ShotRecord shot{};
    std::strcpy(shot.name, "FRONT");
    shot.nlights = 1;
    shot.light = idx;
    curshot = &shot;

    std::string png = dir + "house.png";
    scriptarg = png.c_str();
    ASSERT_EQ(project(mode_full), 1);
    curshot = nullptr;
    light_table = nullptr;
    EXPECT_EQ(access(png.c_str(), R_OK), 0) << rhardlast();
    if (const char *keep = std::getenv("PASS_LOOK")) {
        std::string cmd = "cp " + png + " " + keep;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

}  // namespace
