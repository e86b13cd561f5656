// windowtest.h -- what the tests of the real window share: one private X server for a suite
// (the window library stays connected to it between tests), the window opened at a size, and
// xdotool sending it keys and clicks. Skips when Xvfb or xdotool is not installed.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>
#include "drivers/console.h"
#include "drivers/present.h"
#include "platform/clock.h"
#include "testkit.h"
#include "xserver.h"

namespace xtest {

struct WindowTest : testing::Test {
    static inline std::unique_ptr<Xserver> xserver;
    testkit::TempDir tmp;

    static void SetUpTestSuite()
    {
        if (!have("Xvfb") || !have("xdotool")) return;
        xserver = std::make_unique<Xserver>();
        if (xserver->start()) setenv("DISPLAY", xserver->display.c_str(), 1);
    }
    static void TearDownTestSuite() { xserver.reset(); }

    // Opens the window at width x height; skips or fails the test when it cannot (check
    // IsSkipped() and HasFatalFailure() after).
    void openwindow(int16_t width, int16_t height)
    {
        if (!xserver) GTEST_SKIP() << "Xvfb or xdotool is not installed";
        ASSERT_FALSE(xserver->display.empty()) << "Xvfb did not start";
        ASSERT_EQ(facet::drvstart(facet::preswindow, width, height), 1);
        ASSERT_EQ(facet::preskind(), facet::preswindow);
    }

    // Runs xdotool on the window. The window may be found a moment before it can take the
    // focus: tries a few times.
    void xdotool(const std::string &args)
    {
        std::string log = tmp.file("xdotool.txt");
        std::string cmd = "xdotool search --sync --onlyvisible --name '^facet$' windowfocus --sync " + args +
                          " > " + log + " 2>&1";
        int rc = -1;
        for (int i = 0; i < 10 && rc != 0; i++) {
            if (i) facet::platsleep(300);
            rc = std::system(cmd.c_str());
        }
        ASSERT_EQ(rc, 0) << cmd << "\n" << testkit::readfile(log);
    }
};

}
