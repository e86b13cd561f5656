// Colour numbers: fixed colours, the hue grid and the greys.
#include "pipeline/colour.h"
#include <gtest/gtest.h>

using namespace facet;

namespace {

ColourSpec colourof(int16_t n)
{
    ColourSpec c{-1, -1, -1, -1, -1};
    hsvtorgb(n, &c);
    return c;
}

} // namespace

TEST(Colour, KnownNumbers)
{
    struct Case {
        int16_t number;
        double r, g, b;
        int16_t slot;
    } cases[] = {
        {0, 0, 0, 0, 0},   {1, 1, 0, 0, 1},   {2, 1, 1, 0, 5},   {3, 0, 1, 0, 9},
        {4, 0, 1, 1, 13},  {5, 0, 0, 1, 17},  {6, 1, 0, 1, 21},  {7, 1, 1, 1, 49},
        {9, 1, 1, 1, 49},  {10, 1, 0, 0, 1},  {50, 1, 1, 0, 5},  {90, 0, 1, 0, 9},
        {130, 0, 1, 1, 13}, {170, 0, 0, 1, 17}, {210, 1, 0, 1, 21},
        {20, 1, 0.25, 0, 2},   // hue 1: 15 degrees, a quarter of the way to yellow
        {250, 1, 1, 1, 49}, {255, 1, 1, 1, 49},
    };
    for (const Case &c : cases) {
        ColourSpec s = colourof(c.number);
        EXPECT_DOUBLE_EQ(s.red, c.r) << c.number;
        EXPECT_DOUBLE_EQ(s.green, c.g) << c.number;
        EXPECT_DOUBLE_EQ(s.blue, c.b) << c.number;
        EXPECT_EQ(s.slot, c.slot) << c.number;
    }
    EXPECT_EQ(colourof(0).value, 0.0);
    EXPECT_EQ(colourof(3).value, 1.0);
}

TEST(Colour, VariantsShareHueAndSplitSlotsAndBrightness)
{
    ColourSpec a = colourof(10), b = colourof(11), c = colourof(12);
    EXPECT_EQ(a.slot, 1);
    EXPECT_EQ(b.slot, 25);          // paler red
    EXPECT_EQ(c.slot, 1);
    EXPECT_GT(a.value, c.value);    // same slot, darker
    EXPECT_EQ(a.value, b.value);    // variants 0 and 1 share a brightness
    EXPECT_DOUBLE_EQ(b.red, 1.0);
    EXPECT_GT(b.green, 0.0);        // paler: some of the other primaries
    EXPECT_DOUBLE_EQ(b.green, b.blue);

    ColourSpec last = colourof(249);    // hue 23, variant 9
    EXPECT_EQ(last.slot, 48);
    EXPECT_EQ(last.value, colourof(248).value);
    EXPECT_LT(last.value, colourof(246).value);
}

TEST(Colour, EveryNumberGivesValuesInRange)
{
    for (int n = -40; n <= 400; n++) {
        ColourSpec s = colourof(int16_t(n));
        for (double v : {s.red, s.green, s.blue, s.value}) {
            EXPECT_GE(v, 0.0) << n;
            EXPECT_LE(v, 1.0) << n;
        }
        EXPECT_GE(s.slot, 0) << n;
        EXPECT_LT(s.slot, NSLOTS) << n;
    }
    // The five brightness steps of one hue differ from each other.
    for (int r = 0; r + 2 < 10; r += 2)
        EXPECT_GT(colourof(int16_t(30 + r)).value, colourof(int16_t(32 + r)).value);
    // The grey ramp rises to white.
    EXPECT_LT(colourof(250).value, colourof(251).value);
    EXPECT_EQ(colourof(255).value, 1.0);
}

TEST(Colourpen, NearestScreenColourAndNeverBlack)
{
    struct { int16_t number, pen; } cases[] = {
        {0, 0}, {3, 3}, {7, 7}, {9, 7}, {10, 1}, {11, 1}, {90, 3}, {170, 5}, {250, 7}, {255, 7}, {-4, 7},
    };
    for (auto &c : cases) EXPECT_EQ(colourpen(c.number), c.pen) << c.number;
    for (int16_t n = 1; n < 256; n++) EXPECT_NE(colourpen(n), 0) << n;
}

// The one hue-saturation-value conversion of the colour grid and the Mandelbrot explorer: a sector
// outside 0..5 leaves the outputs as they were.
TEST(Colour, HsvSectors)
{
    struct Case {
        double h6, s, v;
        int ok;
        double r, g, b;
    } cases[] = {
        {0, 1, 1, 1, 1, 0, 0},         {2, 1, 1, 1, 0, 1, 0},       {4, 1, 1, 1, 0, 0, 1},
        {0.5, 1, 0.5, 1, 0.5, 0.25, 0}, {5.5, 0.5, 1, 1, 1, 0.5, 0.75}, {3.25, 0, 0.75, 1, 0.75, 0.75, 0.75},
        {6, 1, 1, 0, -1, -1, -1},      {7.5, 1, 1, 0, -1, -1, -1},
    };
    for (const Case &c : cases) {
        double rgb[3] = {-1, -1, -1};
        EXPECT_EQ(hsvsector(c.h6, c.s, c.v, rgb), c.ok) << c.h6;
        EXPECT_DOUBLE_EQ(rgb[0], c.r) << c.h6;
        EXPECT_DOUBLE_EQ(rgb[1], c.g) << c.h6;
        EXPECT_DOUBLE_EQ(rgb[2], c.b) << c.h6;
    }
}
