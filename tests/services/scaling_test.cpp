// Window scale: fitting a drawing, conversions to pixels and cells, grid snapping.
#include "services/drawdb.h"
#include "services/scaling.h"
#include <gtest/gtest.h>
#include <cstring>

using namespace facet;

namespace {

// A 400 x 300 pixel window (pixw 400, pixh 300) over a drawing 0..40 by 0..10.
class Scaling : public testing::Test {
protected:
    Drawing dwg{};
    Window *w = nullptr;
    void SetUp() override
    {
        dwg.dxmax = 40.0;
        dwg.dymax = 10.0;
        dwg.pickbox = 6;
        w = winmake(100, 50, 500, 350, &dwg);
        curwin = w;
        rescaled = 0;
        scaleinit();
    }
    void TearDown() override
    {
        curwin = nullptr;
        memfree(w);
    }
};

} // namespace

TEST_F(Scaling, FitsTheDrawingWithItsLowerLeftCornerAtTheViewsCorner)
{
    EXPECT_EQ(rescaled, 1);
    EXPECT_DOUBLE_EQ(w->pixw, 400.0);
    EXPECT_DOUBLE_EQ(w->pixh, 300.0);
    EXPECT_DOUBLE_EQ(w->pixmin, 300.0);
    // 40 wide at aspect 4:3 needs a height of 30, more than the drawing's 10.
    EXPECT_DOUBLE_EQ(w->viewh, 30.0);
    EXPECT_DOUBLE_EQ(w->vieww, 40.0);
    EXPECT_DOUBLE_EQ(w->xmin, 0.0);
    EXPECT_DOUBLE_EQ(w->ymin, 0.0);
    EXPECT_DOUBLE_EQ(w->xmax, 40.0);
    EXPECT_DOUBLE_EQ(w->ymax, 30.0);
    EXPECT_DOUBLE_EQ(w->xppu, 10.0);
    EXPECT_DOUBLE_EQ(w->yppu, 10.0);
    EXPECT_DOUBLE_EQ(w->oxmin, -30.0 * clipmargin);
    EXPECT_DOUBLE_EQ(w->aperture, 6 * 30.0 / apdivisor);

    // A second scaleinit keeps the view.
    w->cx = 100.0;
    scaleinit();
    EXPECT_DOUBLE_EQ(w->xmin, 80.0);
}

TEST_F(Scaling, DrawingToWindowPixelsAndBack)
{
    struct Case {
        double x, y;
        int16_t px, py;
    } cases[] = {
        {0, 0, 0, 0},          // (xmin, ymin)
        {40, 30, 400, 300},    // (xmax, ymax) = (pixw, pixh)
        {0.04, 0.05, 0, 1},    // rounded to the nearest pixel
        {20, 15, 200, 150},
        {-1, -2, -9, -19},     // below xmin: (-10 + 0.5) truncated toward zero
    };
    for (const Case &c : cases) {
        int16_t px = -1, py = -1;
        cdwgwin(c.x, c.y, &px, &py);
        EXPECT_EQ(px, c.px) << c.x;
        EXPECT_EQ(py, c.py) << c.y;
    }
    double x, y;
    cwindwg(200, 150, &x, &y);
    EXPECT_DOUBLE_EQ(x, 20.0);
    EXPECT_DOUBLE_EQ(y, 15.0);
    // Far outside the view: held at the ends of a 16-bit word, not wrapped.
    int16_t px, py;
    cdwgwin(1e9, -1e9, &px, &py);
    EXPECT_EQ(px, 32767);
    EXPECT_EQ(py, -32768);
}

TEST(Snapoint, NearestMultipleHalvesAwayFromZero)
{
    GridSpec g{1, 10.0, 10.0};
    struct Case {
        double in, out;
    } cases[] = {{14, 10}, {15, 20}, {-15, -20}, {-14, -10}, {0, 0}, {4.9, 0}, {25, 30}};
    for (const Case &c : cases) {
        double pt[2] = {c.in, c.in};
        snapoint(pt, &g);
        EXPECT_EQ(pt[0], c.out) << c.in;
        EXPECT_EQ(pt[1], c.out) << c.in;
    }
    GridSpec xonly{1, 10.0, 0.0};
    double pt[2] = {14, 14};
    snapoint(pt, &xonly);
    EXPECT_EQ(pt[0], 10.0);
    EXPECT_EQ(pt[1], 14.0);
    GridSpec off{0, 10.0, 10.0};
    snapoint(pt, &off);
    EXPECT_EQ(pt[1], 14.0);
}
