// display.cpp -- the shell's layer over the display driver: one request per routine.
#include "drivers/display.h"
#include <cstring>
#include "base/switcher.h"

namespace facet {

// Turns each drawing call into one request in a single shared block and hands it to the driver
// that dispinit recorded. Answers come back in the same block, and dispinit copies them into
// screen, from which it sizes the two filler lines. Until dispinit has run, requests go nowhere.
DispState dispstate;

Screen *screen = nullptr;
static DispDriver dispdrv = nullptr;

static DispReq dispreq;

static void dispsend(int16_t function, int16_t p1 = 0, int16_t p2 = 0, int16_t p3 = 0, int16_t p4 = 0,
                     int16_t p5 = 0, int16_t p6 = 0, const void *arg = nullptr)
{
    // param is left alone here, so the pointer given to dispinit goes along with every later
    // request.
    dispreq.function = function;
    dispreq.p1 = p1;
    dispreq.p2 = p2;
    dispreq.p3 = p3;
    dispreq.p4 = p4;
    dispreq.p5 = p5;
    dispreq.p6 = p6;
    dispreq.arg = arg;
    if (dispdrv) dispdrv(&dispreq);
}

// A part cell counts as a whole one: 1366 pixels over 80 columns give 1445 / 80 = 18. A zero count
// yields 0 instead of a division by zero.
static int16_t roundup(int16_t a, int16_t b) { return b > 0 ? int16_t((a + b - 1) / b) : 0; }

static char *filledline(int16_t cols, char c)
{
    char *s = static_cast<char *>(alloc(std::size_t(cols) + 2));
    std::memset(s, c, std::size_t(cols));
    s[cols] = 0;
    s[cols + 1] = 0;
    return s;
}

int16_t dispinit(DispDriver driver, void *param)
{
    dispdrv = driver;
    dispstate.curson = 0;
    // Clearing the block makes any answer the driver leaves unset read as 0.
    dispreq = DispReq{};
    dispreq.param = param;
    dispsend(1);
    // This refers to the shared block itself, so no other request may be sent until the answers
    // are copied.
    const DispReq &a = dispreq;
    // The record is allocated once and refilled on a restart; dispterm does not free it, so
    // pointers to it stay valid.
    if (!screen) screen = static_cast<Screen *>(alloc(sizeof(Screen)));
    screen->xdots = a.p1;
    screen->ydots = a.p2;
    screen->cols = a.p3;
    screen->rows = a.p4;
    screen->gwidth = a.p5;
    screen->gheight = a.p6;
    screen->gleft = a.p7;
    screen->gtop = a.p8;
    std::memcpy(screen->info, a.info, sizeof screen->info);
    screen->colwidth = roundup(a.p1, a.p3);
    screen->rowheight = roundup(a.p2, a.p4);
    memfree(dispstate.blankline);
    memfree(dispstate.dashline);
    dispstate.blankline = filledline(screen->cols, ' ');
    dispstate.dashline = filledline(screen->cols, '-');
    dispstate.dispon = 1;
    return 1;
}

void dispterm()
{
    if (!dispstate.dispon) return;
    dispstate.dispon = 0;
    dispsend(2);
    memfree(dispstate.blankline);
    memfree(dispstate.dashline);
    // Null pointers here keep the next dispinit from freeing the same blocks again.
    dispstate.blankline = dispstate.dashline = nullptr;
}

void dispclear() { dispsend(3); }

void dispbox(int16_t col, int16_t row, int16_t width, int16_t height, int16_t colour)
{
    dispsend(4, col, row, width, height, colour);
}

void dispush(int16_t col, int16_t row, int16_t width, int16_t height) { dispsend(5, col, row, width, height); }

void dispop() { dispsend(6); }

void displine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, uint16_t style)
{
    // The style's bits pass unchanged through the signed word: 0xFFFF travels as -1.
    dispsend(7, x1, y1, x2, y2, colour, int16_t(style));
}

void disptext(int16_t col, int16_t row, int16_t attr, int16_t width, const char *text)
{
    dispsend(8, col, row, attr, width, 0, 0, text);
}

void dispcurs(int16_t x, int16_t y, const CursorShape *shape)
{
    dispsend(9, x, y, 0, 0, 0, 0, shape);
    dispstate.curson = 1;
}

void dispcurc()
{
    dispsend(10);
    dispstate.curson = 0;
}

void dispgbox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour)
{
    dispsend(11, x, y, width, height, colour);
}

int16_t dispsample(int16_t red, int16_t green, int16_t blue)
{
    if (screen == nullptr || screen->info[3] == 0)
        return -1;
    dispsend(12, red, green, blue);
    return screen->info[3];
}

}
