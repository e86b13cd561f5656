// event_test.cpp -- the event wait in this process, fed by scripted input: which keys come back
// under which mask, F1, points, raw pointer events, and the quit flag.
#include <gtest/gtest.h>
#include "drivers/console.h"
#include "drivers/present.h"
#include "platform/input.h"
#include "shell/command.h"
#include "shell/event.h"
#include "shell/globals.h"
#include "shell/menu.h"
#include "shell/rendmenu.h"
#include "shell/shell_int.h"
#include "shellrun.h"
#include "testkit.h"
#include <cstdlib>

using namespace facet;

// Starts the headless screen with the menus, reading the given input script.
static void startwith(const std::string &input)
{
    ASSERT_EQ(testkit::startheadless(1024, 768, input), 1);
    menuinit();
    mbardraw();
}

struct EvCase {
    const char *what;
    const char *input;
    int16_t mask;
    int16_t type;
    int16_t key;
};

TEST(Event, TableOfMasks)
{
    const EvCase cases[] = {
        {"printable dropped, Esc returned", "text qz\nkey Esc\n", 0x5A, 1, 27},
        {"Ctrl-C returned", "key Ctrl-C\n", 0x5A, 1, 3},
        {"Enter returned", "key Enter\n", 0x5A, 1, 13},
        {"every key with bit 0x01", "text q\n", 0x01, 1, 'q'},
        {"F1 with key commands ends the wait", "key F1\n", 0x5A, 4, 0},
        {"F1 without key commands is dropped", "key F1\nkey Esc\n", 0x01, 1, 27},
        {"pick on nothing gives a point", "click 500 400\n", 0x02, 2, 0},
        {"raw pointer event with mask 0", "move 30 40\n", 0, 5, 0},
    };
    for (const EvCase &c : cases) {
        SCOPED_TRACE(c.what);
        startwith(c.input);
        Event ev = {};
        ev.mask = c.mask;
        ev.type = 99;
        event(&ev);
        EXPECT_EQ(ev.type, c.type);
        if (c.type == 1) {
            EXPECT_EQ(ev.key, c.key);
        }
        EXPECT_EQ(quitflag, 0) << "the input ran out before the event came";
        EXPECT_FALSE(menuopen()) << "a menu was left open";
        drvstop();
    }
}

TEST(Event, PointAndRawPositions)
{
    startwith("click 500 400\n");
    Event ev = {};
    ev.mask = 0x02;
    event(&ev);
    EXPECT_EQ(ev.x, 500);
    EXPECT_EQ(ev.y, 400);
    drvstop();
}

TEST(Event, QuitFlagReturnsAtOnce)
{
    startwith("text abc\n");
    quitflag = 1;
    Event ev = {};
    ev.mask = 0x5A;
    ev.type = 77;
    event(&ev);
    EXPECT_EQ(ev.type, 77);
    drvstop();
}

TEST(Event, MenuPickOpensAndQuitPostsTheCommand)
{
    // Click on the File title, then on Quit: the wait ends with type 4 and quitcmd is pending.
    startwith("click 20 8\nclick 20 136\n");
    Event ev = {};
    ev.mask = 0x5A;
    event(&ev);
    EXPECT_EQ(ev.type, 4);
    EXPECT_NE(nextcmd, nullptr);
    EXPECT_FALSE(menuopen());
    drvstop();
}

TEST(Event, GreyedItemPickDoesNothing)
{
    // Quit greyed: its pick posts no command and leaves the menu open, so the first Esc after
    // it closes the menu and the second comes back as a key.
    startwith("click 20 8\nclick 20 136\nkey Esc\nkey Esc\n");
    menable(&shellmenus().filem, MI_QUIT, 0);
    Event ev = {};
    ev.mask = 0x5A;
    event(&ev);
    EXPECT_EQ(nextcmd, nullptr);
    EXPECT_EQ(quitflag, 0) << "the input ran out: the Esc was not read";
    EXPECT_EQ(ev.type, 1);
    EXPECT_EQ(ev.key, 27);
    drvstop();
}

// A greyed item's key does what its pick does: nothing. The Esc after it is still read by this
// wait and comes back as a key; the same key on an item offered runs the command.
TEST(Event, GreyedItemKeyDoesNothing)
{
    struct Case { const char *what, *input; Menu *menu; int16_t code; int16_t greyed; } cases[] = {
        {"F10 on Quit greyed", "key F10\nkey Esc\n", &shellmenus().filem, MI_QUIT, 1},
        {"F7 on Plan view greyed", "key F7\nkey Esc\n", &shellmenus().rendm_menu, MI_PLAN, 1},
        {"F10 on Quit offered", "key F10\nkey Esc\n", &shellmenus().filem, MI_QUIT, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        startwith(c.input);
        rendmstate.rendlock = c.greyed;   // keeps plan view greyed when the Render menu brings itself up to date
        if (c.greyed) menable(c.menu, c.code, 0);
        Event ev = {};
        ev.mask = 0x5A;
        event(&ev);
        EXPECT_EQ(nextcmd == nullptr, c.greyed != 0);
        EXPECT_EQ(ev.type, c.greyed ? 1 : 4);
        EXPECT_EQ(quitflag, 0) << "the input ran out";
        nextcmd = nullptr;
        rendmstate.rendlock = 0;
        drvstop();
    }
}

// Greyed items are passed over from the keyboard: with all but Quit greyed, F9 lights Quit and
// Enter picks it; Down stays on it.
TEST(Event, KeyboardSkipsGreyedItems)
{
    startwith("key F9\nkey Down\nkey Down\nkey Enter\n");
    for (int16_t code : {MI_OPEN, MI_SCRIPT, MI_INFO, MI_MANDEL})
        menable(&shellmenus().filem, code, 0);
    Event ev = {};
    ev.mask = 0x5A;
    event(&ev);
    EXPECT_EQ(ev.type, 4);
    EXPECT_NE(nextcmd, nullptr) << "Quit was not picked";
    EXPECT_EQ(quitflag, 0) << "the input ran out";
    EXPECT_FALSE(menuopen()) << "the menu stayed open";
    nextcmd = nullptr;
    drvstop();
}

TEST(Event, PressSlidingOntoTheMenuPicksOnce)
{
    // A press on the File title whose pointer slides down onto the menu before the release
    // opens the menu once: the slide is no second pick (which would close it on its title
    // line); the Quit below is then picked.
    startwith("wait 200\nclick 20 136\n");
    inputptr(20, 8, 0);
    inputptr(20, 8, 1);
    inputptr(21, 16, 1);
    inputptr(22, 24, 1);
    inputptr(22, 24, 0);
    Event ev = {};
    ev.mask = 0x5A;
    event(&ev);
    EXPECT_EQ(ev.type, 4);
    EXPECT_NE(nextcmd, nullptr);
    drvstop();
}

// The status field after each command and after a minute without input: the shot and where
// pictures go, then the clock (held at 10:00 by the scripted input, then moved to 10:01).
TEST(Status, TheFieldFollowsEachCommandAndTheClock)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "box.drw", "face 2  -1 -1 0  1 -1 0  1 1 0  -1 1 0\n"
                                        "camera CAM target 0 0 1 eye 30 -40 20\nshot SIDE CAM\n");
    struct Step { const char *what; std::string input; const char *shows, *clock; } steps[] = {
        {"start", "", "no shot > screen", "10:00"},
        {"F5 and a shot typed", "key F5\ntext dusk\nkey Enter\n", "DUSK > screen", "10:00"},
        {"Record to file", std::string("click ") + cell(16, 0) + "\nclick " + cell(16, 11) + "\nkey Esc\n",
         "DUSK > screen + render file", "10:00"},
        {"Hard copy", std::string("click ") + cell(16, 0) + "\nclick " + cell(16, 10) + "\nkey Esc\n",
         "DUSK > image files", "10:00"},
        {"File > Open of a drawing without the shot", std::string("key Alt-F\nkey Enter\ntext ") + dir + "box\nkey Enter\n",
         "no shot > image files", "10:00"},
        {"a minute without input", "clock 10:01\n", "no shot > image files", "10:01"},
    };
    std::string input = "clock 10:00\n";
    int n = 0;
    for (const Step &s : steps)
        input += s.input + "wait 300\nscreen " + dir + "status" + std::to_string(n++) + ".png\n";
    ProgRun r = runfacet(dir, std::string(FACET_SOURCE_DIR) + "/samples/town", input + "key F10\nkey Enter\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("used up"), std::string::npos) << r.err;
    n = 0;
    for (const Step &s : steps) {
        Shot shot = loadshot(dir + "status" + std::to_string(n++) + ".png");
        ASSERT_FALSE(shot.rgb.empty()) << s.what;
        std::string what = celltext(shot, 0, 128 - 12 - 39, 128 - 13);
        what.erase(0, what.find_first_not_of(' '));
        EXPECT_EQ(what, s.shows) << s.what;
        std::string field = celltext(shot, 0, 128 - 12, 128);      // "  0% 10:00"
        EXPECT_EQ(field.substr(field.find('%') + 2, 5), s.clock) << s.what << ": " << field;
    }
}
