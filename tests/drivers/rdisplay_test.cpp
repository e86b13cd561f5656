// Tests of the display render device: a colour-map picture sent through the record stream is
// filled into the framebuffer with its colour map, shown again on request, and the shared scan
// converter leaves neither gaps nor overlaps between polygons that share an edge.
#include <gtest/gtest.h>

#include <map>

#include "render/fakedev.h"
#include "drivers/console.h"
#include "drivers/fb.h"
#include "drivers/present.h"
#include "drivers/rdisplay.h"
#include "testkit.h"
#include "render/render.h"
#include "render/replay.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "base/switcher.h"

using namespace facet;

namespace {


class DisplayDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(drvstart_headless(320, 200), 1);
        rendconsole = rendrestore = 0;
        hardcopy = 0;
        rendinit(rdispentry, nullptr);
        rendin.dispentry = curentry;
        rendin.dispdev = curdev;
    }
    void TearDown() override
    {
        rendterm();
        rendin.dispdev = curdev = nullptr;
        drvstop();
    }
    // Starts a picture with the colour map dark grey, red, blue.
    static void startmap()
    {
        rendstart();
        rendclear();
        rendcmapb();
        rendcmap(0, 40, 40, 40);
        rendcmap(1, 255, 0, 0);
        rendcmap(2, 0, 0, 255);
        rendcmape();
    }
    // A dark grey background, a red triangle and a blue square over its corner.
    void picture()
    {
        startmap();
        PolyRecord a = test::mkpoly(1, {{20, 20}, {200, 30}, {60, 180}});
        PolyRecord b = test::mkpoly(2, {{150, 100}, {300, 100}, {300, 190}, {150, 190}});
        rendpoly(&a);
        rendpoly(&b);
        rendend(0);
    }
    std::vector<int> rgbat(int x, int y)
    {
        int i = fbget(x, y);
        return {fb.palette[i][0], fb.palette[i][1], fb.palette[i][2]};
    }
};

TEST_F(DisplayDevice, DescribesTheScreen)
{
    EXPECT_EQ(rendin.dispdev->xres, 320);
    EXPECT_EQ(rendin.dispdev->yres, 200);
    EXPECT_EQ(rendin.dispdev->cmapsize, fbcolours - fbfirstfree);
    EXPECT_EQ(rendin.dispdev->maxint, 255);
    EXPECT_DOUBLE_EQ(rendin.dispdev->aspect, 1.6);
    EXPECT_EQ(rendin.dispdev->ownout, 0);
}

TEST_F(DisplayDevice, FillsThePictureWithItsColourMap)
{
    picture();
    testkit::TempDir dir;
    ASSERT_EQ(pressave(dir.file("display.png").c_str()), 1);
    EXPECT_EQ(rgbat(5, 5), (std::vector<int>{40, 40, 40}));
    // Device y runs up from the bottom row: device (80, 60) is screen row 199 - 60.
    EXPECT_EQ(rgbat(80, 139), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(rgbat(250, 49), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(rgbat(155, 94), (std::vector<int>{0, 0, 255}));   // the later polygon is on top
    EXPECT_EQ(fbget(80, 139), fbfirstfree + 1);
    EXPECT_EQ(rgbat(10, 190), (std::vector<int>{40, 40, 40}));
}

TEST_F(DisplayDevice, ShowsTheLastPictureAgain)
{
    picture();
    fbrect(0, 0, 320, 200, 7);   // the command screen comes back
    rendin.redisplay = 1;
    rendstart();
    rendin.redisplay = 0;
    rendend(0);
    EXPECT_EQ(rgbat(80, 139), (std::vector<int>{255, 0, 0}));
}

TEST_F(DisplayDevice, AReplayOnASmallerScreenShowsThePictureScaled)
{
    testkit::TempDir dir;
    std::string base = dir.file("pic");
    tofile = 1;
    scriptarg = base.c_str();
    ASSERT_EQ(rendfname(), 1);
    picture();
    TearDown();
    ASSERT_EQ(drvstart_headless(160, 100), 1);
    rendinit(rdispentry, nullptr);
    rendin.dispdev = curdev;
    rendstart();
    ASSERT_EQ(replay(base.c_str()), 1);
    rendend(0);
    ASSERT_EQ(pressave(dir.file("small.png").c_str()), 1);
    // Scaled by 159/319: device (80, 60) of the big picture is (39, 29) here, screen row 70.
    EXPECT_EQ(rgbat(39, 70), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(rgbat(125, 25), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(rgbat(5, 95), (std::vector<int>{40, 40, 40}));
}

TEST_F(DisplayDevice, OneVertexIsAPixelAndTwoALine)
{
    startmap();
    PolyRecord dot = test::mkpoly(1, {{5, 10}});
    PolyRecord slant = test::mkpoly(2, {{20, 20}, {26, 23}});   // a shallow line, both ends drawn
    PolyRecord off = test::mkpoly(1, {{-3, 500}});              // outside the screen: nothing
    for (PolyRecord *p : {&dot, &slant, &off}) rendpoly(p);
    rendend(0);
    const std::vector<int> grey{40, 40, 40}, red{255, 0, 0}, blue{0, 0, 255};
    EXPECT_EQ(rgbat(5, 189), red);
    for (auto [x, y] : {std::pair{4, 189}, {6, 189}, {5, 188}, {5, 190}}) EXPECT_EQ(rgbat(x, y), grey);
    // One pixel in each column from 20 to 26, the rows stepping from 179 to 176.
    for (int x = 20; x <= 26; x++) {
        int lit = 0;
        for (int y = 170; y < 185; y++) lit += rgbat(x, y) == blue;
        EXPECT_EQ(lit, 1) << x;
    }
    EXPECT_EQ(rgbat(20, 179), blue);
    EXPECT_EQ(rgbat(26, 176), blue);
    EXPECT_EQ(rgbat(27, 176), grey);
}

void count(void *ctx, int y, int x1, int x2)
{
    auto *m = static_cast<std::map<std::pair<int, int>, int> *>(ctx);
    for (int x = x1; x <= x2; x++) (*m)[{x, y}]++;
}

TEST(ScanConversion, SharedEdgesGiveEveryInsideSampleExactlyOnce)
{
    // A square cut along both diagonals into four triangles, with a fractional centre.
    const double cx = 13.3, cy = 11.7;
    const double sq[5][2] = {{2, 3}, {25, 3}, {25, 22}, {2, 22}, {2, 3}};
    std::map<std::pair<int, int>, int> hits;
    for (int i = 0; i < 4; i++) {
        double x[3] = {sq[i][0], sq[i + 1][0], cx}, y[3] = {sq[i][1], sq[i + 1][1], cy};
        polyfill(3, x, y, 100, 0, 100, count, &hits);
    }
    std::map<std::pair<int, int>, int> whole;
    double x[4] = {2, 25, 25, 2}, y[4] = {3, 3, 22, 22};
    polyfill(4, x, y, 100, 0, 100, count, &whole);
    EXPECT_EQ(whole.size(), size_t(23 * 19));   // left and top edges in, right and bottom out
    EXPECT_EQ(hits, whole);
}

TEST(ScanConversion, ClippedToTheRowsAndWidthAsked)
{
    std::map<std::pair<int, int>, int> hits;
    double x[4] = {-50, 500, 500, -50}, y[4] = {-50, -50, 500, 500};
    polyfill(4, x, y, 10, 3, 5, count, &hits);
    EXPECT_EQ(hits.size(), 20u);
    EXPECT_EQ(hits.begin()->first, (std::pair<int, int>{0, 3}));
}

}
