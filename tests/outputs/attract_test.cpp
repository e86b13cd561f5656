// Tests of the slide show: which files it lists and in what order, the show running through
// them again and again until a break, a broken file reported on the way, and the pause.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

#include <chrono>

#include "drivers/console.h"
#include "render/fakedev.h"
#include "outputs/attract.h"
#include "render/replay.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "shell/globals.h"
#include "drivers/keyboard.h"
#include "drivers/pngout.h"

using namespace facet;
using namespace facet::test;

namespace {

// Writes a one-polygon render file whose polygon colour tells the pictures apart.
void makefile(const std::string &base, int16_t colour)
{
    tofile = 1;
    scriptarg = base.c_str();
    ASSERT_EQ(rendfname(), 1);
    rendstart();
    rendclear();
    PolyRecord p = mkpoly(colour, {{1, 1}, {9, 1}, {1, 9}});
    rendpoly(&p);
    rendend(0);
}

// A keyboard that delivers fakekey once.
void fakekeys(KeyReq *r)
{
    r->avail = 0;
    if (r->function == 3 && fakekey) {
        r->avail = 1;
        r->key = fakekey;
        fakekey = 0;
    }
}

class Attract : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = testkit::testdir("render");
        batch = 1;
        fakestart(FakeConfig{});
    }
    void TearDown() override
    {
        attract::filepurge();
        clrbreak();
    }
    // The headless screen, with an input script that waits longer than any test runs.
    void startscreen() { EXPECT_EQ(testkit::startheadless(320, 200, "wait 600000\n"), 1); }
    // Runs the show until the user breaks after `pictures` pictures; returns what it printed.
    std::string run(int pictures)
    {
        startscreen();
        fakecfg.breakafter = pictures;
        fakelog.clear();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        attract::show(dir.c_str(), 0);
        errors = testing::internal::GetCapturedStderr();
        std::string out = testing::internal::GetCapturedStdout();
        drvstop();
        return out;
    }
    std::string errors;
};

TEST_F(Attract, ListsRenderFilesByUpperCaseNameWithoutExtension)
{
    makefile(dir + "/b", 1);
    makefile(dir + "/C2", 1);
    makefile(dir + "/a", 1);
    std::rename((dir + "/a.frn").c_str(), (dir + "/a.FRN").c_str());
    std::fclose(std::fopen((dir + "/notes.txt").c_str(), "w"));
    std::fclose(std::fopen((dir + "/.frn").c_str(), "w"));
    ::mkdir((dir + "/sub.frn").c_str(), 0777);
    attract::dirscan((dir + "/").c_str());
    ASSERT_EQ(attract::filecount(), 3);
    EXPECT_STREQ(attract::fileat(0), "a");
    EXPECT_STREQ(attract::fileat(1), "b");
    EXPECT_STREQ(attract::fileat(2), "C2");
}

TEST_F(Attract, AFolderWithoutRenderFilesEndsAtOnce)
{
    std::string out = run(1);
    EXPECT_TRUE(fakelog.empty());
    EXPECT_EQ(out, "");
}

TEST_F(Attract, AFolderThatCannotBeReadIsNamedInAMessage)
{
    dir += "/missing";
    run(1);
    EXPECT_TRUE(fakelog.empty());
    EXPECT_NE(errors.find("Cannot read the folder " + dir), std::string::npos) << errors;
}

TEST_F(Attract, ShowsEveryFileInOrderAgainAndAgainUntilABreak)
{
    makefile(dir + "/two", 2);
    makefile(dir + "/one", 1);
    std::string out = run(5);
    // Each picture is started and ended by itself, one after the other.
    ASSERT_EQ(fakelog.size(), 20u);
    for (size_t i = 0; i + 4 <= fakelog.size(); i += 4) {
        EXPECT_EQ(fakelog[i], "start 0");
        EXPECT_EQ(fakelog[i + 1], "clear");
        EXPECT_EQ(fakelog[i + 2].substr(0, 8), i % 8 ? "poly 0 2" : "poly 0 1");
        EXPECT_EQ(fakelog[i + 3], "end");
    }
    EXPECT_EQ(out.find(dir + "/one"), 0u) << out;
    EXPECT_NE(out.find(dir + "/two"), std::string::npos);
}

TEST_F(Attract, ABrokenFileIsReportedAndTheShowGoesOn)
{
    makefile(dir + "/good", 1);
    std::fclose(std::fopen((dir + "/bad.frn").c_str(), "w"));
    run(5);
    EXPECT_NE(errors.find("Cannot read the render file " + dir + "/bad"), std::string::npos) << errors;
    int good = 0;
    for (const std::string &s : fakelog) good += s.substr(0, 8) == "poly 0 1";
    EXPECT_EQ(good, 2);   // bad, good, bad, good, bad
}

// A render file whose extension is in capitals is listed and also opens.
TEST_F(Attract, AFileListedWithItsExtensionInCapitalsIsShown)
{
    makefile(dir + "/loud", 3);
    std::rename((dir + "/loud.frn").c_str(), (dir + "/LOUD.FRN").c_str());
    run(1);
    EXPECT_EQ(errors, "");
    ASSERT_EQ(fakelog.size(), 4u);
    EXPECT_EQ(fakelog[2].substr(0, 8), "poly 0 3");
}

TEST_F(Attract, ABlankTypedWhileAPictureIsShownEndsTheShow)
{
    makefile(dir + "/one", 1);
    makefile(dir + "/two", 2);
    startscreen();
    keyinit(fakekeys);
    fakecfg.blankafter = 1;
    fakelog.clear();
    testing::internal::CaptureStdout();
    auto t0 = std::chrono::steady_clock::now();
    attract::show(dir.c_str(), 5);
    auto t1 = std::chrono::steady_clock::now();
    testing::internal::GetCapturedStdout();
    drvstop();
    EXPECT_EQ(fakelog.size(), 4u);   // the first picture only
    EXPECT_LT(t1 - t0, std::chrono::seconds(2));
}

// Each picture of a hard-copy show is a picture of its own, started and ended (so written)
// by itself, and the show goes round until a key, as on the screen.
TEST_F(Attract, HardCopyWritesEveryPictureAndGoesRoundUntilAKey)
{
    makefile(dir + "/one", 1);
    makefile(dir + "/two", 2);
    FakeConfig hard;
    hard.flags = INIT_NAME | INIT_HARD | INIT_OWNOUT;
    fakestart(hard, true);
    rendconsole = 1;   // as the program sets it; the hard-copy device holds nothing on a console
    batch = 0;
    startscreen();
    keyinit(fakekeys);
    fakecfg.blankafter = 5;
    testing::internal::CaptureStdout();
    attract::show(dir.c_str(), 0);
    testing::internal::GetCapturedStdout();
    drvstop();
    rendconsole = 0;
    ASSERT_EQ(fakelog.size(), 20u);
    for (size_t i = 0; i + 4 <= fakelog.size(); i += 4) {
        EXPECT_EQ(fakelog[i], "start 0");
        EXPECT_EQ(fakelog[i + 2].substr(0, 8), i % 8 ? "poly 0 2" : "poly 0 1");
        EXPECT_EQ(fakelog[i + 3], "end");
    }
}

// In batch mode nobody is there to end a show of picture files: it goes round once.
TEST_F(Attract, HardCopyInBatchGoesRoundOnce)
{
    makefile(dir + "/one", 1);
    makefile(dir + "/two", 2);
    FakeConfig hard;
    hard.flags = INIT_NAME | INIT_HARD | INIT_OWNOUT;
    fakestart(hard, true);
    rendconsole = 1;
    std::string out = run(9);   // a break after nine pictures would end a show going round
    rendconsole = 0;
    ASSERT_EQ(fakelog.size(), 8u);
    EXPECT_EQ(fakelog[2].substr(0, 8), "poly 0 1");
    EXPECT_EQ(fakelog[6].substr(0, 8), "poly 0 2");
    EXPECT_EQ(fakelog[7], "end");
    EXPECT_NE(out.find(dir + "/two"), std::string::npos) << out;
}

// With the program's own headless screen and a scripted key: the key arrives during a pause
// and ends the show, and a broken file on the way is reported without a message that would
// wait for (and swallow) that key.
TEST_F(Attract, AScriptedKeyEndsTheShowOnTheScreenPastABrokenFile)
{
    makefile(dir + "/good", 1);
    std::fclose(std::fopen((dir + "/bad.frn").c_str(), "w"));
    batch = 0;
    ASSERT_EQ(testkit::startheadless(320, 200, "wait 300\nkey x\n"), 1);
    fakelog.clear();
    auto t0 = std::chrono::steady_clock::now();
    attract::show(dir.c_str(), 0);
    auto t1 = std::chrono::steady_clock::now();
    drvstop();
    int good = 0;
    for (const std::string &s : fakelog) good += s.substr(0, 8) == "poly 0 1";
    EXPECT_GE(good, 1);
    EXPECT_GE(t1 - t0, std::chrono::milliseconds(250));
    EXPECT_LT(t1 - t0, std::chrono::seconds(3));
    EXPECT_EQ(replayreport, nullptr);
}

TEST_F(Attract, ThePauseCommandLosesABlankButStopsOnCtrlC)
{
    ASSERT_EQ(drvstart_headless(320, 200), 1);
    keyinit(fakekeys);
    fakekey = ' ';
    auto t0 = std::chrono::steady_clock::now();
    facet::sleep(1);
    auto t1 = std::chrono::steady_clock::now();
    EXPECT_EQ(fakekey, 0);   // consumed
    EXPECT_GE(t1 - t0, std::chrono::milliseconds(980));
    fakekey = 3;
    facet::sleep(30);
    EXPECT_LT(std::chrono::steady_clock::now() - t1, std::chrono::seconds(1));
    EXPECT_EQ(breakflag, 1);
    drvstop();
}

// On the screen, a script's wait stops on Esc, the blank or Ctrl-C (each a break), and passes
// over other keys.
TEST_F(Attract, TheWaitOnTheScreenStopsOnEscBlankOrCtrlC)
{
    batch = 0;
    ASSERT_EQ(drvstart_headless(320, 200), 1);
    keyinit(fakekeys);
    struct Case { int16_t key; bool stops; } cases[] = {{27, true}, {' ', true}, {3, true}, {'x', false}};
    for (const auto &c : cases) {
        clrbreak();
        fakekey = c.key;
        auto t0 = std::chrono::steady_clock::now();
        facet::sleep(1);
        auto t = std::chrono::steady_clock::now() - t0;
        EXPECT_EQ(fakekey, 0) << c.key;
        EXPECT_EQ(t < std::chrono::milliseconds(500), c.stops) << c.key;
        EXPECT_EQ(breakflag != 0, c.stops) << c.key;
    }
    drvstop();
}

// The show's pause names its length and how to end the show on the prompt line.
TEST_F(Attract, ThePauseOfTheShowSaysHowToEndIt)
{
    makefile(dir + "/good", 1);
    batch = 0;
    std::string shot = dir + "/pause.png";
    ASSERT_EQ(testkit::startheadless(640, 200, "wait 300\nscreen " + shot + "\nkey x\n"), 1);
    attract::show(dir.c_str(), 5);
    drvstop();
    std::vector<uint8_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(pngread(shot.c_str(), w, h, rgb));
    int lit = 0;
    for (int y = h - 16; y < h; y++)
        for (int x = 0; x < w; x++)
            lit += rgb[(std::size_t(y) * w + x) * 3] != 0;
    EXPECT_GT(lit, 200) << "no pause prompt";
}

TEST_F(Attract, ThePauseWaitsForTheClock)
{
    ASSERT_EQ(drvstart_headless(320, 200), 1);
    auto t0 = std::chrono::steady_clock::now();
    facet::sleep(0);
    auto t1 = std::chrono::steady_clock::now();
    facet::sleep(1);
    auto t2 = std::chrono::steady_clock::now();
    drvstop();
    EXPECT_LT(t1 - t0, std::chrono::milliseconds(100));
    EXPECT_GE(t2 - t1, std::chrono::milliseconds(980));
    EXPECT_LT(t2 - t1, std::chrono::milliseconds(1500));
}

}
