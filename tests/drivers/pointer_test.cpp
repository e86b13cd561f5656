// The pointer layer: coordinate scaling, the device range, probes through a fake driver.
#include <gtest/gtest.h>
#include "drivers/pointer_int.h"
#include "drivers/display.h"
#include "drivers/pointer.h"

using namespace facet;

namespace {

// These globals are the whole device: a test sets them, the fake driver copies them into each
// request, and the pointer layer's results are checked against them. They outlive a single test,
// as does the layer's own state, so a test starts through fakeinit and ends with ptrterm where it
// uses the driver.
int16_t fakexrange, fakeyrange, fakepresent, fakex, fakey, fakebuttons;
int fakecalls[4];

void fakeptr(PtrReq *req)
{
    // The mask keeps the index inside the four counters. Function 2 has no branch below, so the
    // count is its only trace.
    fakecalls[req->function & 3]++;
    if (req->function == 1) {
        req->x = fakexrange;
        req->y = fakeyrange;
        req->present = fakepresent;
    } else if (req->function == 3) {
        req->x = fakex;
        req->y = fakey;
        req->buttons = fakebuttons;
    }
}

void fakeinit(int16_t xr, int16_t yr, int16_t present)
{
    fakexrange = xr;
    fakeyrange = yr;
    fakepresent = present;
    // Cleared first, so that a range left by an earlier test cannot pass for one set by this
    // start.
    ptrstate().ptrrange = 0;
    ptrinit(fakeptr, nullptr);
}

}

TEST(Pcoord, Cases)
{
    struct Case {
        int16_t range, max, raw, want;
    } cases[] = {
        {800, 639, 400, 319},   // scaled, rounded toward zero
        {800, 639, 900, 639},   // beyond the range: limited to max
        {800, 639, 800, 639},
        {800, 639, 0, 0},
        {0, 639, 400, 400},     // no range: the raw value
        {0, 639, 700, 639},     // ... limited to max
        {600, 1023, 600, 1023},
        {600, 767, 599, 765},   // 599 * 767 = 459433 needs the 32-bit product
    };
    for (const Case &c : cases) {
        ptrstate().ptrrange = c.range;
        EXPECT_EQ(pcoord(c.max, c.raw), c.want) << c.range << " " << c.max << " " << c.raw;
    }
    ptrstate().ptrrange = 0;
}

TEST(Ptrinit, RangeIsTheSmallerSide)
{
    fakeinit(1000, 600, 1);
    EXPECT_EQ(ptrstate().ptrrange, 600);
    EXPECT_EQ(ptrstate().ptron, 1);
    fakeinit(300, 2000, 1);
    EXPECT_EQ(ptrstate().ptrrange, 300);
    ptrterm();
}

TEST(Ptrinit, MissingDeviceNeverGivesEvents)
{
    fakeinit(1000, 600, 0);
    EXPECT_EQ(ptrinit(fakeptr, nullptr), 0);
    // The layer counts as on even though no device was reported, so ptrterm is still due.
    EXPECT_EQ(ptrstate().ptron, 1);
    EXPECT_EQ(ptrstate().ptrrange, 0);
    // With a button down in the fake, the 0 from the probe comes from the missing device.
    fakebuttons = 1;
    PtrEvent ev;
    EXPECT_EQ(ptrprobe(&ev), 0);
    ptrterm();
    EXPECT_EQ(ptrstate().ptron, 0);
}

TEST(Ptrprobe, ScalesToTheScreenAndSkipsNonEvents)
{
    Screen s{};
    // The largest coordinates are 639 and 349, so raw 400 of 800 gives 400 * 639 / 800 = 319, and
    // raw 800 gives 349.
    s.xdots = 640;
    s.ydots = 350;
    Screen *saved = screen;
    screen = &s;
    fakeinit(800, 800, 1);
    fakex = 400;
    fakey = 800;
    fakebuttons = 2;
    PtrEvent ev{};
    ASSERT_EQ(ptrprobe(&ev), 1);
    EXPECT_EQ(ev.x, 319);
    EXPECT_EQ(ev.y, 349);
    EXPECT_EQ(ev.buttons, 2);
    // Only the buttons change here: -1 marks an answer that is no event.
    fakebuttons = -1;
    EXPECT_EQ(ptrprobe(&ev), 0);
    fakecalls[2] = 0;
    ptrterm();
    EXPECT_EQ(fakecalls[2], 1);
    ptrterm();                  // a second end sends nothing
    EXPECT_EQ(fakecalls[2], 1);
    screen = saved;
}
