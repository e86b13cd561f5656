// look_test.cpp -- a small lit scene through the real hard-copy device: a house on a ground
// plate, seen from the front left, a distant light from the left. The PNG is kept when
// PASS_LOOK names a directory, so that a person can look at it.
#include <gtest/gtest.h>

#include <algorithm>

#include "drivers/pngout.h"
#include "drivers/rhard.h"
#include "passkit.h"
#include "outputs/picture.h"
#include "pipeline/project.h"
#include "pipeline/shading.h"
#include "scene/shot.h"
#include "ui/outname.h"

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

// Renders the house from the front left, lit from the left, into dir + name through the
// hard-copy device; kept in PASS_LOOK when that is set.
void renderhouse(const std::string &dir, const char *name) {
    writetris(scenepath, house());
    rendstarthard(nullptr);
    rendshard();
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

    std::string png = dir + name;
    scriptarg = png.c_str();
    ASSERT_EQ(project(mode_full), 1);
    scriptarg = nullptr;
    curshot = nullptr;
    light_table = nullptr;
    lightcount = 0;
    EXPECT_EQ(access(png.c_str(), R_OK), 0) << rhardlast();
    if (const char *keep = std::getenv("PASS_LOOK")) {
        std::string cmd = "cp " + png + " " + keep;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
}

// Columns of the picture that hold anything but the background (the first pixel's colour).
std::vector<bool> usedcolumns(const std::string &png) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    EXPECT_EQ(pngread(png.c_str(), w, h, rgb), 1);
    std::vector<bool> used(size_t(w), false);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const uint8_t *p = &rgb[(size_t(y) * w + x) * 3];
            if (p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2]) used[size_t(x)] = true;
        }
    return used;
}

// Runs of used columns.
int runs(const std::vector<bool> &used) {
    int n = 0;
    for (size_t x = 0; x < used.size(); x++) n += used[x] && (x == 0 || !used[x - 1]);
    return n;
}

TEST(Look, HouseLitFromTheLeft) {
    std::string dir = usedir();
    stereoset.stereoon = 0;
    renderhouse(dir, "house.png");
    std::vector<bool> used = usedcolumns(dir + "house.png");
    ASSERT_FALSE(used.empty());
    EXPECT_TRUE(used[used.size() / 2]) << "one picture in the middle";
}

// Both images side by side with an empty gap between them; one image when only one is chosen.
TEST(Look, HouseInStereoSideBySide) {
    std::string dir = usedir();
    stereoset.stereoon = stereoset.stereofirst = stereoset.stereosecond = 1;
    stereoset.stereosep = 6;
    renderhouse(dir, "stereo.png");
    std::vector<bool> both = usedcolumns(dir + "stereo.png");
    stereoset.stereosecond = 0;
    renderhouse(dir, "left.png");
    std::vector<bool> one = usedcolumns(dir + "left.png");
    stereoset.stereoon = 0;
    ASSERT_FALSE(both.empty());
    size_t w = both.size();
    EXPECT_FALSE(both[w / 2]) << "a gap in the middle";
    EXPECT_GT(std::count(both.begin(), both.begin() + w / 2, true), 0);
    EXPECT_GT(std::count(both.begin() + w / 2, both.end(), true), 0);
    EXPECT_EQ(runs(both), 2);
    EXPECT_EQ(runs(one), 1);
}

}  // namespace
