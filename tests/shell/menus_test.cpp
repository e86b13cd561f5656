// menus_test.cpp -- the command menus driven through the running program: picks that quit,
// picks on greyed items and separators that do nothing, key bindings.
#include <gtest/gtest.h>
#include "shellrun.h"

// Pixel centre of a text cell (8 x 16 cells).
static std::string cell(int col, int row)
{
    return std::to_string(col * 8 + 4) + " " + std::to_string(row * 16 + 8);
}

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
        {"greyed item", "click " + cell(2, 0) + "\nclick " + cell(2, 5) + "\n", false},
        {"pick outside closes", "click " + cell(2, 0) + "\nclick " + cell(60, 30) + "\nclick " + cell(2, 8) + "\n", false},
        {"open title again", "click " + cell(2, 0) + "\nclick " + cell(2, 0) + "\nclick " + cell(2, 8) + "\n", true},
        {"switch menus", "click " + cell(2, 0) + "\nclick " + cell(9, 0) + "\nclick " + cell(2, 8) + "\n", false},
        {"button 2 closes", "click " + cell(2, 0) + "\nclick " + cell(2, 8) + " 2\n", false},
        {"typed text dropped", "text q\nkey Enter\n", false},
    };
    std::string dir = freshdir();
    for (const PickCase &c : cases) {
        ProgRun r = runfacet(dir, "", c.input);
        EXPECT_EQ(r.code, 0) << c.what << "\n" << r.err;
        bool usedup = r.err.find("used up") != std::string::npos;
        EXPECT_EQ(!usedup, c.quits) << c.what << "\n" << r.err;
    }
}

TEST(Menus, ScreensOfEachMenu)
{
    std::string dir = freshdir();
    std::string in;
    const int titles[] = {2, 9, 16};
    const char *names[] = {"file", "view", "render"};
    for (int i = 0; i < 3; i++)
        in += "click " + cell(titles[i], 0) + "\nmove " + cell(titles[i], 3) + "\nscreen " + dir + names[i] + ".png\n";
    ProgRun r = runfacet(dir, "", in + "key F10\n");
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char *n : names)
        EXPECT_FALSE(slurp(dir + n + ".png").empty()) << n;
}

TEST(Menus, RenderTogglesReopenTheMenu)
{
    // The render-to-file toggle returns 5: the menu opens again at once, so a pick on Quit's
    // place in the File menu is not reached; the next click on the open Render menu's title
    // leaves it open.
    std::string dir = freshdir();
    std::string in = "click " + cell(16, 0) + "\nclick " + cell(16, 11) + "\nscreen " + dir + "toggled.png\n";
    ProgRun r = runfacet(dir, "", in);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(slurp(dir + "toggled.png").empty());
}
