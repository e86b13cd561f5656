// frontends_test.cpp -- the three front ends build one job: the command line's options, a
// script's lines and the Render menu's commands give the same job record for the same shot and
// settings, and the same picture from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/flags.h"
#include "drivers/rhard.h"
#include "outputs/picjob.h"
#include "pipeline/project.h"
#include "render/render.h"
#include "scene/drwload.h"
#include "scene/shot.h"
#include "script/script.h"
#include "script/scriptrend.h"
#include "shell/cmdrender.h"
#include "shell/command.h"
#include "shell/rendmenu.h"
#include "testkit.h"

using namespace facet;

namespace {

std::vector<PicJob> seen;
void watch(const PicJob &j) { seen.push_back(j); }

// The options as the command line gives them (after the program's name).
void options(std::vector<std::string> args)
{
    cmdoptsreset();
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    for (int i = 0; i < int(argv.size()); i++) ASSERT_EQ(cmdlong(int(argv.size()), argv.data(), &i), 1) << argv[i];
}

struct Case {
    const char *what;
    std::vector<std::string> args;         // the command line's options
    const char *shot;
    std::vector<std::string> lines;        // the script's lines before its picture command
    const char *command;                   // the script's picture command
    std::vector<int16_t> menu;             // the menu's items after the shot is taken, in order
};

}

TEST(FrontEnds, CommandLineScriptAndMenuBuildTheSameJob)
{
    const std::string dir = testkit::testdir() + "/";
    std::snprintf(scenepath, sizeof scenepath, "%s", (dir + "town.scn").c_str());
    const std::string town = std::string(FACET_SOURCE_DIR) + "/samples/town.drw";
    ASSERT_EQ(drwload(town.c_str(), scenepath), 1);
    ASSERT_NE(testkit::startheadless(0, 0), 0);
    RhardConfig size{200, 150, 0};
    rendsetup(&size);
    picjobwatchset(watch);

    const Case cases[] = {
        {"a full picture of a shot", {"--render", "--size", "200x150"}, "DUSK", {"hardcopy on"}, "full", {MI_HARD, MI_FULL}},
        {"a quick one", {"--render", "--quick", "--size", "200x150"}, "DAY", {"hardcopy on"}, "quick",
         {MI_HARD, MI_QUICK}},
        {"its edges as lines", {"--render", "--lines", "--size", "200x150"}, "STREET",
         {"hardcopy on", "lines on"}, "full", {MI_HARD, MI_LINES, MI_FULL}},
        {"the hidden ones dashed", {"--render", "--lines=hidden", "--quick", "--size", "200x150"}, "DAY",
         {"hardcopy on", "lines hidden"}, "quick", {MI_HARD, MI_LINES, MI_LINES, MI_QUICK}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = dir + c.shot;
        // The command line
        options(c.args);
        PicJob cmd;
        ASSERT_TRUE(cmdjob({c.shot, 0, 0, name + "-cmd.png"}, cmd));
        ASSERT_EQ(picmake(cmd), 1);
        // A script: the same lines the menu's toggles stand for
        rendsdisp();
        rhardlines = RHARD_FILLED;
        seen.clear();
        for (const std::string &l : c.lines) ASSERT_EQ(scriptline(l.c_str()), 1) << l;
        ASSERT_EQ(scriptline((std::string("shot ") + c.shot).c_str()), 1);
        ASSERT_EQ(scriptline((std::string(c.command) + " " + name + "-script.png").c_str()), 1);
        ASSERT_EQ(seen.size(), 1u);
        PicJob script = seen[0];
        // The menu: its picture is named by the user as it is made, so its job names none
        rendsdisp();
        rhardlines = RHARD_FILLED;
        seen.clear();
        for (int16_t item : c.menu) rendmenu(item);
        ASSERT_EQ(seen.size(), 1u);
        PicJob menu = seen[0];
        EXPECT_EQ(menu.out, "");
        menu.out = name + "-menu.png";

        EXPECT_EQ(cmd.device, PICDEV_HARD);
        EXPECT_EQ(cmd.xres, 200);
        EXPECT_EQ(cmd.grid, rhardgridfor(200, 150)) << "the device's subpixel grid";
        EXPECT_EQ(cmd.lit, 1);
        PicJob s = script, m = menu;
        s.out = m.out = cmd.out;
        EXPECT_TRUE(s == cmd) << "the script's job differs from the command line's";
        EXPECT_TRUE(m == cmd) << "the menu's job differs from the command line's";
        ASSERT_EQ(picmake(menu), 1);
        std::vector<uint8_t> a = testkit::readbytes(name + "-cmd.png");
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == testkit::readbytes(name + "-script.png")) << "the script's picture differs";
        EXPECT_TRUE(a == testkit::readbytes(name + "-menu.png")) << "the menu's picture differs";
    }
    // A turntable frame and a wire frame: the command line's and the script words' jobs agree
    options({"--render", "--quick", "--size", "200x150", "--turntable", "3"});
    PicJob cmd;
    ASSERT_TRUE(cmdjob({"STREET", 2, 3, dir + "t-002"}, cmd));
    seen.clear();
    ASSERT_EQ(scriptline("hardcopy on"), 1);
    ASSERT_EQ(scriptline("lines off"), 1);
    ASSERT_EQ(scriptline("shot street"), 1);
    ASSERT_EQ(scriptline(("turntable 3 quick " + dir + "t").c_str()), 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[1] == cmd) << "the turntable's second frame differs";
    EXPECT_FALSE(seen[0].view == seen[1].view) << "the turntable did not turn";
    options({"--render", "--wire", "--size", "4000x3000"});
    ASSERT_TRUE(cmdjob({"DAY", 0, 0, dir + "w.svg"}, cmd));
    EXPECT_EQ(cmd.mode, mode_wire);
    EXPECT_EQ(cmd.device, PICDEV_HARD);
    EXPECT_EQ(cmd.grid, 8) << "the wire frame's grid is the faces' grid at this size";
    EXPECT_EQ(cmd.format, PICFMT_SVG);

    picjobwatchset(nullptr);
    cmdoptsreset();
    rhardlines = RHARD_FILLED;
    setpurge();
}
