// Scripts run by the program in batch mode, as a user would run them.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>

#include "shell/shellrun.h"
#include "testkit.h"

static bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

static const std::string town = std::string(FACET_SOURCE_DIR) + "/samples/town";

// Runs SCRIPT (the text) in batch mode on the town in a fresh directory.
static ProgRun runscript(const std::string &dir, const std::string &text, const std::string &stdintext = "")
{
    testkit::writefile(dir + "job.fsc", text);
    return runfacet(dir, "/B /S" + dir + "job " + town, "", "", stdintext);
}

TEST(Batch, RendersAndQuitsAtTheEnd)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runscript(dir, "HardCopy ON\n\n   \t\nshot Day\nquick " + dir + "day\nfull " + dir + "day.svg\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(exists(dir + "day.png"));
    EXPECT_TRUE(exists(dir + "day.svg"));
    EXPECT_NE(r.out.find("Script: shot Day"), std::string::npos);
    EXPECT_FALSE(exists(dir + "facet.scn"));          // the work file goes at the end
}

TEST(Batch, AFailingLineStopsTheScript)
{
    struct { const char *line; const char *said; } cases[] = {
        {"frobnicate 3", "Unknown script command: frobnicate 3"},
        {"shot nosuch", "NOSUCH"},
        {"lens abc", "A number is expected: lens abc"},
        {"lens 5e12", "out of range"},
        {"camera 1 2", "Three numbers"},
        {"normalise maybe", "on or off"},
        {"hardcopy", "on or off"},
    };
    for (auto &c : cases) {
        std::string dir = testkit::testdir() + "/";
        ProgRun r = runscript(dir, std::string("hardcopy on\n") + c.line + "\nquick " + dir + "after\n");
        EXPECT_EQ(r.code, 0) << c.line;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.line << "\n" << r.err;
        EXPECT_FALSE(exists(dir + "after.png")) << c.line;
    }
}

TEST(Batch, CameraCommandsChangeThePicture)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runscript(dir, "hardcopy on\nshot day\nfull " + dir + "a\n"
                          "camera -75 95 65\nfull " + dir + "b\n"
                          "lens 100\nfull " + dir + "c\n"
                          "perspective off\nfit 0.9\nfull " + dir + "d\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string a = testkit::readfile(dir + "a.png"), b = testkit::readfile(dir + "b.png"), c = testkit::readfile(dir + "c.png"),
                d = testkit::readfile(dir + "d.png");
    ASSERT_FALSE(a.empty() || b.empty() || c.empty() || d.empty()) << r.err;
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(c, d);
}

TEST(Batch, PlayWithNoNameAsksOnTheStandardInput)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runscript(dir, "tofile on\nshot day\nfull " + dir + "rec\ntofile off\nplay\nquick " + dir + "after\n",
                          "");    // the picker reads the name from standard input: none, so cancelled
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(exists(dir + "rec.frn")) << r.err;
    EXPECT_FALSE(exists(dir + "after.frn"));
}

TEST(Batch, NegativeWaitDoesNotWait)
{
    std::string dir = testkit::testdir() + "/";
    time_t start = time(nullptr);
    ProgRun r = runscript(dir, "wait -5\nrem done\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_LT(time(nullptr) - start, 3);
}

TEST(Batch, LoopRunsUntilABreak)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "job.fsc", "rem round\nloop\n");
    std::string cmd = "cd " + dir + " && FACET_HEADLESS=1 FACET_PAGE=" + dir + " FACET_SCENE=" + dir + " " +
                      FACET_BIN + " /B /S" + dir + "job < /dev/null > out.txt 2>&1 & pid=$!; sleep 1; "
                      "kill -0 $pid && kill -INT $pid; wait $pid";
    int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0) << testkit::readfile(dir + "out.txt");
}

TEST(Menu, ARunningScriptShowsItsCommandOnThePromptLine)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "job.fsc", "rem first\nplay\nrem after\n");    // play with no name waits in the picker
    std::string input = "click " + cell(2, 0) + "\nclick " + cell(5, 3) + "\ntext " + dir + "job\n"
                        "key Enter\nwait 200\nscreen " + dir + "running.png\nkey Esc\nwait 200\n"
                        "screen " + dir + "done.png\n";
    ProgRun r = runfacet(dir, "", input);
    EXPECT_EQ(r.code, 0) << r.err;
    Shot running = loadshot(dir + "running.png"), done = loadshot(dir + "done.png");
    ASSERT_FALSE(running.rgb.empty() || done.rgb.empty());
    int row = running.h - 16;                                  // the prompt line
    EXPECT_GT(litcount(running, 0, row, 12 * 8, running.h), 40);   // "Script: play"
    EXPECT_EQ(litcount(done, 0, row, 12 * 8, done.h), 0);          // gone when the script ended
}
