// The display layer: the geometry record and the blank and dash lines from a fake driver's answer.
#include <gtest/gtest.h>
#include <cstring>
#include "drivers/display.h"
#include "base/switcher.h"

using namespace facet;

namespace {

// Drives the display layer with a fake driver instead of a real screen. start fills answer and
// calls dispinit, whose function 1 request fakedisp answers from it; the tests then read the
// geometry kept in screen and dispstate. Each request is also counted and copied to last, which
// shows what a display call sent. Tests that call start end with dispterm, so the next one finds
// the display off.
int16_t answer[8];
// Indexed by function number, so 11, which dispgbox sends, is the highest that fits. The counts
// run on across tests; compare them with an earlier reading.
int requests[12];
DispReq last;

void fakedisp(DispReq *req)
{
    requests[req->function]++;
    last = *req;
    if (req->function == 1) {
        int16_t *p[8] = {&req->p1, &req->p2, &req->p3, &req->p4, &req->p5, &req->p6, &req->p7, &req->p8};
        for (int i = 0; i < 8; i++) *p[i] = answer[i];
        for (int i = 0; i < 8; i++) req->info[i] = uint8_t(10 + i);
    }
}

void start(int16_t xdots, int16_t ydots, int16_t cols, int16_t rows)
{
    // Same order as p1 to p8 in fakedisp; the last four are the graphics width, height, left and
    // top.
    int16_t a[8] = {xdots, ydots, cols, rows, 600, 300, 5, 17};
    std::memcpy(answer, a, sizeof a);
    ASSERT_EQ(dispinit(fakedisp, nullptr), 1);
}

}

TEST(Dispinit, CellSizesRoundUp)
{
    // 700 dots over 80 columns is 8.75, so the cell becomes 9 wide; the other widths divide
    // evenly. The height is 350 / 25 = 14.
    struct Case {
        int16_t xdots, cols, colwidth;
    } cases[] = {{640, 80, 8}, {720, 90, 8}, {700, 80, 9}, {1024, 128, 8}};
    for (const Case &c : cases) {
        start(c.xdots, 350, c.cols, 25);
        EXPECT_EQ(screen->colwidth, c.colwidth) << c.xdots << "/" << c.cols;
        EXPECT_EQ(screen->rowheight, 14);
        dispterm();
    }
}

TEST(Dispinit, KeepsTheAnswerAndMakesTheLines)
{
    start(640, 350, 80, 25);
    EXPECT_EQ(dispstate.dispon, 1);
    EXPECT_EQ(screen->xdots, 640);
    EXPECT_EQ(screen->rows, 25);
    EXPECT_EQ(screen->gwidth, 600);
    EXPECT_EQ(screen->gheight, 300);
    EXPECT_EQ(screen->gleft, 5);
    EXPECT_EQ(screen->gtop, 17);
    for (int i = 0; i < 8; i++) EXPECT_EQ(screen->info[i], 10 + i);
    ASSERT_NE(dispstate.blankline, nullptr);
    // The length and the span of blanks both being 80 shows that the line is as long as the screen
    // is wide and holds nothing else.
    EXPECT_EQ(std::strlen(dispstate.blankline), 80u);
    EXPECT_EQ(std::strspn(dispstate.blankline, " "), 80u);
    EXPECT_EQ(std::strlen(dispstate.dashline), 80u);
    EXPECT_EQ(std::strspn(dispstate.dashline, "-"), 80u);
    dispterm();
    EXPECT_EQ(dispstate.dispon, 0);
    EXPECT_EQ(dispstate.blankline, nullptr);
    EXPECT_EQ(dispstate.dashline, nullptr);
}

TEST(Dispterm, OnlyWhenOn)
{
    int before = requests[2];
    // With the display off no function 2 request may go out; of the two calls after start only the
    // first sends one.
    dispterm();
    EXPECT_EQ(requests[2], before);
    start(640, 350, 80, 25);
    dispterm();
    dispterm();
    EXPECT_EQ(requests[2], before + 1);
}

TEST(Display, ArgumentsGoInOrder)
{
    start(640, 350, 80, 25);
    disptext(3, 4, 1, 10, "hi");
    EXPECT_EQ(last.function, 8);
    EXPECT_EQ(last.p1, 3);
    EXPECT_EQ(last.p2, 4);
    EXPECT_EQ(last.p3, 1);
    EXPECT_EQ(last.p4, 10);
    EXPECT_STREQ(static_cast<const char *>(last.arg), "hi");
    displine(1, 2, 3, 4, 7, 0xFFFF);
    EXPECT_EQ(last.function, 7);
    EXPECT_EQ(last.p5, 7);
    // The parameter is a signed 16-bit field, where 0xFFFF reads as -1, hence the cast back.
    EXPECT_EQ(uint16_t(last.p6), 0xFFFF);
    dispgbox(9, 8, 7, 6, 5);
    EXPECT_EQ(last.function, 11);
    // Each argument becomes one digit, so two swapped arguments would change the number.
    EXPECT_EQ(last.p1 * 10000 + last.p2 * 1000 + last.p3 * 100 + last.p4 * 10 + last.p5, 98765);
    dispterm();
}
