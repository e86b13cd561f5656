// keepfiles_test.cpp -- the program as a user runs it never loses a file: an older render file
// outlives a picture that fails, two instances share a folder, and bad settings and inputs get
// a clear message instead of a stop, a hang or an endless read.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "shell/shellrun.h"

static const std::string town = std::string(FACET_SOURCE_DIR) + "/samples/town";

// Runs the script text in batch mode on the town in dir; env: extra NAME=value settings.
static ProgRun runjob(const std::string &dir, const std::string &text, const std::string &env = "")
{
    testkit::writefile(dir + "job.fsc", text);
    return runfacet(dir, "/B /S" + dir + "job " + town, "", env);
}

// The older render file day.frn of dir; whether it is still there as it was.
static void plantolder(const std::string &dir) { testkit::writefile(dir + "day.frn", "older"); }
static bool olderkept(const std::string &dir) { return testkit::readfile(dir + "day.frn") == "older"; }

TEST(KeepFiles, APictureThatDrawsNothingKeepsTheOlderRenderFile)
{
    std::string dir = (testkit::testdir() + "/");
    plantolder(dir);
    ProgRun r = runjob(dir, "shot day\ntofile on\ntarget 0 -200 5\ncamera 0 -100 5\nfull " + dir +
                                "day\ntofile off\nplay " + dir + "day\n");
    EXPECT_TRUE(olderkept(dir)) << r.err;
    EXPECT_NE(r.err.find("The render file " + dir + "day.frn was not written: it was not finished. "
                         "The older file of that name is kept."), std::string::npos) << r.err;
    EXPECT_TRUE(leftovers(dir).empty()) << leftovers(dir)[0];
}

TEST(KeepFiles, AFailedWriteAnywhereKeepsTheOlderRenderFileAndSaysWhy)
{
    std::string dir = (testkit::testdir() + "/");
    const std::string job = "shot day\ntofile on\nfull " + dir + "day\n";
    // The run writes the scene work file, then the render file: find how many writes it takes.
    auto written = [&](long failat) {
        plantolder(dir);
        ProgRun r = runjob(dir, job, "FACET_FAILWRITE=" + std::to_string(failat));
        EXPECT_TRUE(leftovers(dir).empty()) << failat << ": " << leftovers(dir)[0];
        if (olderkept(dir)) {
            EXPECT_NE(r.err.find("was not written: No space left on device"), std::string::npos) << failat << "\n" << r.err;
        }
        return !olderkept(dir);
    };
    long lo = 1, hi = 1;
    while (!written(hi)) lo = hi, hi *= 2;
    while (hi - lo > 1) {
        long mid = (lo + hi) / 2;
        (written(mid) ? hi : lo) = mid;
    }
    // lo: the run's last write fails. It is the render file's, told with its name and reason.
    plantolder(dir);
    ProgRun r = runjob(dir, job, "FACET_FAILWRITE=" + std::to_string(lo));
    EXPECT_TRUE(olderkept(dir));
    EXPECT_NE(r.err.find("The render file " + dir + "day.frn was not written: No space left on device. "
                         "The older file of that name is kept."), std::string::npos) << r.err;
    for (long n : {1L, 2L, lo / 2, lo - 1}) EXPECT_FALSE(written(n)) << n;
}

TEST(KeepFiles, TwoInstancesInOneFolderKeepTheirOwnScenes)
{
    std::string dir = (testkit::testdir() + "/");
    std::string other = dir + "other.drw";
    testkit::writefile(other, "face 1 0 0 0 1 0 0 0 1 0\ncamera day target 0 0 0 eye 5 5 5\n");
    testkit::writefile(dir + "facet.scn", "the user's own file");
    // The first renders the town alone, as the reference; then again, while a second instance
    // starts in the same folder and loads another drawing.
    ProgRun ref = runjob(dir, "shot day\nhardcopy on\nquick " + dir + "ref\n");
    ASSERT_EQ(ref.code, 0) << ref.err;
    testkit::writefile(dir + "first.fsc", "shot day\nwait 2\nhardcopy on\nquick " + dir + "first\n");
    testkit::writefile(dir + "second.fsc", "shot day\nhardcopy on\nquick " + dir + "second\n");
    std::string env = "env FACET_HEADLESS=1 FACET_PAGE=" + dir + " FACET_SCENE=" + dir + " ";
    std::string cmd = "cd " + dir + " && (" + env + FACET_BIN + " /B /S" + dir + "first " + town +
                      " > out1.txt 2> err1.txt & sleep 0.7; " + env + FACET_BIN + " /B /S" + dir +
                      "second " + other + " > out2.txt 2> err2.txt; wait)";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string first = testkit::readfile(dir + "first.png"), second = testkit::readfile(dir + "second.png");
    ASSERT_FALSE(first.empty()) << testkit::readfile(dir + "err1.txt");
    ASSERT_FALSE(second.empty()) << testkit::readfile(dir + "err2.txt");
    EXPECT_EQ(first, testkit::readfile(dir + "ref.png")) << "the first instance drew another scene";
    EXPECT_NE(second, first);
    EXPECT_EQ(testkit::readfile(dir + "facet.scn"), "the user's own file");
    EXPECT_TRUE(leftovers(dir).empty()) << leftovers(dir)[0];
}

TEST(KeepFiles, LinksPlantedAtWorkAndTemporaryNamesAreNotWrittenThrough)
{
    std::string dir = (testkit::testdir() + "/");
    testkit::writefile(dir + "victim", "precious");
    const char *names[] = {"facet.pag", "facet.scn", "facet.scn.new", "pic.png.new", "pic.frn.new", "pic.fsl.new"};
    for (const char *n : names) ASSERT_EQ(::symlink((dir + "victim").c_str(), (dir + n).c_str()), 0) << n;
    ProgRun r = runjob(dir, "shot day\ntofile on\nfull " + dir + "pic\nslide " + dir + "pic\nhardcopy on\nfull " +
                                dir + "pic\n", "FACET_MEMORY=50");    // small: the face store pages
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(testkit::readfile(dir + "victim"), "precious") << r.err;
    for (const char *n : names) {
        struct stat st;
        EXPECT_TRUE(::lstat((dir + n).c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << n;
    }
    for (const char *n : {"pic.png", "pic.frn", "pic.fsl"}) EXPECT_FALSE(testkit::readfile(dir + n).empty()) << n << "\n" << r.err;
}

TEST(KeepFiles, TheMemorySettingIsReadStrictly)
{
    struct Case {
        const char *value;
        int code;
        const char *said;
    } cases[] = {
        {"1e9", 1, "FACET_MEMORY is the memory budget in KiB"},
        {"9007199254740992", 1, "'9007199254740992' is not one"},   // 2^53 KiB
        {"99999999999999999999999", 1, "is not one"},
        {"2097152", 1, "from 1 to 2097151"},
        {"-5", 1, "is not one"},
        {" 64", 1, "is not one"},
        {"64k", 1, "is not one"},
        {"", 1, "is not one"},
        {"0", 1, "is not one"},
        {"1", 255, "the budget FACET_MEMORY sets, 1 KiB, is too small"},
        {"65536", 0, nullptr},
    };
    for (const Case &c : cases) {
        std::string dir = (testkit::testdir() + "/");
        ProgRun r = runjob(dir, "shot day\n", std::string("FACET_MEMORY='") + c.value + "'");
        EXPECT_EQ(r.code, c.code) << c.value << "\n" << r.err;
        if (c.said) {
            EXPECT_NE(r.err.find(c.said), std::string::npos) << c.value << "\n" << r.err;
        }
        EXPECT_TRUE(leftovers(dir).empty()) << c.value;
    }
}

TEST(KeepFiles, AWorkDirectoryWithoutASlashIsADirectory)
{
    std::string dir = (testkit::testdir() + "/");
    ::mkdir((dir + "work").c_str(), 0700);
    ProgRun r = runjob(dir, "shot day\nhardcopy on\nquick " + dir + "pic\n",
                       "FACET_SCENE=" + dir + "work FACET_PAGE=" + dir + "work");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(testkit::readfile(dir + "pic.png").empty()) << r.err;
    EXPECT_TRUE(leftovers(dir).empty()) << leftovers(dir)[0];
    EXPECT_TRUE(leftovers(dir + "work/").empty());
}

// Inputs that never end or never open: each gets a message and the program goes on or ends.
// (timeout only guards the test run: the program must not need it.)
TEST(KeepFiles, EndlessAndBlockingInputs)
{
    std::string dir = (testkit::testdir() + "/");
    ProgRun r = runfacet(dir, "", "", "FACET_INPUT=/dev/zero timeout 60");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("/dev/zero line 1: the line is too long; the input ends here"), std::string::npos) << r.err;

    ASSERT_EQ(::mkfifo((dir + "pipe.frn").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir + "pipe.fsc").c_str(), 0600), 0);
    r = runjob(dir, "play " + dir + "pipe\nrem after\n", "timeout 60");
    EXPECT_NE(r.code, 124) << "the replay waited for a writer";
    EXPECT_NE(r.err.find("Cannot open the render file " + dir + "pipe.frn: it is not a regular file."),
              std::string::npos) << r.err;
    r = runfacet(dir, "/B /S" + dir + "pipe " + town, "", "timeout 60");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("cannot open the script file " + dir + "pipe.fsc"), std::string::npos) << r.err;
}
