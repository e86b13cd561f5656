// The window presenter under a private X server (Xvfb): the drawing shows in the window as on
// the headless screen, and keys and clicks sent with xdotool arrive coded as the program expects.
// Skipped when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>
#include "drivers/console.h"
#include "drivers/fb.h"
#include "drivers/pngout.h"
#include "drivers/present.h"
#include "testkit.h"
#include "windowtest.h"
#include "platform/clock.h"
#include "drivers/display.h"
#include "drivers/keyboard.h"
#include "drivers/pointer.h"

using namespace facet;

namespace {

struct Window : xtest::WindowTest {
    void SetUp() override { openwindow(640, 480); }
    void TearDown() override
    {
        if (preskind()) drvstop();
    }
    // A grab of the window: its size and red channel.
    struct Grab {
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        int at(int x, int y) const { return rgb[(std::size_t(y) * w + x) * 3]; }
    };
    // Grabs the window for up to 5 s until it is `width` wide and shows something at (x, y),
    // letting the presenter take a new size between grabs.
    Grab grabwhen(int width, int x, int y)
    {
        std::string path = tmp.file("grab.png");
        Grab g;
        int64_t t0 = platmillis();
        while (platmillis() - t0 < 5000) {
            int16_t k;
            keyprobe(&k);
            EXPECT_EQ(presgrab(path.c_str()), 1);
            EXPECT_EQ(pngread(path.c_str(), g.w, g.h, g.rgb), 1);
            if (g.w == width && g.at(x, y) != 0) break;
        }
        return g;
    }
    // Polls the pointer for up to 5 s until a button is down; the last event seen, and in
    // presses the number of events with a button down (0 or 1).
    PtrEvent firstpress(int &presses)
    {
        PtrEvent last{};
        presses = 0;
        int64_t t0 = platmillis();
        while (presses == 0 && platmillis() - t0 < 5000) {
            PtrEvent ev;
            if (ptrprobe(&ev)) {
                last = ev;
                presses += ev.buttons != 0;
            }
        }
        return last;
    }
    // A click at wx, wy of the window arrives once, near sx, sy of the screen.
    void clicklands(int wx, int wy, int sx, int sy)
    {
        xdotool("mousemove --window %1 " + std::to_string(wx) + " " + std::to_string(wy) + " click 1");
        int presses = 0;
        PtrEvent last = firstpress(presses);
        EXPECT_EQ(presses, 1);
        EXPECT_NEAR(last.x, sx, 2);
        EXPECT_NEAR(last.y, sy, 2);
    }
    // Polls like the event wait for up to 5 s until n keys arrived.
    std::vector<int16_t> keys(std::size_t n)
    {
        std::vector<int16_t> got;
        int64_t t0 = platmillis();
        while (got.size() < n && platmillis() - t0 < 5000) {
            int16_t k;
            if (keyprobe(&k)) got.push_back(k);
        }
        return got;
    }
};

CursorShape block()
{
    CursorShape s{};
    for (int r = 0; r < 8; r++) s.cursormask[r] = 0xFF00;
    for (int r = 8; r < 16; r++) s.screenmask[r] = 0xFFFF;
    for (int r = 0; r < 8; r++) s.screenmask[r] = 0x00FF;
    return s;
}

}

TEST_F(Window, ShowsWhatTheHeadlessScreenShows)
{
    disptext(0, 0, 1, 80, " File  View  Render");
    disptext(2, 3, 0, 0, "In the window");
    disptext(2, 4, 2, 10, "greyed field of ten");
    dispbox(2, 6, 10, 4, 4);
    dispgbox(300, 200, 100, 60, 6);
    displine(0, 400, 639, 400, 7, 0xF0F0);
    CursorShape c = block();
    dispcurs(500, 100, &c);
    for (int i = 0; i < 5; i++) {
        int16_t k;
        keyprobe(&k);               // let the presenter show it
    }
    std::string path = tmp.file("window.png");
    ASSERT_EQ(presgrab(path.c_str()), 1);
    int w, h;
    std::vector<uint8_t> rgb;
    ASSERT_EQ(pngread(path.c_str(), w, h, rgb), 1);
    ASSERT_EQ(w % 640, 0);
    int scale = w / 640;
    ASSERT_EQ(h, 480 * scale);
    std::vector<uint32_t> shown;
    fbcompose(shown);
    int wrong = 0;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            std::size_t i = std::size_t(y) * w + x;
            uint32_t px = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
            if (px != shown[std::size_t(y / scale) * 640 + x / scale]) wrong++;
        }
    EXPECT_EQ(wrong, 0) << "window pixels differ from the screen (scale " << scale << ")";
    EXPECT_EQ(shown[230 * 640 + 350], 0xFF00FFu);
}

TEST_F(Window, KeysArriveInTheProgramsCoding)
{
    xdotool("key F1 alt+F10 shift+F1 Up Left Return Escape BackSpace a B ctrl+c alt+x alt+m F2");
    EXPECT_EQ(keys(13), (std::vector<int16_t>{501, 520, 0xD4, 0xC8, 0xCB, 13, 27, 8, 'a', 'B', 3, 0xAD, 502}));
}

TEST_F(Window, ClicksArriveInScreenPixels)
{
    xdotool("getwindowgeometry");   // waits until the window is there
    xdotool("mousemove --window %1 200 100 click 1 click 3");
    std::vector<PtrEvent> got;
    int64_t t0 = platmillis();
    int releases = 0;
    while (releases < 2 && platmillis() - t0 < 5000) {
        PtrEvent ev;
        if (ptrprobe(&ev)) {
            got.push_back(ev);
            if (got.size() > 1 && ev.buttons == 0 && got[got.size() - 2].buttons != 0) releases++;
        }
    }
    std::vector<int16_t> buttons;
    for (const PtrEvent &ev : got)
        if (buttons.empty() || buttons.back() != ev.buttons) buttons.push_back(ev.buttons);
    std::string seen;
    for (const PtrEvent &ev : got)
        seen += std::to_string(ev.x) + "," + std::to_string(ev.y) + ":" + std::to_string(ev.buttons) + " ";
    EXPECT_EQ(buttons, (std::vector<int16_t>{0, 1, 0, 2, 0})) << "events: " << seen;
    ASSERT_FALSE(got.empty());
    // The window is scaled by a whole number: 200, 100 in it is 200 / s, 100 / s on the screen.
    int s = 1280 / 640 < 1024 / 480 ? 1280 / 640 : 1024 / 480;
    EXPECT_EQ(got.back().x, 200 / s);
    EXPECT_EQ(got.back().y, 100 / s);
}

TEST_F(Window, ASmallerWindowShowsTheScreenShrunkButNoSmallerThanReadable)
{
    // Whole-number scaling cannot fit the screen into a window smaller than it: the window
    // shows it shrunk instead of nothing, and the pointer still lands where it points. Asked
    // for less than three quarters of the screen, where the text stops being readable, the
    // window keeps that size.
    dispgbox(0, 0, 640, 480, 7);
    xdotool("windowsize --sync %1 320 240");
    Grab g = grabwhen(480, 240, 180);
    ASSERT_EQ(g.w, 480);
    ASSERT_EQ(g.h, 360);
    EXPECT_EQ(g.at(240, 180), 255) << "the window shows nothing";
    clicklands(240, 180, 320, 240);
}

TEST_F(Window, AWiderWindowKeepsThePicturesAspect)
{
    // A window wider than the screen's aspect shows it at full height, centred, with black
    // bars at the sides; a click in the picture lands where it points.
    dispgbox(0, 0, 640, 480, 7);
    xdotool("windowsize --sync %1 1000 480");
    Grab g = grabwhen(1000, 500, 240);
    ASSERT_EQ(g.w, 1000);
    ASSERT_EQ(g.h, 480);
    EXPECT_EQ(g.at(500, 240), 255);
    EXPECT_EQ(g.at(180 + 2, 240), 255) << "the picture does not fill the height";
    EXPECT_EQ(g.at(180 - 3, 240), 0) << "no bar on the left";
    EXPECT_EQ(g.at(820 + 2, 240), 0) << "no bar on the right";
    clicklands(500, 120, 320, 120);
}

TEST_F(Window, ALargerWindowShowsTheScreenScaledWithCrispPixels)
{
    // A window one and a half times the screen is filled by it (the aspect is the same), not
    // shown at the whole scale below with bars; an edge between pixels blends over at most one
    // pixel of the window, so text stays sharp; a click lands where it points.
    dispgbox(0, 0, 320, 480, 7);    // the left half white
    xdotool("windowsize --sync %1 960 720");
    Grab g = grabwhen(960, 470, 710);
    ASSERT_EQ(g.w, 960);
    ASSERT_EQ(g.h, 720);
    EXPECT_EQ(g.at(470, 710), 255) << "the picture does not fill the window";
    EXPECT_EQ(g.at(5, 5), 255) << "the picture does not start at the window's corner";
    EXPECT_EQ(g.at(490, 710), 0);
    int blended = 0;
    for (int x = 0; x < g.w; x++) blended += g.at(x, 360) != 0 && g.at(x, 360) != 255;
    EXPECT_LE(blended, 1) << "the edge is smeared";
    clicklands(720, 360, 480, 240);
}
