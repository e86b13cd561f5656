// smoke_test.cpp -- the program starts headless, opens the File menu and quits through it.
#include <gtest/gtest.h>
#include "shellrun.h"

TEST(Program, FileMenuQuitEndsWithCodeZero)
{
    std::string dir = freshdir();
    ProgRun r = runfacet(dir, "", "click 20 8\nscreen " + dir + "file.png\nclick 20 136\nkey Esc\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("used up"), std::string::npos) << "quit did not happen through the menu: " << r.err;
    EXPECT_FALSE(slurp(dir + "file.png").empty());
    EXPECT_TRUE(slurp(dir + "facet.scn").empty()) << "the scene work file is left behind";
}

TEST(Program, InputUsedUpQuits)
{
    std::string dir = freshdir();
    ProgRun r = runfacet(dir, "", "move 100 100\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("used up"), std::string::npos) << r.err;
}
