// cmdline_test.cpp -- the command line as a Linux user meets it: a table of command lines with
// their exit codes and what they write on the standard output and error streams (the version,
// strict switches, model files in place of drawings, pictures to the standard output).
#include <gtest/gtest.h>
#include <string>
#include "scene/id.h"
#include "shellrun.h"
#include "testkit.h"

static const std::string SRC = FACET_SOURCE_DIR;
static const std::string TOWN = SRC + "/samples/town";

// A drawing whose one shot sees beyond its camera's film.
static const char *const wide =
    "face 3  -50 -50 0  50 -50 0  50 50 0  -50 50 0\n"
    "camera near target 0 0 0 eye 0 -20 10\n"
    "shot near near\n";

struct LineCase {
    const char *what;
    std::string args;     // after the program name; run in the test's folder
    int code;             // exit code
    std::string out;      // the standard output must be this ("*": anything)
    const char *err;      // text the error stream must hold ("" : it is empty)
};

TEST(CommandLine, TableOfCommandLines)
{
    const LineCase cases[] = {
        {"the version", "--version", 0, std::string("facet ") + facet::idversion + "\n", ""},
        {"the version before anything else", "--version --nosuch", 0, "*", ""},
        {"an unknown one-letter switch", "-v", 1, "", "unknown switch -v"},
        {"unknown switches beside good ones", "-B -X -Z wide", 1, "", "unknown switch -X"},
        {"a known letter with more after it", "-Bx wide", 1, "", "unknown switch -Bx"},
        {"a second drawing", "--render " + TOWN + " wide", 1, "", "one drawing at a time"},
        {"a second drawing for the window", "wide " + TOWN, 1, "", "one drawing at a time"},
        {"an unknown long option", "--render wide --colour 3", 1, "", "unknown option --colour"},
        {"quiet: the film notice is not said", "--render wide --quiet --quick --size 80x60 -o q.png", 0, "",
         ""},
        {"without quiet one line a picture", "--render wide --quick --size 80x60 -o p.png", 0, "",
         "p.png written"},
    };
    for (const LineCase &c : cases) {
        std::string dir = testkit::testdir() + "/";
        testkit::writefile(dir + "wide.drw", std::string(wide));
        ProgRun r = runfacet(dir, c.args);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
        if (c.out != "*") {
            EXPECT_EQ(r.out, c.out) << c.what;
        }
        if (*c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r.err;
        } else {
            EXPECT_EQ(r.err, "") << c.what;
        }
        EXPECT_EQ(r.err.find("beyond the film"), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_TRUE(leftovers(dir).empty()) << c.what;
    }
}

// The manual page says what --help says: every option of the usage text is in it.
TEST(CommandLine, ManualPageHoldsTheOptions)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun help = runfacet(dir, "--help");
    ASSERT_EQ(help.code, 0);
    std::string man = testkit::readfile(std::string(FACET_BUILD_DIR) + "/facet.1");
    ASSERT_FALSE(man.empty()) << "no facet.1 in the build folder";
    for (const char *opt : {"render", "list-shots", "quiet", "version", "turntable"}) {
        EXPECT_NE(help.out.find(std::string("--") + opt), std::string::npos) << opt;
        std::string roff;                              // the option as the page spells it
        for (char ch : std::string("--") + opt) roff += ch == '-' ? std::string("\\-") : std::string(1, ch);
        EXPECT_NE(man.find(roff), std::string::npos) << opt;
    }
    EXPECT_NE(man.find(std::string("\"facet ") + facet::idversion + "\""), std::string::npos);
}
