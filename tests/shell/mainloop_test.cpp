// mainloop_test.cpp -- the main loop's pending commands, and the fatal stop on exhausted memory.
#include <gtest/gtest.h>
#include "shell/mainloop.h"
#include "shell/globals.h"
#include "shell/shell_int.h"
#include "base/switcher.h"
#include "drivers/console.h"
#include "shellrun.h"
#include "testkit.h"

using namespace facet;

static int ran = 0;
static void second() { ran = ran * 10 + 2; quitflag = 1; }
static void first() { ran = ran * 10 + 1; nextcmd = second; }

TEST(MainLoop, CommandPostingACommandRunsBothInTurn)
{
    quitflag = 0;
    ran = 0;
    nextcmd = first;
    mainloop();     // no event wait happens: the second command ends the loop
    EXPECT_EQ(ran, 12);
    EXPECT_EQ(nextcmd, nullptr);
}

TEST(MainLoop, OutOfMemoryStopsWith255AndRemovesTheSceneFile)
{
    // Memory runs out in the middle of the run: the stop closes the display, removes the
    // scene work file and ends with code 255.
    std::string dir = testkit::testdir() + "/";
    auto run = [&] {
        ASSERT_EQ(drvstart_headless(1024, 768), 1);
        mainstarted();
        std::snprintf(scenepath, sizeof scenepath, "%sfacet.scn", dir.c_str());
        testkit::writefile(scenepath, "scene");
        memsetbudget(memstate.memused + 1000);
        for (;;)
            alloc(600);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(255), "out of memory");
    EXPECT_TRUE(testkit::readfile(dir + "facet.scn").empty()) << "the scene work file is left behind";
}
