// smoke_test.cpp -- the program starts headless, opens the File menu and quits through it.
#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include "shellrun.h"
#include "testkit.h"
#include "../drivers/xserver.h"

TEST(Program, FileMenuQuitEndsWithCodeZero)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runfacet(dir, "", "click 20 8\nscreen " + dir + "file.png\nclick 20 136\nkey Esc\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("used up"), std::string::npos) << "quit did not happen through the menu: " << r.err;
    EXPECT_FALSE(testkit::readfile(dir + "file.png").empty());
    EXPECT_TRUE(leftovers(dir).empty()) << "a work file is left behind: " << leftovers(dir)[0];
}

TEST(Program, InputUsedUpQuits)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runfacet(dir, "", "move 100 100\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("used up"), std::string::npos) << r.err;
}

// ---- the real window under a private X server, driven with xdotool

// Waits up to ms milliseconds for the child to end; its exit code, or -1 (then it is killed).
static int waitexit(pid_t pid, int ms)
{
    for (int t = 0; t < ms; t += 20) {
        int st;
        if (waitpid(pid, &st, WNOHANG) == pid)
            return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

TEST(Program, WindowFileMenuQuitUnderXvfb)
{
    if (!xtest::have("Xvfb") || !xtest::have("xdotool"))
        GTEST_SKIP() << "Xvfb or xdotool is not installed";
    xtest::Xserver x;
    ASSERT_TRUE(x.start());
    std::string dir = testkit::testdir() + "/";
    pid_t prog = fork();
    if (prog == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        unsetenv("FACET_HEADLESS");
        unsetenv("FACET_INPUT");
        setenv("DISPLAY", x.display.c_str(), 1);
        setenv("FACET_PAGE", dir.c_str(), 1);
        setenv("FACET_SCENE", dir.c_str(), 1);
        std::string err = dir + "err.txt";
        if (!std::freopen(err.c_str(), "w", stderr))
            _exit(126);
        execl(FACET_BIN, FACET_BIN, (char *)nullptr);
        _exit(127);
    }
    ASSERT_GT(prog, 0);
    // xdotool with the window as %1; the window may take a moment to appear and take input.
    auto xdo = [&](const std::string &args) {
        std::string cmd = "DISPLAY=" + x.display +
                          " timeout 10 xdotool search --sync --onlyvisible --name '^facet$' " + args + " > /dev/null 2>&1";
        int rc = -1;
        for (int i = 0; i < 5 && rc != 0; i++) {
            if (i)
                usleep(200000);
            rc = std::system(cmd.c_str());
        }
        return rc;
    };
    std::string png = dir + "window-file-menu.png";
    EXPECT_EQ(xdo("mousemove --window %1 20 8 click --window %1 1"), 0);
    // The window's own pixels, integer-scaled: the open File menu puts text on the Quit row,
    // which is blank while no menu is open. Grabbed until the menu shows (or 3 s have passed).
    std::string grab = "export DISPLAY=" + x.display + "; import -window \"$(xdotool search --onlyvisible --name '^facet$' | head -n 1)\" " +
                       png + " > /dev/null 2>&1";
    bool canimport = xtest::have("import");
    int menulit = -1;
    for (int i = 0; canimport && i < 15 && menulit <= 10; i++) {
        usleep(200000);
        if (std::system(grab.c_str()) != 0)
            continue;
        Shot s = loadshot(png);
        int k = s.w / 1024;
        menulit = k >= 1 ? litcount(s, 8 * k, 8 * 16 * k, 40 * k, 9 * 16 * k) : -1;
    }
    EXPECT_EQ(xdo("mousemove --window %1 20 136 click --window %1 1"), 0);
    int code = waitexit(prog, 10000);
    EXPECT_EQ(code, 0) << testkit::readfile(dir + "err.txt");
    EXPECT_EQ(testkit::readfile(dir + "err.txt").find("used up"), std::string::npos);
    if (canimport) {
        EXPECT_GT(menulit, 10) << "no open menu in " << png;
        std::printf("window screenshot: %s\n", png.c_str());
    }
}
