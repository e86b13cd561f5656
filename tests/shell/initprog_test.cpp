// initprog_test.cpp -- the command line (switches, file argument, work files) and the string routines.
#include <gtest/gtest.h>
#include "shell/initprog.h"
#include "shellrun.h"
#include "testkit.h"
#include <cstring>

using namespace facet;

TEST(StringRoutines, TableOfCases)
{
    char a[] = " a  b ";
    sblanks(a);
    EXPECT_STREQ(a, "ab");
    char t[] = "a\tb c";
    sblanks(t);
    EXPECT_STREQ(t, "a\tbc");    // other white space stays
    char u[] = "abz-AZ{`";
    ucase(u);
    EXPECT_STREQ(u, "ABZ-AZ{`");
    const char *s = "abc";
    EXPECT_EQ(facet::index(s, 'c'), s + 2);
    EXPECT_EQ(facet::index(s, 0), nullptr);
    EXPECT_EQ(facet::index(s, 'x'), nullptr);
    char buf[4] = "xyz";
    bzmemset(buf, 'q', 2);
    EXPECT_STREQ(buf, "qqz");
}

struct LineCase {
    const char *args;
    int code;
    const char *said;   // must appear on the standard error stream (the usage: on the standard output)
};

TEST(CommandLine, ExitCodesAndMessages)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "good.drw", "# empty drawing\n");
    std::string abs = dir + "good";
    const LineCase cases[] = {
        {"/?", 0, "usage"},
        {"-?", 0, "usage"},
        {"-h", 0, "usage"},
        {"--help", 0, "usage"},
        {"nosuch", 1, "nosuch"},
        {"/Snosuch", 1, "nosuch.fsc"},
        {"-snosuch.txt", 1, "nosuch.txt.fsc"},
        {"/S", 1, ".fsc"},
        {"/Snosuch /?", 1, "nosuch.fsc"},   // the failing script comes first
        {"/? /Snosuch", 0, "usage"},
        {"nosuch /?", 1, "nosuch"},
        {"/Bx nosuch2", 1, "unknown switch /Bx"},   // /B... is a switch, and not one facet knows
    };
    for (const LineCase &c : cases) {
        ProgRun r = runfacet(dir, c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        const std::string &where = c.code == 0 ? r.out : r.err;
        EXPECT_NE(where.find(c.said), std::string::npos) << c.args << "\n" << r.err;
        if (c.code == 0) {
            EXPECT_EQ(r.err, "") << c.args;
        }
    }
}

TEST(CommandLine, AbsolutePathIsTheFileArgument)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runfacet(dir, dir + "missing");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(dir + "missing"), std::string::npos) << r.err;
    // A slash name whose second letter is a switch letter but that names a file is the file too.
    std::system(("mkdir -p " + dir + "Bdir").c_str());
    testkit::writefile(dir + "Bdir/x.drw", "");
    EXPECT_EQ(isswitch((dir + "Bdir/x").c_str()), 0);
    EXPECT_EQ(isswitch("/Bnothing-here"), 1);
    EXPECT_EQ(isswitch("/tmp"), 0);
    EXPECT_EQ(isswitch("-x"), 1);
}

// A drawing or script named with its extension in capitals is taken as named.
TEST(CommandLine, ExtensionsInCapitalsAreNotAddedAgain)
{
    std::string dir = (testkit::testdir() + "/");
    testkit::writefile(dir + "LOUD.DRW", "# empty drawing\n");
    testkit::writefile(dir + "RUN.FSC", "quit\n");
    ProgRun r = runfacet(dir, "-B -SRUN.FSC LOUD.DRW");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("RUN.FSC.fsc"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("LOUD.DRW.drw"), std::string::npos) << r.err;
}

// The script switch with its name in the next argument, or joined, with or without extension.
TEST(CommandLine, ScriptNameForms)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "job.fsc", "quit\n");
    testkit::writefile(dir + "good.drw", "# empty drawing\n");
    for (const char *args : {"-B -S job", "-B -Sjob", "-B -Sjob.fsc", "-B -S job.fsc", "-B /S job good", "-B good -S job"}) {
        ProgRun r = runfacet(dir, args);
        EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
        EXPECT_EQ(r.err.find("cannot"), std::string::npos) << args << "\n" << r.err;
    }
}

// Without a display, the window cannot open: said at once, exit 1; batch, the command-line
// renderer and FACET_HEADLESS=1 need none.
TEST(CommandLine, NoDisplay)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "job.fsc", "quit\n");
    testkit::writefile(dir + "box.drw", "face 1 0 0 0 1 0 0 0 1 0\ncamera TOP target 0 0 0 eye 5 5 5\n");
    const std::string none = "FACET_HEADLESS=0 DISPLAY= WAYLAND_DISPLAY=";
    struct Case { const char *args; int code; } cases[] = {
        {"", 1}, {"box", 1}, {"-B -Sjob", 0}, {"--list-shots box", 0}, {"--help", 0},
    };
    for (const auto &c : cases) {
        ProgRun r = runfacet(dir, c.args, "", none);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.find("no display") != std::string::npos, c.code == 1) << c.args << "\n" << r.err;
    }
    ProgRun h = runfacet(dir, "", "key F10\n", "FACET_HEADLESS=1 DISPLAY= WAYLAND_DISPLAY=");
    EXPECT_EQ(h.code, 0) << h.err;
}

TEST(CommandLine, SecondFileArgumentIsRefused)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "good.drw", "# nothing\n");
    ProgRun r = runfacet(dir, "good nosuch", "key F10\n");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("one drawing at a time: good and nosuch"), std::string::npos) << r.err;
}

TEST(CommandLine, WorkFilePaths)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runfacet(dir, "", "", "FACET_PAGE=/no/such/dir/");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("/no/such/dir/facet-"), std::string::npos) << r.err;
    r = runfacet(dir, "", "", "FACET_SCENE=/no/such/dir/");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("/no/such/dir/facet-"), std::string::npos) << r.err;
    std::string longdir = "/tmp/" + std::string(1100, 'x') + "/";
    r = runfacet(dir, "", "", "FACET_PAGE=" + longdir);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("too long"), std::string::npos) << r.err;
    // A long drawing name is no fault of its own (only the picker's field is short).
    r = runfacet(dir, std::string(80, 'n'));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot open the drawing " + std::string(80, 'n')), std::string::npos) << r.err;
}
