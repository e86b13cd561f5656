// Drawing database: the drawing window in the work area, the drawing's name, the window
// type's operations, and emptying.
#include "drivers/console.h"
#include "services/drawdb.h"
#include "drivers/display.h"
#include "shell/event.h"
#include <gtest/gtest.h>
#include <cstring>

using namespace facet;

namespace {

class Drawdb : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(drvstart_headless(800, 600), 1);
        ASSERT_EQ(dbinit(), 1);
    }
    void TearDown() override
    {
        dbterm();
        drvstop();
    }
};

} // namespace

TEST_F(Drawdb, DrawingWindowFillsTheWorkArea)
{
    ASSERT_NE(dwgwin, nullptr);
    EXPECT_EQ(curwin, dwgwin);
    EXPECT_EQ(dwgwin->dwg, curdwg);
    // Between the menu bar (row 0) and the prompt line (last row), inside the border lines.
    EXPECT_GE(dwgwin->wtop, screen->rowheight);
    EXPECT_LT(dwgwin->wbottom, (screen->rows - 1) * screen->rowheight);
    EXPECT_EQ(dwgwin->wtrow, 1);
    EXPECT_EQ(dwgwin->wtrows, screen->rows - 2);
    EXPECT_NEAR(dwgwin->viewaspect,
                double(dwgwin->wright - dwgwin->wleft) / (dwgwin->wbottom - dwgwin->wtop), 1e-12);
    // An empty drawing still has extents a view can be fitted to.
    EXPECT_GT(curdwg->dxmax - curdwg->dxmin, 0.0);
    EXPECT_GT(curdwg->dymax - curdwg->dymin, 0.0);
    // A second dbinit keeps what is there.
    Window *w = dwgwin;
    ASSERT_EQ(dbinit(), 1);
    EXPECT_EQ(dwgwin, w);
    EXPECT_EQ(qnext(w, &windows), nullptr);
}

TEST_F(Drawdb, DrawingNameIsAHeapCopy)
{
    EXPECT_EQ(curdwg->name, nullptr);
    char name[] = "house.drw";
    dwgname(name);
    name[0] = 'X';
    EXPECT_STREQ(curdwg->name, "house.drw");
    dwgname("other.drw");
    EXPECT_STREQ(curdwg->name, "other.drw");
    dwgname(nullptr);
    EXPECT_EQ(curdwg->name, nullptr);
}

TEST_F(Drawdb, WindowTypeSuppliesHoverAndPick)
{
    Proc *vec = nullptr;
    ASSERT_EQ(entwindow(&vec), 1);
    ASSERT_NE(vec, nullptr);
    ASSERT_NE(vec[4], nullptr);   // operation 5: hover
    ASSERT_NE(vec[5], nullptr);   // operation 6: pick
    Point16 pos{100, 100};
    EXPECT_EQ(reinterpret_cast<ObjOp>(vec[4])(dwgwin, &pos), 0);
    EXPECT_EQ(reinterpret_cast<ObjOp>(vec[5])(dwgwin, &pos), 1);
}

TEST_F(Drawdb, EmptyingForgetsTheWireFrame)
{
    dlline(10, 10, 20, 20, 7, 0xFFFF);
    EXPECT_EQ(dlcount(), 1);
    dbempty();
    EXPECT_EQ(dlcount(), 0);
    ucmd();
    upurge();
    EXPECT_NE(dwgwin, nullptr);   // the window stays for the next drawing
}
