// Keys through the keyboard layer and the keyboard driver: the program's key codes, Alt-M,
// the abort sequence, the key filter and the two break polls.
#include <gtest/gtest.h>
#include "drivers/keyboard_int.h"
#include "drivers/keydriver_int.h"
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>
#include "drivers/keydriver.h"
#include "drivers/keynames.h"
#include "platform/input.h"
#include "shell/globals.h"
#include "drivers/keyboard.h"
#include "drivers/pointer.h"
#include "shell/shellrun.h"
#include "testkit.h"

using namespace facet;

namespace {

// Keys fed as the machine codes them, read back as the program sees them.
std::vector<int16_t> through(std::vector<int16_t> machine)
{
    inputflush();
    for (int16_t k : machine) inputkey(k);
    std::vector<int16_t> got;
    int16_t key;
    for (std::size_t i = 0; i < machine.size(); i++)
        if (keyprobe(&key)) got.push_back(key);
    return got;
}

struct Keys : testing::Test {
    void SetUp() override
    {
        inputflush();
        keyinit(keyibm);
        ibmkeys().abortpos = 0;
        ibmkeys().altmflag = 0;
        clrbreak();
    }
    void TearDown() override
    {
        keystate().keyfilter = nullptr;
        keyterm();
    }
};

int16_t filterx(int16_t key) { return key == 'x'; }

}

TEST_F(Keys, Codes)
{
    struct Case {
        const char *name;
        int16_t machine, program;
    } cases[] = {
        {"F1", 0xBB, 501},     {"F10", 0xC4, 510},   {"Alt-F1", 0xE8, 511}, {"Alt-F10", 0xF1, 520},
        {"Shift-F1", 0xD4, 0xD4}, {"Ctrl-F1", 0xDE, 0xDE}, {"Up", 0xC8, 0xC8}, {"Down", 0xD0, 0xD0},
        {"Left", 0xCB, 0xCB},  {"Right", 0xCD, 0xCD}, {"Enter", 13, 13},     {"Esc", 27, 27},
        {"Backspace", 8, 8},   {"Ctrl-C", 3, 3},      {"a", 'a', 'a'},       {"Alt-X", 0xAD, 0xAD},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(keyname(c.name), c.machine) << c.name;
        EXPECT_EQ(through({c.machine}), std::vector<int16_t>{c.program}) << c.name;
    }
}

TEST_F(Keys, AltMNeverArrives)
{
    EXPECT_EQ(through({'a', 0xB2, 'b'}), (std::vector<int16_t>{'a', 'b'}));
    EXPECT_EQ(ibmkeys().altmflag, 1);
}

TEST_F(Keys, BrokenAbortSequenceStartsAgain)
{
    // Its first keys are swallowed; any other key resets the match and arrives.
    EXPECT_EQ(through({0xA5, 0x97, 'q', 0xA6}), (std::vector<int16_t>{'q', 0xA6}));
    EXPECT_EQ(through({0xA5, 0xBB}), (std::vector<int16_t>{501}));
    EXPECT_EQ(ibmkeys().abortpos, 0);
}

TEST_F(Keys, AbortSequenceStops)
{
    EXPECT_EXIT(through({'z', 0xA5, 0x97, 0xA6}), testing::ExitedWithCode(255), "abort keys");
}

TEST_F(Keys, FilterConsumesKeys)
{
    keystate().keyfilter = filterx;
    EXPECT_EQ(through({'x', 'y', 'x'}), (std::vector<int16_t>{'y'}));
}

TEST_F(Keys, UsrbrkTakesOneKey)
{
    keystate().keyfilter = filterx;            // usrbrk goes past the filter
    inputkey('a');
    inputkey(3);
    EXPECT_EQ(usrbrk(), 0);         // 'a' is consumed and lost
    EXPECT_EQ(usrbrk(), 1);
    EXPECT_EQ(getbreak(), 1);
    EXPECT_EQ(usrbrk(), 1);         // set already: no poll
    EXPECT_EQ(inputpending(), 0);
}

TEST_F(Keys, ThePassStopsOnABlankAsOnCtrlC)
{
    struct { int16_t (*poll)(); int16_t key; int16_t want; } cases[] = {
        {passbrk, ' ', 1}, {passbrk, 3, 1}, {usrbrk, ' ', 0}, {usrbrk, 3, 1},
    };
    for (auto &c : cases) {
        clrbreak();
        inputkey('a');
        inputkey(c.key);
        EXPECT_EQ(c.poll(), 0) << c.key;     // 'a' is consumed and lost
        EXPECT_EQ(c.poll(), c.want) << c.key;
        EXPECT_EQ(getbreak(), c.want) << c.key;
        EXPECT_EQ(inputpending(), 0) << c.key;
    }
    clrbreak();
}

TEST_F(Keys, UserbreakCases)
{
    struct Case {
        std::vector<int16_t> keys;
        int16_t buttons;            // pointer event after the keys, -1 none
        int16_t want;
    } cases[] = {
        {{'a', 'b'}, -1, 0}, {{'a', ' '}, -1, 1}, {{3}, -1, 1},
        {{'a', 'b'}, 1, 1},  {{}, 0, 0},          {{}, 2, 1},
    };
    ptrinit([](PtrReq *req) {
        if (req->function == 1) req->present = 1;
        if (req->function == 3) {
            PtrState st;
            req->buttons = inputtakeptr(&st) ? st.buttons : -1;
        }
    }, nullptr);
    for (const Case &c : cases) {
        inputflush();
        clrbreak();
        for (int16_t k : c.keys) inputkey(k);
        if (c.buttons == 0) inputptr(5, 5, 0);
        if (c.buttons > 0) inputptr(5, 5, c.buttons);
        EXPECT_EQ(userbreak(), c.want) << c.keys.size() << " " << c.buttons;
        EXPECT_EQ(getbreak(), c.want);
        int16_t k;
        EXPECT_EQ(keyprobe(&k) && c.want == 0, false) << "keys not discarded";
    }
    ptrterm();
}

TEST(Program, AbortKeysEndItWithCode255)
{
    std::string dir = testkit::testdir("abort");
    std::string input = dir + "/input.txt", err = dir + "/err.txt";
    FILE *fp = std::fopen(input.c_str(), "w");
    std::fputs("key Alt-K\nkey Alt-I\nkey x\nkey Alt-K\nkey Alt-I\nkey Alt-L\nkey Esc\n", fp);
    std::fclose(fp);
    std::string cmd = "FACET_HEADLESS=1 FACET_PAGE=" + dir + "/ FACET_SCENE=" + dir + "/ FACET_INPUT=" + input +
                      " " + FACET_BIN + " > /dev/null 2> " + err;
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 255);
    std::string text = testkit::readfile(err);
    EXPECT_NE(text.find("abort keys"), std::string::npos) << text;
}

// F4 with a blank typed behind it (both waiting before the render starts, as keys typed
// ahead are): the pass's first break poll finds the blank and ends it, so the command screen
// comes back instead of the picture.
TEST(Program, ABlankTypedDuringARenderEndsIt)
{
    std::string dir = (testkit::testdir() + "/");
    std::string town = std::string(FACET_SOURCE_DIR) + "/samples/town";
    std::string input = "key F5\ntext day\nkey Enter\nwait 100\nscreen " + dir + "before.png\n"
                        "text \xbe \nwait 300\nscreen " + dir + "after.png\n";
    ProgRun r = runfacet(dir, town, input);
    EXPECT_EQ(r.code, 0) << r.err;
    Shot before = loadshot(dir + "before.png"), after = loadshot(dir + "after.png");
    ASSERT_FALSE(before.rgb.empty() || after.rgb.empty()) << r.err;
    EXPECT_TRUE(samerows(before, after, 16, before.h - 16));   // the drawing window, unchanged
}
