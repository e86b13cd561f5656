// Line clipping against the view with its margin, and the 2-D drawing transform.
#include "services/drawdb.h"
#include "services/clip.h"
#include "services/clip_int.h"
#include "services/cxform.h"
#include "services/scaling.h"
#include <gtest/gtest.h>

using namespace facet;

namespace {

// View 0..100 by 0..100 in a 100 x 100 pixel window; margin 100 * clipmargin.
class Clip : public testing::Test {
protected:
    Drawing dwg{};
    Window *w = nullptr;
    void SetUp() override
    {
        dwg.dxmax = dwg.dymax = 100.0;
        w = winmake(0, 0, 100, 100, &dwg);
        curwin = w;
        scaleinit();
        clipstate().clipped = 0;
    }
    void TearDown() override
    {
        cxterm(&dwg);
        curwin = nullptr;
        memfree(w);
    }
};

} // namespace

TEST_F(Clip, LinesAgainstTheViewAndItsMargin)
{
    const double m = 100.0 * clipmargin;
    struct Case {
        const char *what;
        double x1, y1, x2, y2;
        int keep, clipped;
        double ox1, oy1, ox2, oy2;   // the line that remains (end points may be exchanged)
    } cases[] = {
        {"inside", 10, 10, 90, 50, 1, 0, 10, 10, 90, 50},
        {"wholly left of the grown window", -50, 0, -10, 100, 0, 1, 0, 0, 0, 0},
        {"wholly above", 0, 150, 100, 120, 0, 1, 0, 0, 0, 0},
        // The end outside is always the one moved, so an inside first point comes back second.
        {"inside to far right ends at xmax", 50, 50, 150, 50, 1, 1, 100, 50, 50, 50},
        {"far left to inside", -100, 50, 50, 50, 1, 1, 0, 50, 50, 50},
        {"ending inside the margin is kept whole", 50, 50, 100 + m / 2, 50, 1, 0, 50, 50,
         100 + m / 2, 50},
        // Below and left: cut at ymin first; here that is already inside.
        {"corner region, one cut", -10, -30, 50, 50, 1, 1, 12.5, 0, 50, 50},
        // Cut at ymin first (x -40, still left), then at xmin.
        {"corner region, two cuts", -50, -10, 50, 90, 1, 1, 0, 40, 50, 90},
        {"crossing two sides", -50, 50, 150, 50, 1, 1, 100, 50, 0, 50},
        {"passes outside the corner", -30, 10, 10, -30, 0, 1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        clipstate().clipped = 0;
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        EXPECT_EQ(clipvec(&x1, &y1, &x2, &y2), c.keep) << c.what;
        EXPECT_EQ(clipstate().clipped, c.clipped) << c.what;
        if (c.keep) {
            EXPECT_NEAR(x1, c.ox1, 1e-9) << c.what;
            EXPECT_NEAR(y1, c.oy1, 1e-9) << c.what;
            EXPECT_NEAR(x2, c.ox2, 1e-9) << c.what;
            EXPECT_NEAR(y2, c.oy2, 1e-9) << c.what;
        }
    }
}

TEST_F(Clip, TransformOfTheDrawing)
{
    double x = 3, y = 4;
    cxform(&x, &y);                    // no transform: unchanged
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    cxinit(&dwg);
    dwg.xfstack->A = 2.0;
    dwg.xfstack->flags = XF_SCALEX;
    cxform(&x, &y);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 4);

    // Full matrix (a quarter turn) then offset.
    Xform *xf = dwg.xfstack;
    xf->A = 0, xf->B = 1, xf->C = -1, xf->D = 0, xf->E = 10, xf->F = 20;
    x = 1, y = 0;
    cxform1(&x, &y, xf, XF_MATRIX | XF_OFFSET);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 21);

    cxinit(&dwg);                      // a second one on top; cxterm drops the whole chain
    EXPECT_EQ(dwg.xfstack->link, xf);
    cxterm(&dwg);
    EXPECT_EQ(dwg.xfstack, nullptr);
}
