// The headless presenter's scripted input: keys and pointer events arrive coded as the program
// expects, screens are saved, the end of the input is reported, and idle polls stay idle.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>
#include "drivers/console.h"
#include "drivers/fb.h"
#include "drivers/pngout.h"
#include "drivers/present.h"
#include "testkit.h"
#include "platform/clock.h"
#include "drivers/display.h"
#include "drivers/keyboard.h"
#include "drivers/pointer.h"

using namespace facet;

namespace {

using testkit::inputended;

// Each test hands a short script to the headless driver and then polls the ordinary key and
// pointer calls, which play the script back as if a user were there. The end of the script shows
// up in inputended, which stops pollall. The fixture stops the driver in TearDown, so this happens
// even when an assertion ends a test early.
struct Scripted : testing::Test {
    testkit::TempDir tmp;
    void start(const std::string &script) { ASSERT_EQ(testkit::startheadless(640, 480, script), 1); }
    void TearDown() override { drvstop(); }
};

struct Seen {
    std::vector<int16_t> keys;
    std::vector<PtrEvent> moves;
};

// Polls like the event wait until the input has ended.
Seen pollall()
{
    Seen s;
    // The guard turns a script that never ends into a failed comparison instead of a hang. Each
    // round takes at most one key and one pointer event, so order is kept within each list but not
    // between them.
    for (int guard = 0; guard < 1000 && !inputended; guard++) {
        int16_t k;
        if (keyprobe(&k)) s.keys.push_back(k);
        PtrEvent ev;
        if (ptrprobe(&ev)) s.moves.push_back(ev);
    }
    return s;
}

double cpuseconds()
{
    // User and system time are added, since polling with short sleeps spends much of its cost in
    // system calls.
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

}

TEST_F(Scripted, KeysArriveInTheProgramsCoding)
{
    // The comment, the empty line and Alt-M yield no key: 510 from F10 is followed directly by
    // 0xCD from Right.
    start("key F1\nkey Alt-F10\nkey Shift-F1\nkey Up\n# a comment\n\nkey Enter\nkey Esc\nkey Tab\n"
          "key Backspace\nkey Ctrl-C\nkey q\ntext Hi 2\nkey F10\nkey Alt-M\nkey Right\n");
    Seen s = pollall();
    EXPECT_EQ(s.keys, (std::vector<int16_t>{501, 520, 0xD4, 0xC8, 13, 27, 9, 8, 3, 'q', 'H', 'i', ' ', '2', 510,
                                             0xCD}));
    EXPECT_EQ(inputended, 1);
}

TEST_F(Scripted, ClicksAndMoves)
{
    start("move 100 50\nclick 10 20\nclick 30 40 2\nmove 700 900\n");
    Seen s = pollall();
    // A click becomes three events: a move with no button, the press and the release. The last
    // move lies outside the 640 by 480 screen and is limited to its corner, 639, 479.
    struct Want {
        int16_t x, y, b;
    } want[] = {{100, 50, 0}, {10, 20, 0}, {10, 20, 1}, {10, 20, 0}, {30, 40, 0}, {30, 40, 2}, {30, 40, 0},
                {639, 479, 0}};
    ASSERT_EQ(s.moves.size(), std::size(want));
    for (std::size_t i = 0; i < s.moves.size(); i++) {
        EXPECT_EQ(s.moves[i].x, want[i].x) << i;
        EXPECT_EQ(s.moves[i].y, want[i].y) << i;
        EXPECT_EQ(s.moves[i].buttons, want[i].b) << i;
    }
}

TEST_F(Scripted, ScreensAreSavedAtRest)
{
    std::string shot = tmp.file("shot.png");
    start("key a\nscreen " + shot + "\n");
    int16_t k = 0;
    // The loop stops at the poll that delivers the key, so the screen command behind it is still
    // waiting when the text is drawn.
    for (int i = 0; i < 50 && !keyprobe(&k); i++) {
    }
    ASSERT_EQ(k, 'a');
    disptext(0, 0, 1, 0, "after the key");       // drawn before the next poll: in the picture
    pollall();
    int w, h;
    std::vector<uint8_t> rgb;
    ASSERT_EQ(pngread(shot.c_str(), w, h, rgb), 1);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // This is the red byte of the pixel at x 7, y 15, three bytes to a pixel and 640 pixels to a
    // row.
    EXPECT_EQ(rgb[(15 * 640 + 7) * 3], 255) << "the inverse text is missing";
}

TEST_F(Scripted, BadLinesAreReportedAndSkipped)
{
    // Capture starts before the script does, so complaints made at the start or while polling are
    // both caught.
    testing::internal::CaptureStderr();
    start("key Nosuch\njump 3\nclick 1\nkey x\n");
    Seen s = pollall();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.keys, std::vector<int16_t>{'x'});
    EXPECT_NE(err.find("line 1"), std::string::npos) << err;
    EXPECT_NE(err.find("line 2"), std::string::npos) << err;
    EXPECT_NE(err.find("line 3"), std::string::npos) << err;
}

TEST_F(Scripted, BreakPollsDoNotTakeScriptedInput)
{
    start("key Ctrl-C\n");
    EXPECT_EQ(usrbrk(), 0);                      // long work does not advance the script
    EXPECT_EQ(userbreak(), 0);
    int16_t k;
    EXPECT_EQ(keyprobe(&k), 1);
    EXPECT_EQ(k, 3);
}

TEST_F(Scripted, WaitHoldsInputBack)
{
    start("wait 300\nkey z\n");
    int64_t t0 = platmillis();
    int16_t k = 0;
    // The 3000 ms limit keeps a lost key from hanging the test.
    while (!keyprobe(&k) && platmillis() - t0 < 3000) {
    }
    EXPECT_EQ(k, 'z');
    // Ten milliseconds of slack allow for small timing differences.
    EXPECT_GE(platmillis() - t0, 290);
}

TEST_F(Scripted, IdlePollingUsesLittleCpu)
{
    // The wait outlasts the two seconds measured, so the input cannot end meanwhile.
    start("wait 5000\n");
    double c0 = cpuseconds();
    int64_t t0 = platmillis();
    int polls = 0;
    while (platmillis() - t0 < 2000) {
        int16_t k;
        PtrEvent ev;
        keyprobe(&k);
        ptrprobe(&ev);
        polls++;
    }
    double used = cpuseconds() - c0, wall = double(platmillis() - t0) / 1000;
    // The two limits pull against each other: a busy loop breaks the first, at about 40 ms of
    // processor time in 2 s, and sleeps averaging over some 65 ms a round break the second.
    EXPECT_LT(used / wall, 0.02) << used << " s of processor time in " << wall << " s";
    EXPECT_GT(polls, 30) << "the idle wait is too long for a responsive screen";
}

TEST(Headless, NoScriptEndsAtTheFirstWait)
{
    // Sizes of zero select the default screen, 1024 dots wide.
    ASSERT_EQ(testkit::startheadless(0, 0), 1);
    EXPECT_EQ(screen->xdots, 1024);
    int16_t k;
    EXPECT_EQ(keyprobe(&k), 0);
    EXPECT_EQ(inputended, 1);
    drvstop();
}

TEST(Headless, WithoutAHookTheEndStopsTheProgram)
{
    inputend = nullptr;
    // The statement runs in a child process, so neither the started driver nor the exit touches
    // the other tests.
    EXPECT_EXIT(
        {
            drvstart_headless(320, 200);
            int16_t k;
            keyprobe(&k);
        },
        testing::ExitedWithCode(0), "no more input");
}
