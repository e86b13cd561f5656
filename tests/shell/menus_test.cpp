// menus_test.cpp -- the command menus driven through the running program: picks that quit,
// picks on greyed items and separators that do nothing, key bindings.
#include <gtest/gtest.h>
#include "shellrun.h"
#include "testkit.h"

struct PickCase {
    const char *what;
    std::string input;
    bool quits;         // ends through File > Quit (not because the input ran out)
};

TEST(Menus, PicksAndKeys)
{
    const PickCase cases[] = {
        {"quit item", "click " + cell(2, 0) + "\nclick " + cell(2, 8) + "\n", true},
        {"F10 key", "key F10\n", true},
        {"separator", "click " + cell(2, 0) + "\nclick " + cell(2, 4) + "\n", false},
        {"pick outside closes", "click " + cell(2, 0) + "\nclick " + cell(60, 30) + "\nclick " + cell(2, 8) + "\n", false},
        {"open title again", "click " + cell(2, 0) + "\nclick " + cell(2, 0) + "\nclick " + cell(2, 8) + "\n", true},
        {"switch menus", "click " + cell(2, 0) + "\nclick " + cell(9, 0) + "\nclick " + cell(2, 8) + "\n", false},
        {"button 2 closes", "click " + cell(2, 0) + "\nclick " + cell(2, 8) + " 2\n", false},
        {"typed text dropped", "text q\nkey Enter\n", false},
    };
    std::string dir = testkit::testdir() + "/";
    for (const PickCase &c : cases) {
        ProgRun r = runfacet(dir, "", c.input);
        EXPECT_EQ(r.code, 0) << c.what << "\n" << r.err;
        bool usedup = r.err.find("used up") != std::string::npos;
        EXPECT_EQ(!usedup, c.quits) << c.what << "\n" << r.err;
    }
}

TEST(Menus, ScreensOfEachMenu)
{
    std::string dir = testkit::testdir() + "/";
    std::string in;
    const int titles[] = {2, 9, 16};
    const char *names[] = {"file", "view", "render"};
    for (int i = 0; i < 3; i++)
        in += "click " + cell(titles[i], 0) + "\nmove " + cell(titles[i], 3) + "\nscreen " + dir + names[i] + ".png\n";
    ProgRun r = runfacet(dir, "", in + "key F10\n");
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char *n : names)
        EXPECT_FALSE(testkit::readfile(dir + n + ".png").empty()) << n;
}

TEST(Menus, RenderTogglesReopenTheMenuAndShowTheirMark)
{
    // The render-to-file toggle returns 5: the menu opens again at once with the new text, so
    // the second screen shows the open menu with the toggle's on mark in the item's first cell.
    std::string dir = testkit::testdir() + "/";
    const int markcol = 16, markrow = 11;   // the mark cell of "Record to file", after the blank margin
    std::string away = "move " + cell(60, 30) + "\n";
    std::string in = "click " + cell(16, 0) + "\n" + away + "screen " + dir + "off.png\n" +
                     "click " + cell(16, markrow) + "\n" + away + "screen " + dir + "on.png\n" +
                     "click " + cell(16, markrow) + "\n" + away + "screen " + dir + "offagain.png\nkey Esc\nkey F10\n";
    ProgRun r = runfacet(dir, "", in);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("used up"), std::string::npos) << "the menu did not take the picks: " << r.err;
    auto mark = [&](const char *name) {
        Shot s = loadshot(dir + name);
        EXPECT_FALSE(s.rgb.empty()) << name;
        return litcount(s, markcol * 8, markrow * 16, markcol * 8 + 8, markrow * 16 + 16);
    };
    EXPECT_EQ(mark("off.png"), 0) << "an option that is off shows a blank";
    EXPECT_GT(mark("on.png"), 4) << "an option that is on shows a visible mark";
    EXPECT_EQ(mark("offagain.png"), 0) << "the mark goes when the option is turned off";
}

// A box seen from the side by the shot SIDE, small in the camera's film.
static const char *const boxdrawing =
    "face 2  -1 -1 0  1 -1 0  1 1 0  -1 1 0\n"
    "face 3  -1 -1 0  1 -1 0  1 -1 2  -1 -1 2\n"
    "face 4  1 -1 0  1 1 0  1 1 2  1 -1 2\n"
    "face 5  -1 -1 2  1 -1 2  1 1 2  -1 1 2\n"
    "camera CAM target 0 0 1 eye 30 -40 20\n"
    "shot SIDE CAM\n";

TEST(Menus, OrbitTurnsTheCameraEnterKeepsEscRestores)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "box.drw", boxdrawing);
    auto screen = [&](const char *name) { return "screen " + dir + name + ".png\n"; };
    std::string in = "key F5\ntext SIDE\nkey Enter\nkey F2\n" + screen("shot") +
                     // turn, keep
                     "key F6\n" + screen("start") + "key Left\nkey Left\nkey Up\n" + screen("turned") +
                     "key Enter\nkey F2\n" + screen("kept") +
                     // nearer, then give up
                     "key F6\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\nkey PgUp\n" + screen("nearer") +
                     "key Esc\nkey F2\n" + screen("restored") +
                     // farther, keep
                     "key F6\nkey PgDn\nkey PgDn\nkey PgDn\nkey Enter\nkey F2\n" + screen("farther") +
                     "key F10\nkey y\n";
    ProgRun r = runfacet(dir, "box.drw", in);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("used up"), std::string::npos) << "a key was swallowed on the way: " << r.err;
    const char *names[] = {"shot", "start", "turned", "kept", "nearer", "restored", "farther"};
    Shot s[7];
    for (int i = 0; i < 7; i++) {
        s[i] = loadshot(dir + names[i] + ".png");
        ASSERT_FALSE(s[i].rgb.empty()) << names[i];
    }
    const Shot &shot = s[0], &start = s[1], &turned = s[2], &kept = s[3], &nearer = s[4],
               &restored = s[5], &farther = s[6];
    const int top = 20, bottom = 740;   // the drawing window without the bar and the prompt line
    auto lit = [&](const Shot &x) { return litcount(x, 0, top, x.w, bottom); };
    ASSERT_GT(lit(shot), 100) << "the shot shows no wire frame";
    EXPECT_TRUE(samerows(shot, start, top, bottom)) << "orbit starts from the camera in force";
    EXPECT_FALSE(samerows(shot, turned, top, bottom)) << "the arrows did not turn the camera";
    EXPECT_TRUE(samerows(turned, kept, top, bottom)) << "Enter did not keep the turned camera";
    EXPECT_GT(lit(nearer), lit(kept) * 13 / 10) << "PgUp did not bring the camera nearer";
    EXPECT_TRUE(samerows(kept, restored, top, bottom)) << "Esc did not restore the camera";
    EXPECT_LT(lit(farther), lit(kept)) << "PgDn did not move the camera farther";
}

struct ItemCase {
    const char *what;
    int titlecol, row;      // the menu title's column and the item's row
    const char *close;      // key that closes what the item opened
};

TEST(Menus, EachBuiltItemOpensItsCommand)
{
    // Each item picked shows its form or message in the middle of an otherwise empty screen;
    // the closing key returns to the menu bar, where F10 quits.
    const ItemCase cases[] = {
        {"open a drawing", 2, 2, "Esc"},  {"run a script", 2, 3, "Esc"},  {"about", 2, 5, "Enter"},     {"lights", 9, 5, "Esc"},
        {"shading", 9, 6, "Esc"},          {"expert view", 9, 7, "Esc"},
        {"clipping", 9, 8, "Esc"},         {"stereo", 9, 9, "Esc"},      {"statistics", 9, 11, "Enter"},
        {"replay a render file", 16, 7, "Esc"},
    };
    std::string dir = testkit::testdir() + "/";
    for (const ItemCase &c : cases) {
        std::string in = "click " + cell(c.titlecol, 0) + "\nclick " + cell(c.titlecol, c.row) + "\nscreen " + dir +
                         "item.png\nkey " + c.close + "\nkey F10\n";
        std::remove((dir + "item.png").c_str());
        ProgRun r = runfacet(dir, "", in);
        EXPECT_EQ(r.code, 0) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.find("used up"), std::string::npos) << c.what << ": the closing key did not close it\n" << r.err;
        Shot s = loadshot(dir + "item.png");
        ASSERT_FALSE(s.rgb.empty()) << c.what;
        EXPECT_GT(litcount(s, 300, 200, 724, 568), 300) << c.what << ": nothing shown";
    }
}

TEST(Menus, OpenLoadsTheChosenDrawing)
{
    // File > Open with a typed name: the drawing is loaded on the next turn of the main loop,
    // and its shot can then be taken and drawn.
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "box.drw", boxdrawing);
    std::string in = "click " + cell(2, 0) + "\nclick " + cell(2, 2) + "\ntext box\nkey Enter\n" +
                     "key F5\ntext SIDE\nkey Enter\nkey F2\nscreen " + dir + "opened.png\nkey F10\nkey Enter\n";
    ProgRun r = runfacet(dir, "", in);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("used up"), std::string::npos) << r.err;
    Shot s = loadshot(dir + "opened.png");
    ASSERT_FALSE(s.rgb.empty());
    EXPECT_GT(litcount(s, 0, 20, s.w, 740), 100) << "no wire frame of the opened drawing";
    EXPECT_LT(litcount(s, 8, 0, 40, 16), 200) << "the File title is still lit after its menu closed";
}

struct KeyPathCase {
    const char *what;
    const char *input;
    bool quits;         // ends through File > Quit picked from the keyboard
};

TEST(Menus, KeyboardPaths)
{
    // File: Open, Script, -, About, Mandelbrot, -, Quit. Each path ends on Quit with Enter, or
    // shows that the menu was closed (the Enter then goes to the main loop, the input runs out).
    const KeyPathCase cases[] = {
        {"F9 opens File, Up goes round to Quit", "key F9\nkey Up\nkey Enter\n", true},
        {"Alt-F opens File, Down skips separators", "key Alt-F\nkey Down\nkey Down\nkey Down\nkey Down\nkey Enter\n", true},
        {"Right then Left come back to File", "key F9\nkey Right\nkey Left\nkey Up\nkey Enter\n", true},
        {"Left from View is File", "key Alt-V\nkey Left\nkey Up\nkey Enter\n", true},
        {"Right from Render goes round to File", "key Alt-R\nkey Right\nkey Up\nkey Enter\n", true},
        {"Alt with another title switches menus", "key F9\nkey Alt-R\nkey Alt-F\nkey Up\nkey Enter\n", true},
        {"Esc closes", "key F9\nkey Esc\nkey Up\nkey Enter\n", false},
        {"F9 closes the open menu", "key F9\nkey F9\nkey Up\nkey Enter\n", false},
        {"arrows do nothing with no menu open", "key Up\nkey Enter\n", false},
    };
    std::string dir = testkit::testdir() + "/";
    for (const KeyPathCase &c : cases) {
        ProgRun r = runfacet(dir, "", c.input);
        EXPECT_EQ(r.code, 0) << c.what << "\n" << r.err;
        bool usedup = r.err.find("used up") != std::string::npos;
        EXPECT_EQ(!usedup, c.quits) << c.what << "\n" << r.err;
    }
}

TEST(Menus, ItemsShowTheirKeys)
{
    // The Render menu opened from the keyboard: "Wire frame" (row 3) has F2 at the menu's right
    // end, "Replay file..." (row 6) no key; Down lights the next item.
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runfacet(dir, "", "key Alt-R\nkey Down\nscreen " + dir + "keys.png\nkey Esc\nkey F10\n");
    ASSERT_EQ(r.code, 0) << r.err;
    Shot s = loadshot(dir + "keys.png");
    ASSERT_FALSE(s.rgb.empty());
    auto cells = [&](int c0, int c1, int row) { return litcount(s, c0 * 8, row * 16 + 1, c1 * 8, row * 16 + 15); };
    // The key ends a blank column before the frame: columns 30 and 31 of a menu reaching 32.
    EXPECT_GT(cells(30, 32, 3), 10) << "no key label on Wire frame";
    EXPECT_EQ(cells(30, 32, 7), 0) << "a key label on Replay file";
    EXPECT_EQ(cells(15, 16, 7), 0) << "the item's text touches the frame";
    // Lit item: the inverse bar fills the row, so most of its pixels are lit.
    EXPECT_GT(cells(15, 33, 3), 18 * 14 * 8 / 2) << "Down did not light Wire frame";
    EXPECT_LT(cells(15, 33, 2), 18 * 14 * 8 / 2) << "Plan view still lit";
}

TEST(Menus, QuitKeyAsksWithADrawing)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "box.drw", boxdrawing);
    struct Case { const char *what, *input; bool quits; } cases[] = {
        {"y quits", "key F10\nkey y\n", true},
        {"Enter quits", "key F10\nkey Enter\n", true},
        {"n goes back, then y quits", "key F10\nkey n\nkey F10\nkey Y\n", true},
        {"Esc goes back", "key F10\nkey Esc\n", false},
        {"a click goes back", "key F10\nclick 500 400\n", false},
    };
    for (const auto &c : cases) {
        ProgRun r = runfacet(dir, "box.drw", c.input);
        EXPECT_EQ(r.code, 0) << c.what << "\n" << r.err;
        bool usedup = r.err.find("used up") != std::string::npos;
        EXPECT_EQ(!usedup, c.quits) << c.what << "\n" << r.err;
    }
    ProgRun shown = runfacet(dir, "box.drw", "key F10\nscreen " + dir + "ask.png\nkey y\n");
    Shot s = loadshot(dir + "ask.png");
    ASSERT_FALSE(s.rgb.empty());
    EXPECT_GT(litcount(s, 0, 752, 400, 768), 100) << "no question on the prompt line";
}

// A drawing opened with the picker from the current directory names its output files as the
// command line does: the render file's name field offers "box", not the whole path.
TEST(Menus, AnOpenedDrawingOffersTheNamesTheCommandLineDoes)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "box.drw", "face 2  -1 -1 0  1 -1 0  1 1 0  -1 1 0\n");
    std::string in = "key Alt-F\nkey Enter\ntext " + dir + "box\nkey Enter\nwait 300\n"
                     "click " + cell(16, 0) + "\nclick " + cell(16, 11) + "\nkey Esc\nkey F3\nwait 300\n"
                     "screen " + dir + "asks.png\nkey Esc\n";
    ProgRun r = runfacet(dir, "", in);
    EXPECT_EQ(r.code, 0) << r.err;
    Shot s = loadshot(dir + "asks.png");
    ASSERT_FALSE(s.rgb.empty());
    std::string field;
    for (int row = 1; row + 1 < s.h / 16 && field.empty(); row++)
        if (celltext(s, row, 0, s.w / 8).find("Render file name") != std::string::npos)
            field = celltext(s, row + 1, 0, s.w / 8);
    ASSERT_FALSE(field.empty()) << "no render file question";
    EXPECT_NE(field.find("?box?"), std::string::npos) << field;     // the field's edge, the name, the cursor
    EXPECT_EQ(field.find('/'), std::string::npos) << field;
}
