// winmenu_test.cpp -- the menus driven from the keyboard in the real window, under a private X
// server (Xvfb) with keys sent by xdotool: F9 and the arrows open and move, Enter picks.
// Skipped when Xvfb or xdotool is not installed.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "../drivers/windowtest.h"
#include "drivers/console.h"
#include "drivers/keyboard.h"
#include "drivers/pngout.h"
#include "drivers/present.h"
#include "platform/clock.h"
#include "shell/command.h"
#include "shell/event.h"
#include "shell/globals.h"
#include "shell/menu.h"
#include "shell/shell_int.h"
#include "testkit.h"

using namespace facet;

namespace {

struct WinMenu : xtest::WindowTest {
    void SetUp() override
    {
        openwindow(1024, 768);
        if (IsSkipped() || HasFatalFailure()) return;
        menuinit();
        mbardraw();
    }
    void TearDown() override
    {
        menuup();
        nextcmd = nullptr;
        if (preskind()) drvstop();
    }
    // Hands n keys to the menus as the event wait does; 1 when all arrived and were theirs.
    int feed(int n)
    {
        int taken = 0;
        int64_t t0 = platmillis();
        while (taken < n && platmillis() - t0 < 5000) {
            int16_t k;
            if (keyprobe(&k) && mkey(&menubar, k)) taken++;
        }
        return taken == n;
    }
};

// Mean of the red channel over a text row's cells c0..c1-1 in the grabbed window (1:1).
double rowlight(const std::vector<uint8_t> &rgb, int w, int row, int c0, int c1)
{
    double sum = 0;
    int n = 0;
    for (int y = row * 16; y < row * 16 + 16; y++)
        for (int x = c0 * 8; x < c1 * 8; x++, n++)
            sum += rgb[(std::size_t(y) * w + x) * 3];
    return n ? sum / n : 0;
}

}

TEST_F(WinMenu, F9ArrowsAndEnterInTheWindow)
{
    // F9 opens File; Right goes to View with Shot lit; Down lights Orbit camera (row 3). The
    // grab shows the View menu open with that row lit and F6 at its right end.
    xdotool("key F9 Right Down");
    ASSERT_TRUE(feed(3));
    ASSERT_TRUE(menuopen());
    for (int i = 0; i < 5; i++) {
        int16_t k;
        keyprobe(&k);
    }
    std::string path = tmp.file("viewmenu.png");
    ASSERT_EQ(presgrab(path.c_str()), 1);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_EQ(pngread(path.c_str(), w, h, rgb), 1);
    ASSERT_EQ(w, 1024);
    EXPECT_GT(rowlight(rgb, w, 3, 8, 20), 128) << "Orbit camera is not lit";
    EXPECT_LT(rowlight(rgb, w, 2, 8, 20), 128) << "Shot is still lit";
    EXPECT_GT(rowlight(rgb, w, 3, 8, 24), rowlight(rgb, w, 3, 8, 20) * 0.9) << "the lit row stops short";
    // Left to File, Up round to Quit, Enter picks it: the wait ends with the quit command.
    xdotool("key Left Up Return");
    Event ev = {};
    ev.mask = 0x5A;
    EXPECT_EQ(event(&ev), 4);
    EXPECT_NE(nextcmd, nullptr) << "Quit was not picked";
    EXPECT_FALSE(menuopen());
}

TEST_F(WinMenu, AltLetterOpensAndEscCloses)
{
    xdotool("key alt+r");
    ASSERT_TRUE(feed(1));
    ASSERT_TRUE(menuopen());
    xdotool("key Escape");
    ASSERT_TRUE(feed(1));
    EXPECT_FALSE(menuopen());
}
