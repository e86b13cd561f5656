// Vector drawing into the drawing window of a headless screen: where lines land, the margin,
// the vector sink, clearing, and the redraw from the display list.
#include "drivers/console.h"
#include "drivers/fb.h"
#include "drivers/present.h"
#include "services/drawdb.h"
#include "services/clip.h"
#include "services/clip_int.h"
#include "drivers/display.h"
#include "services/drawing.h"
#include "services/scaling.h"
#include "testkit.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace facet;

namespace {

// The drawing window of a 1024 x 768 headless screen, showing the area 0..100 (x) and
// 0..75-ish (y) of the drawing: 0.1 drawing units per pixel or so.
class Drawing2d : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(drvstart_headless(1024, 768), 1);
        ASSERT_EQ(dbinit(), 1);
        curwin = dwgwin;
        curdwg->dxmin = curdwg->dymin = 0.0;
        curdwg->dxmax = 100.0;
        curdwg->dymax = 10.0;
        dwgwin->viewh = 0.0;
        scaleinit();
        gclear();
        vecstate.vecmode = 0;
        vecstate.vecsink = nullptr;
        clipstate().novectors = 0;
    }
    void TearDown() override
    {
        dbterm();
        drvstop();
    }
    // Screen pixel of a drawing point, through cdwgwin as drawwind places it.
    static void screenpt(double x, double y, int *sx, int *sy)
    {
        int16_t px, py;
        cdwgwin(x, y, &px, &py);
        *sx = dwgwin->wleft + px;
        *sy = dwgwin->wbottom - py;
    }
    static void line(double x1, double y1, double x2, double y2, int16_t colour)
    {
        dwgwin->wcolour = colour;
        dwgwin->wstyle = 0xFFFF;
        Vec2 v{x1, y1, x2, y2};
        drawvec(&v);
    }
};

struct SinkLine {
    int16_t x1, y1, x2, y2;
};
std::vector<SinkLine> sunk;
void sink(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    sunk.push_back({x1, y1, x2, y2});
}

} // namespace

TEST_F(Drawing2d, WindowLiesInTheWorkArea)
{
    EXPECT_GT(dwgwin->wtop, screen->gtop);
    EXPECT_LT(dwgwin->wbottom, screen->gtop + screen->gheight - 1);
    EXPECT_GE(dwgwin->wleft, 0);
    EXPECT_LT(dwgwin->wright, screen->xdots);
    EXPECT_EQ(dwgwin->type, OBJ_WINDOW);
    EXPECT_EQ(qnext(&windows, &windows), dwgwin);
    // The view fits the drawing's width with the lower-left corners together.
    EXPECT_DOUBLE_EQ(dwgwin->xmin, 0.0);
    EXPECT_DOUBLE_EQ(dwgwin->ymin, 0.0);
    EXPECT_NEAR(dwgwin->xmax, 100.0, 1e-9);
}

TEST_F(Drawing2d, TestPatternLandsWhereCdwgwinSaysAndIsClippedAtTheEdges)
{
    const double top = dwgwin->ymax;
    // A frame just inside the view, its diagonals, a fan of lines from the centre that run
    // far out of the view, and a small square of each colour along the bottom.
    line(1, 1, 99, 1, 7);
    line(99, 1, 99, top - 1, 7);
    line(99, top - 1, 1, top - 1, 7);
    line(1, top - 1, 1, 1, 7);
    line(1, 1, 99, top - 1, 4);
    line(1, top - 1, 99, 1, 4);
    for (int i = 0; i < 12; i++) {
        double a = i * M_PI / 6;
        line(50, top / 2, 50 + 500 * std::cos(a), top / 2 + 500 * std::sin(a), 2);
    }
    for (int c = 1; c <= 6; c++)
        for (double y = 3; y < 8; y += 0.05)
            line(5 + 10 * c, y, 12 + 10 * c, y, int16_t(c));

    std::string dir = testkit::testdir("drawing");
    std::string png = dir + "/pattern.png";
    ASSERT_EQ(pressave(png.c_str()), 1);
    std::printf("test pattern saved as %s\n", png.c_str());

    // Corners of the frame are where cdwgwin puts them.
    int sx, sy;
    for (auto [x, y] : {std::pair{1.0, 1.0}, {99.0, 1.0}, {99.0, top - 1}, {1.0, top - 1}}) {
        screenpt(x, y, &sx, &sy);
        EXPECT_EQ(fbget(sx, sy) == 7 || fbget(sx, sy) == 4, true) << x << "," << y;
    }
    screenpt(50, top / 2, &sx, &sy);
    EXPECT_NE(fbget(sx, sy), 0);
    // The fan reaches the window's edge but nothing lies beyond it: not on the menu bar, not on
    // the prompt line, and the border lines of the work area are untouched.
    int16_t ymid = int16_t((dwgwin->wtop + dwgwin->wbottom) / 2);
    EXPECT_EQ(fbget(dwgwin->wright, ymid), 2);
    for (int x = 0; x < screen->xdots; x++) {
        ASSERT_EQ(fbget(x, screen->gtop - 1), 0) << x;
        ASSERT_EQ(fbget(x, screen->gtop), 7) << x;
        ASSERT_EQ(fbget(x, screen->gtop + screen->gheight - 1), 7) << x;
        ASSERT_EQ(fbget(x, screen->gtop + screen->gheight), 0) << x;
    }
    EXPECT_EQ(clipstate().clipped, 1);
    // Filled squares in colours 1..6.
    for (int c = 1; c <= 6; c++) {
        screenpt(8.5 + 10 * c, 5, &sx, &sy);
        EXPECT_EQ(fbget(sx, sy), c);
    }
}

TEST_F(Drawing2d, VectorModeTwoSendsLinesToTheSink)
{
    sunk.clear();
    vecstate.vecmode = 2;
    vecstate.vecsink = sink;
    line(10, 2, 90, 5, 7);
    line(-500, 2, -400, 5, 7);     // rejected: never reaches the sink
    vecstate.vecmode = 0;
    vecstate.vecsink = nullptr;
    ASSERT_EQ(sunk.size(), 1u);
    int sx, sy;
    screenpt(10, 2, &sx, &sy);
    EXPECT_EQ(sunk[0].x1, sx);
    EXPECT_EQ(sunk[0].y1, sy);
    screenpt(90, 5, &sx, &sy);
    EXPECT_EQ(sunk[0].x2, sx);
    EXPECT_EQ(sunk[0].y2, sy);
    // Nothing reached the screen and the display list.
    EXPECT_EQ(fbget(sunk[0].x1, sunk[0].y1), 0);
    EXPECT_EQ(dlcount(), 0);
}

TEST_F(Drawing2d, NoVectorsDrawsNothing)
{
    clipstate().novectors = 1;
    line(10, 2, 90, 5, 7);
    clipstate().novectors = 0;
    int sx, sy;
    screenpt(10, 2, &sx, &sy);
    EXPECT_EQ(fbget(sx, sy), 0);
}

TEST_F(Drawing2d, ChangewinRedrawsTheLastWireFrame)
{
    line(10, 2, 90, 5, 3);
    EXPECT_EQ(dlcount(), 1);
    int sx, sy;
    screenpt(10, 2, &sx, &sy);
    ASSERT_EQ(fbget(sx, sy), 3);
    // The picture covers the screen; the command screen comes back.
    dispclear();
    ASSERT_EQ(fbget(sx, sy), 0);
    changewin();
    EXPECT_EQ(fbget(sx, sy), 3);
    // A new wire frame starts by clearing the window: the old lines are forgotten.
    wclear(dwgwin);
    EXPECT_EQ(fbget(sx, sy), 0);
    EXPECT_EQ(dlcount(), 0);
    changewin();
    EXPECT_EQ(fbget(sx, sy), 0);
}

// Lit pixels of the text cell (col, row).
static int litcell(int col, int row)
{
    int n = 0;
    for (int y = row * 16; y < row * 16 + 16; y++)
        for (int x = col * 8; x < col * 8 + 8; x++) n += fbget(x, y) > 0;
    return n;
}

TEST_F(Drawing2d, ChangewinRedrawsTheNamesOverTheWireFrame)
{
    line(10, 2, 90, 5, 3);
    wintext(20, 10, "LAMP");
    int lit = litcell(20, 10);
    ASSERT_GT(lit, 0);
    dispclear();
    changewin();
    EXPECT_EQ(litcell(20, 10), lit);
    wclear(dwgwin);            // the next picture forgets them with its lines
    changewin();
    EXPECT_EQ(litcell(20, 10), 0);
}

TEST_F(Drawing2d, WindowToTextCells)
{
    // The lower-left corner of the view is in the window's bottom text row, first column;
    // the upper-right corner in its top row, last column. Neither lands outside the window.
    double pt[2] = {0.0, 0.0};
    int16_t cell[2];
    cdwcsch(pt, cell);
    EXPECT_EQ(cell[0], dwgwin->wtcol);
    EXPECT_EQ(cell[1], dwgwin->wtrow + dwgwin->wtrows - 1);
    pt[0] = dwgwin->xmax;
    pt[1] = dwgwin->ymax;
    cdwcsch(pt, cell);
    EXPECT_EQ(cell[0], dwgwin->wtcol + dwgwin->wtcols - 1);
    EXPECT_EQ(cell[1], dwgwin->wtrow);
    // A point in the middle: column and row from the pixel position.
    pt[0] = 50.0;
    pt[1] = dwgwin->ymin + dwgwin->viewh / 2;
    cdwcsch(pt, cell);
    int16_t px, py;
    cdwgwin(pt[0], pt[1], &px, &py);
    EXPECT_EQ(cell[0], (dwgwin->wleft + px) / screen->colwidth);
    EXPECT_EQ(cell[1], (dwgwin->wbottom - py) / screen->rowheight);
}
