// mandlset_test.cpp -- the Mandelbrot explorer against a recording render device.
#include "mandel/mandlset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "render/render.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "shell/globals.h"

using namespace facet;

namespace {

// What the recording device received.
struct Pixel { int x, y, colour; double r, g, b, shade; };
// One picture's record, together with the two switches that steer recorder. Assigning a fresh
// Seen{} empties the lists and turns both switches off, so a test sets its switch after that and
// before it calls mandelset.
struct Seen {
    std::vector<int16_t> codes;          // every request code, in order
    std::vector<std::vector<int>> cmap;  // index, red, green, blue
    std::vector<Pixel> pixels;           // polygons (all of one vertex)
    std::vector<double> crange;          // the colour range's fields
    // Compared with the number of pixels received so far, which is never negative, so -1 means no
    // break.
    long breakat = -1;                   // set breakflag on this polygon
    bool refusename = false;             // answer the output-name request with a refusal
};
// Shared by the whole file, because recorder is handed nothing but the request and has no other
// place to keep what it sees.
Seen seen;

// The device entry that SetUp puts into curentry. It answers only the output-name request, and
// only when a refusal is asked for; the other requests are read and left as they came.
void recorder(DeviceRequest *r)
{
    // Recorded ahead of the switch, so that requests without a case of their own, such as
    // REQ_START and REQ_END, appear in the order too.
    seen.codes.push_back(r->code);
    switch (r->code) {
    case REQ_FNAME:
        if (seen.refusename) {
            reqput16(r, 0, FN_REFUSE);
            reqputptr(r, 6, (void *)"no name");
        }
        break;
    case REQ_CMAP:
        seen.cmap.push_back({reqget16(r, 0), reqget16(r, 2), reqget16(r, 4), reqget16(r, 6)});
        break;
    case REQ_CRANGE:
        // The field at byte 42 is put first, so that the list reads ambient, shade limits,
        // normalise flag, background. The doubles from byte 18 on follow a 16-bit field directly,
        // hence the access by byte offset.
        seen.crange = {reqgetd(r, 42), reqgetd(r, 0), reqgetd(r, 8), (double)reqget16(r, 16),
                       reqgetd(r, 18), reqgetd(r, 26), reqgetd(r, 34)};
        break;
    case REQ_POLY: {
        PolyRecord p;
        polyget(r, &p);
        // A pixel arrives as a polygon of a single corner, so x[0] and y[0] are its whole
        // position.
        EXPECT_EQ(p.n, 1);
        EXPECT_EQ(p.colour, p.colour2);
        seen.pixels.push_back({p.x[0], p.y[0], p.colour, 0, 0, 0, 0});
        break;
    }
    case REQ_CPOLY: {
        ColourPolyRecord p;
        cpolyget(r, &p);
        EXPECT_EQ(p.n, 1);
        EXPECT_EQ(p.flags, 0);
        EXPECT_EQ(p.red, p.red2);
        EXPECT_EQ(p.green, p.green2);
        EXPECT_EQ(p.blue, p.blue2);
        // The colour number -1 marks a pixel sent as direct colour; a pixel from REQ_POLY has its
        // number there and zeros for red, green, blue and shade.
        seen.pixels.push_back({p.x[0], p.y[0], -1, p.red, p.green, p.blue, p.shade});
        break;
    }
    default:
        break;
    }
    // The pixel has already been added, so breakat = 5 raises the flag during the fifth polygon.
    // The check on the code keeps later requests of other kinds from raising it again while the
    // count still stands at breakat.
    if ((long)seen.pixels.size() == seen.breakat && (r->code == REQ_POLY || r->code == REQ_CPOLY))
        breakflag = 1;
}

// Describes a device with square pixels: 640 x 480 gives the aspect 4/3. A cmapsize of 0 makes a
// direct colour device, whose pixels come as REQ_CPOLY.
DeviceInfo device(int16_t xres, int16_t yres, int16_t cmapsize)
{
    DeviceInfo d{};
    d.xres = xres;
    d.yres = yres;
    d.aspnum = d.aspden = 1;
    d.aspect = (double)xres / yres;
    d.cmapsize = cmapsize;
    d.maxint = 255;
    std::snprintf(d.devname, sizeof d.devname, "recorder");
    return d;
}

// The explorer works on global state, so the fixture sets the device, its entry and the output
// flags before each test. Tests that need another size or colour map call use() again.
class Mandel : public ::testing::Test {
protected:
    // A member, because curdev points at it for as long as the test runs.
    DeviceInfo dev{};
    void SetUp() override
    {
        seen = Seen{};
        curentry = recorder;
        hardcopy = 1;
        tofile = 0;
        rendconsole = 1;
        rendrestore = 0;
        scriptarg = "";
        use(64, 48, 0);
    }
    // dev ends with the fixture, so curdev must not go on pointing at it.
    void TearDown() override { scriptarg = nullptr; curdev = nullptr; }
    void use(int16_t x, int16_t y, int16_t cmapsize)
    {
        // Overwrites dev in place, which also returns the pixels to square after a test has
        // changed them.
        dev = device(x, y, cmapsize);
        curdev = &dev;
    }
    // Stores the entries raw, in the order real limits, imaginary limits, colours, size, depth.
    // They are neither ordered nor clamped until mandvalid or mandelset runs.
    static void params(double a, double b, double c, double d, double colours, double size,
                       double depth)
    {
        mandstate.mandparams = {a, b, c, d, colours, size, depth};
    }
};

TEST(MandelMath, FractionalPartDropsTowardZero)
{
    struct { double x, f; } cases[] = {{2.75, 0.75}, {-2.75, -0.75}, {3.0, 0.0}, {0.25, 0.25}};
    for (auto c : cases) {
        // No case expects 99, so a function that stores nothing fails.
        double f = 99;
        afrac(&f, c.x);
        EXPECT_DOUBLE_EQ(f, c.f) << c.x;
    }
}

TEST(MandelMath, HsvToRgbBySector)
{
    // The sector is the whole part of six times the hue. For 1.25 the hue wraps to 0.25, and 6 x
    // 0.25 = 1.5 is halfway through sector 1, where red falls from 1 to 0: red 0.5, green 1, blue
    // 0.
    struct { double h, s, v, r, g, b; } cases[] = {
        {0.0, 1, 1, 1, 0, 0},            // red
        {1.0 / 6, 1, 1, 1, 1, 0},        // yellow, start of sector 1
        {1.0 / 3, 1, 1, 0, 1, 0},        // green
        {0.5, 0.5, 1, 0.5, 1, 1},        // pale cyan
        {2.0 / 3, 1, 0.5, 0, 0, 0.5},    // dark blue
        {5.0 / 6 + 1.0 / 12, 1, 1, 1, 0, 0.5},  // halfway from magenta back to red
        {1.25, 1, 1, 0.5, 1, 0},         // a hue of 1 or more wraps round
        {0.3, 0, 0.7, 0.7, 0.7, 0.7},    // no saturation: grey
    };
    for (auto c : cases) {
        double r = -1, g = -1, b = -1;
        mandel::hsvtorgb(c.h, c.s, c.v, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 1e-12) << c.h;
        EXPECT_NEAR(g, c.g, 1e-12) << c.h;
        EXPECT_NEAR(b, c.b, 1e-12) << c.h;
    }
}

TEST(MandelMath, ExplorerColoursStayInRange)
{
    // Index 0 is left out because it is the black of the inside, and n starts at 3 because two
    // colours are plain black and white.
    for (int n : {3, 16, 100, 256})
        for (int i = 1; i < n; i++) {
            double h, s, v;
            mandel::mandhsv(i, n, &h, &s, &v);
            EXPECT_GE(v, mandkm);
            EXPECT_LE(v, 1.0);
            EXPECT_GE(h, 0.0);
            // The hue may pass 1, since hsvtorgb wraps it round.
            EXPECT_LT(h, 2.0);
        }
}

// One row per point: the byte written for it.
TEST(MandelMath, ColumnBytes)
{
    struct { double re, im; int modulus, maxiter, byte; } cases[] = {
        {0.0, 0.0, 100, 256, 0},       // the centre never escapes
        {-2.0, 0.0, 100, 256, 0},      // the spike's tip stays at 2 for ever
        {-1.31, 0.0, 100, 256, 0},     // inside the period-4 bulb, outside the quick tests
        {2.0, 0.0, 100, 256, 3},       // 2, 6, 38: out after 3 steps
        {2.0, 0.0, 3, 256, 2},         // count 3 with modulus 3: never 0, modulus - 1
        {2.0, 0.0, 5, 256, 3},
        {2.0, 0.0, 100, 3, 0},         // escaping on the last allowed step counts as inside
        {0.0, 3.0, 100, 256, 3},       // 3i, -9 + 3i, 72 - 51i: out after 3 steps
    };
    for (auto c : cases) {
        // mandcol takes the step limit from the shared mandwork and not as an argument, so it has
        // to be set before the call.
        mandstate.mandwork.maxiter = (int16_t)c.maxiter;
        // 77 is none of the expected bytes, so a byte left unwritten shows up.
        uint8_t out[1] = {77};
        // The row lies one step above the start.
        mandcol(out, c.im - 0.5, 0.5, c.re, mandsizemax, 1, (int16_t)c.modulus);
        EXPECT_EQ(out[0], c.byte) << c.re << "," << c.im << " mod " << c.modulus;
    }
}

TEST_F(Mandel, LimitsOrderedEntriesByAbsoluteValueAndClamped)
{
    use(640, 480, 0);
    // Both ranges are given backwards and the rest negative. Colours -2.7 become 2.7 and then 2;
    // size -50 becomes 50 percent, 320 x 240, centred at (640 - 320) / 2 = 160 and (480 - 240) / 2
    // = 120; depth 100 stands for 256 steps.
    params(1.0, -2.0, 1.5, -1.5, -2.7, -50, -100);
    mandvalid();
    EXPECT_EQ(mandstate.mandparams.re_min, -2.0);
    EXPECT_EQ(mandstate.mandparams.re_max, 1.0);
    EXPECT_EQ(mandstate.mandparams.im_min, -1.5);
    EXPECT_EQ(mandstate.mandparams.im_max, 1.5);
    EXPECT_EQ(mandstate.mandwork.ncolours, 2);
    EXPECT_EQ(mandstate.mandwork.maxiter, 256);
    EXPECT_EQ(mandstate.mandwork.pic_w, 320);
    EXPECT_EQ(mandstate.mandwork.pic_h, 240);
    EXPECT_EQ(mandstate.mandwork.pic_x, 160);
    EXPECT_EQ(mandstate.mandwork.pic_y, 120);
    EXPECT_EQ(mandstate.mandwork.device_colours, 0);

    // Size is held to 1 to 100 percent: 1 percent of 640 is 6.4, cut to 6. Depth 50 gives 128
    // steps, the highest depth 2560, and 0 still gives 2. Colours stay within 2 to 256, fractions
    // dropped.
    struct { double colours, size, depth; int nc, w, iter; } clamps[] = {
        {1000, 1000, 1e6, 256, 640, 2560},
        {0, 0, 0, 2, 6, 2},
        {-3.9, 100, 50, 3, 640, 128},
    };
    for (auto c : clamps) {
        params(-2, 1, -1, 1, c.colours, c.size, c.depth);
        mandvalid();
        EXPECT_EQ(mandstate.mandwork.ncolours, c.nc);
        EXPECT_EQ(mandstate.mandwork.pic_w, c.w);
        EXPECT_EQ(mandstate.mandwork.maxiter, c.iter);
    }
}

TEST_F(Mandel, ColourMapDeviceOffersOnlyItsEntries)
{
    // The top bit is not part of the count: the device has 40 entries, and the 200 colours asked
    // for are cut to that.
    use(640, 480, (int16_t)(0x8000 | 40));
    params(-2, 1, -1, 1, 200, 100, 100);
    mandvalid();
    EXPECT_EQ(mandstate.mandwork.device_colours, 40);
    EXPECT_EQ(mandstate.mandwork.ncolours, 40);
}

TEST_F(Mandel, WindowWidenedToThePictureShape)
{
    // This picture is twice as wide as high. A window 4 wide and 1 high therefore grows to 2 high
    // about its centre; one 2 wide and 4 high grows to 8 wide. The range that is large enough
    // keeps its limits.
    use(400, 200, 0);
    struct { double a, b, c, d, ea, eb, ec, ed; } cases[] = {
        {-2, 2, -0.5, 0.5, -2, 2, -1, 1},   // too flat: imaginary range grows
        {-1, 1, -2, 2, -4, 4, -2, 2},       // too narrow: real range grows
        {-2, 2, -1, 1, -2, 2, -1, 1},       // already right
    };
    for (auto c : cases) {
        params(c.a, c.b, c.c, c.d, 16, 100, 100);
        mandvalid();
        mandaspect();
        EXPECT_DOUBLE_EQ(mandstate.mandparams.re_min, c.ea);
        EXPECT_DOUBLE_EQ(mandstate.mandparams.re_max, c.eb);
        EXPECT_DOUBLE_EQ(mandstate.mandparams.im_min, c.ec);
        EXPECT_DOUBLE_EQ(mandstate.mandparams.im_max, c.ed);
    }
    // Pixels twice as wide as high: the picture is four times as wide as high.
    dev.aspnum = 2;
    // 400 x 2 / 200 = 4, so an imaginary range of 2 needs a real range of 8. The device is changed
    // directly, because use() would make the pixels square again.
    dev.aspect = 4.0;
    params(-1, 1, -1, 1, 16, 100, 100);
    mandvalid();
    mandaspect();
    EXPECT_DOUBLE_EQ(mandstate.mandparams.re_max - mandstate.mandparams.re_min, 8.0);
    EXPECT_DOUBLE_EQ(mandstate.mandparams.im_max - mandstate.mandparams.im_min, 2.0);
}

// Every pixel of the centred picture exactly once, in columns, rows top to bottom.
static void expect_every_pixel_once()
{
    const MandelWork &w = mandstate.mandwork;
    // A failure here leaves only this helper; the calling test runs on.
    ASSERT_EQ((long)seen.pixels.size(), (long)w.pic_w * w.pic_h);
    for (size_t i = 0; i < seen.pixels.size(); i++) {
        // Pixel i belongs to column i / pic_h and row i % pic_h: with 48 rows, pixel 50 is column
        // 1, row 2. Together with the exact count this rules out gaps and repeats.
        EXPECT_EQ(seen.pixels[i].x, w.pic_x + (int)(i / w.pic_h));
        EXPECT_EQ(seen.pixels[i].y, w.pic_y + (int)(i % w.pic_h));
    }
}

TEST_F(Mandel, ARefusedNameDrawsNothing)
{
    seen.refusename = true;
    mandelset();
    // Neither REQ_START nor REQ_END may follow a refusal.
    EXPECT_EQ(seen.codes, std::vector<int16_t>{REQ_FNAME});
}

TEST_F(Mandel, ColourMapPictureRecordsInOrder)
{
    use(80, 60, 32);
    params(-2.25, 0.75, -1.25, 1.25, 256, 50, 100);
    mandelset();
    ASSERT_GE(seen.codes.size(), 5u);
    EXPECT_EQ(seen.codes[0], REQ_FNAME);
    EXPECT_EQ(seen.codes[1], REQ_START);
    EXPECT_EQ(seen.codes[2], REQ_CLEAR);
    EXPECT_EQ(seen.codes[3], REQ_CMAPB);
    EXPECT_EQ(seen.codes.back(), REQ_END);
    ASSERT_EQ(seen.cmap.size(), 32u);   // limited to the device's 32 entries
    EXPECT_EQ(seen.cmap[0], (std::vector<int>{0, 0, 0, 0}));
    for (int i = 0; i < 32; i++) {
        EXPECT_EQ(seen.cmap[i][0], i);
        for (int k = 1; k < 4; k++) EXPECT_LE(seen.cmap[i][k], 255);
    }
    // Four requests come first, then one REQ_CMAP for each of the 32 entries, so the map's end
    // stands at index 36.
    EXPECT_EQ(seen.codes[4 + 32], REQ_CMAPE);
    expect_every_pixel_once();
    bool inside = false, outside = false;
    for (const Pixel &p : seen.pixels) {
        EXPECT_GE(p.colour, 0);
        EXPECT_LT(p.colour, 32);
        (p.colour == 0 ? inside : outside) = true;
    }
    EXPECT_TRUE(inside && outside);
}

TEST_F(Mandel, TwoColoursAreBlackAndWhite)
{
    // One device with a colour map and one with direct colour; the record is emptied between them,
    // as the pixels would otherwise add up.
    for (int16_t cmapsize : {(int16_t)64, (int16_t)0}) {
        seen = Seen{};
        use(60, 40, cmapsize);
        params(-2.25, 0.75, -1.25, 1.25, 2, 100, 100);
        mandelset();
        expect_every_pixel_once();
        int black = 0, white = 0;
        if (cmapsize) {
            ASSERT_EQ(seen.cmap.size(), 2u);
            EXPECT_EQ(seen.cmap[1], (std::vector<int>{1, 255, 255, 255}));
            for (const Pixel &p : seen.pixels) (p.colour ? white : black)++;
        } else {
            for (const Pixel &p : seen.pixels) {
                EXPECT_TRUE(p.r == p.g && p.g == p.b && (p.r == 0 || p.r == 1));
                EXPECT_EQ(p.shade, 1.0);
                (p.r ? white : black)++;
            }
        }
        EXPECT_GT(black, 0);
        EXPECT_GT(white, 0);
    }
}

TEST_F(Mandel, DirectColourRangeAndColouredOutside)
{
    use(64, 48, 0);
    params(-2.25, 0.75, -1.25, 1.25, 256, 100, 100);
    mandelset();
    // ambient, shade min, shade max, normalise, black background
    EXPECT_EQ(seen.crange, (std::vector<double>{0, 0, 1, 1, 0, 0, 0}));
    expect_every_pixel_once();
    int black = 0, coloured = 0;
    for (const Pixel &p : seen.pixels) {
        EXPECT_EQ(p.shade, 1.0);
        (p.r + p.g + p.b == 0 ? black : coloured)++;
    }
    // 256 colours against the modulus 100: no escaping point is black.
    EXPECT_GT(coloured, black);
    // Pixels arrive by column, so the middle one is at 32 x 48 + 24 = 1560. It lies near -0.75 on
    // the real axis, inside the set.
    const Pixel centre = seen.pixels[(size_t)(mandstate.mandwork.pic_w / 2) * mandstate.mandwork.pic_h + mandstate.mandwork.pic_h / 2];
    EXPECT_EQ(centre.r + centre.g + centre.b, 0.0);
}

TEST_F(Mandel, BreakEndsThePictureAfterTheColumn)
{
    use(50, 40, 0);
    params(-2.25, 0.75, -1.25, 1.25, 16, 100, 100);
    // The flag goes up at the fifth of the first column's 40 pixels. The column is still
    // completed, REQ_END is still sent, and mandelset clears the flag.
    seen.breakat = 5;
    mandelset();
    EXPECT_EQ((long)seen.pixels.size(), (long)mandstate.mandwork.pic_h);  // the first column only
    EXPECT_EQ(seen.codes.back(), REQ_END);
    EXPECT_EQ(breakflag, 0);
    // The next picture is not stopped by the old break.
    seen = Seen{};
    // The fresh record has also put breakat back to -1, so nothing breaks this picture.
    mandelset();
    expect_every_pixel_once();
}

TEST_F(Mandel, ParametersKeptForTheNextPicture)
{
    use(400, 200, 0);
    // The real range is ordered to -1 to 1 and then widened to -4 to 4, because the imaginary
    // range is 4 and the picture is 2 to 1. The corrected values replace the entries.
    params(1, -1, 2, -2, -8, -10, -100);
    mandelset();
    EXPECT_DOUBLE_EQ(mandstate.mandparams.re_min, -4);
    EXPECT_DOUBLE_EQ(mandstate.mandparams.re_max, 4);
    EXPECT_DOUBLE_EQ(mandstate.mandparams.im_min, -2);
    EXPECT_EQ(mandstate.mandparams.colours, 8);
    EXPECT_EQ(mandstate.mandparams.size, 10);
}

TEST_F(Mandel, ProgressAtEachOfTheFirstTenPercentThenEveryTen)
{
    // With 250 columns each is 0.4 percent, so no whole percent is skipped; four rows and a small
    // depth keep the picture quick.
    use(250, 4, 0);
    params(-2.25, 0.75, -1.25, 1.25, 16, 100, 2);
    batch = 1;
    rendconsole = 0;
    testing::internal::CaptureStdout();
    mandelset();
    std::string out = testing::internal::GetCapturedStdout();
    std::vector<int> shown;
    for (size_t p = out.find("set: "); p != std::string::npos; p = out.find("set: ", p + 1))
        shown.push_back(std::atoi(out.c_str() + p + 5));
    std::vector<int> expect = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    EXPECT_EQ(shown, expect) << out;

    // batch is still 1, so rendconsole alone silences the progress.
    rendconsole = 1;
    testing::internal::CaptureStdout();
    mandelset();
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("% done"), std::string::npos) << out;
    // The fixture does not set batch, so it is put back here for the tests that follow.
    batch = 0;
}

TEST(MandelPresets, EveryPresetIsAProperWindowNearTheSet)
{
    for (int i = 0; i < mandnpresets; i++) {
        // The limits stand in the same order as in params: real minimum and maximum, then
        // imaginary. Strict comparison also rules out a window of no width or height.
        const double *p = mandpresets[i];
        EXPECT_LT(p[0], p[1]) << i;
        EXPECT_LT(p[2], p[3]) << i;
        EXPECT_GE(p[0], -2.5);
        EXPECT_LE(p[1], 1.0);
        EXPECT_GT(std::strlen(mandpresetnames[i]), 0u) << i;
    }
}

}
