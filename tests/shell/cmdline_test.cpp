// cmdline_test.cpp -- the command line as a Linux user meets it: a table of command lines with
// their exit codes and what they write on the standard output and error streams (the version,
// strict switches, model files in place of drawings, pictures to the standard output).
#include <gtest/gtest.h>
#include <array>
#include <cstdlib>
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

// A cube as a model file, and drawings of it.
static const char *const cubeobj =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
static const char *const job =
    "open cube.obj\nhardcopy on\nshot default\nquick s\nquit\n";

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
        {"a model file's default shot", "--list-shots cube.obj", 0, "DEFAULT DEFAULT DEFAULT\n", ""},
        {"a drawing of mesh lines alone", "--list-shots meshes", 0, "DEFAULT DEFAULT DEFAULT\n", ""},
        {"mesh and face lines: the default view", "--list-shots mixed", 0, "", ""},
        {"a model rendered", "--render cube.obj --quick --size 80x60 -o c.png", 0, "", "(DEFAULT): c.png written"},
        {"its shot by name", "--render cube.obj --shot default --quick --size 80x60 -o d/", 0, "",
         "d/cube-DEFAULT.png written"},
        {"a model at a long path", "--render " + std::string(70, 'm') + "/cube.obj --quick --size 80x60 -o l.png",
         0, "", "l.png written"},
        {"a model's name without its extension", "--render cube -o x.png", 1, "",
         "cannot open the drawing cube: No such file"},
        {"a drawing of another extension", "--render wide.txt --quick --size 80x60 -o t.png", 0, "", "t.png written"},
        {"a folder", "--render sub -o f.png", 1, "", "cannot open the drawing sub: it is not a regular file"},
        {"a model that cannot be read", "--render broken.obj -o b.png", 1, "", "Cannot read the model file broken.obj"},
        {"open MODEL in a script", "-B -Sjob", 0, "*", ""},
        {"a fit and a background", "--render cube.obj --fit 0.5 --background '#ff0000' --quick --size 80x60 -o g.png",
         0, "", "g.png written"},
        {"no fit of 0", "--render cube.obj --fit 0", 1, "", "--fit needs the share"},
        {"no colour of that name", "--render cube.obj --background pink", 1, "", "--background needs a colour"},
        {"a model's picture to the standard output", "--render cube.obj --quick --size 80x60 --quiet -o -", 0,
         "\x89PNG", ""},
        {"a line drawing's crease, weights and page", "--render cube.obj --lines --crease 20 --line-width 2,0.5 "
         "--dpi 300 --paper a4 --size 80x60 -o w.pdf", 0, "", "w.pdf written"},
        {"no crease past 180", "--render cube.obj --crease 181", 1, "", "--crease needs an angle"},
        {"no crease of words", "--render cube.obj --crease flat", 1, "", "--crease needs an angle"},
        {"no line of no width", "--render cube.obj --line-width 0", 1, "", "--line-width needs OUTLINE[,CREASE]"},
        {"no third line width", "--render cube.obj --line-width 1,2,3", 1, "", "--line-width needs OUTLINE[,CREASE]"},
        {"no dpi of 0", "--render cube.obj --dpi 0", 1, "", "--dpi needs dots an inch"},
        {"no paper of that name", "--render cube.obj --paper b5", 1, "", "--paper needs a4, a3 or letter"},
    };
    for (const LineCase &c : cases) {
        std::string dir = testkit::testdir() + "/";
        testkit::writefile(dir + "wide.drw", std::string(wide));
        testkit::writefile(dir + "wide.txt", std::string(wide));
        testkit::writefile(dir + "cube.obj", std::string(cubeobj));
        testkit::writefile(dir + "broken.obj", std::string("f 1 2 3\nthis is no model\n"));
        testkit::writefile(dir + "meshes.drw", std::string("mesh cube.obj\nmesh cube.obj scale 2\n"));
        testkit::writefile(dir + "mixed.drw", std::string("mesh cube.obj\nface 1 0 0 0 1 0 0 0 1 0\n"));
        testkit::writefile(dir + "job.fsc", std::string(job));
        std::string deep = dir + std::string(70, 'm');
        std::system(("mkdir -p " + dir + "sub " + deep).c_str());
        testkit::writefile(deep + "/cube.obj", std::string(cubeobj));
        ProgRun r = runfacet(dir, c.args);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
        if (c.out == "\x89PNG") {
            EXPECT_EQ(r.out.substr(0, 4), c.out) << c.what;   // a picture, its bytes only
        } else if (c.out != "*") {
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

// The bounding box of the pixels that differ from the corner's colour: x0, y0, x1, y1.
static std::array<int, 4> extent(const Shot &s)
{
    std::array<int, 4> box = {s.w, s.h, -1, -1};
    auto at = [&](int x, int y, int c) { return int(s.rgb[(size_t(y) * s.w + x) * 3 + c]); };
    for (int y = 0; y < s.h; y++)
        for (int x = 0; x < s.w; x++) {
            int d = 0;
            for (int c = 0; c < 3; c++) d += std::abs(at(x, y, c) - at(0, 0, c));
            if (d < 40) continue;
            box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
        }
    return box;
}

// A model file on the command line is framed: it fills at least half the picture one way and
// touches no border, with the default shot or with the model's own camera (duck, human).
TEST(CommandLine, ModelsAreFramed)
{
    const std::string models = "/usr/share/assimp/models/";
    for (const char *m : {"OBJ/spider.obj", "OBJ/WusonOBJ.obj", "STL/Spider_binary.stl", "Collada/duck.dae",
                          "BLEND/HUMAN.blend", "MD2/sydney.md2"}) {
        std::string dir = testkit::testdir() + "/";
        ProgRun r = runfacet(dir, "--render " + models + m + " --quick --size 160x120 --background 250 -o m.png");
        ASSERT_EQ(r.code, 0) << m << "\n" << r.err;
        Shot s = loadshot(dir + "m.png");
        ASSERT_EQ(s.w, 160) << m;
        std::array<int, 4> b = extent(s);
        EXPECT_TRUE(b[2] - b[0] + 1 >= s.w / 2 || b[3] - b[1] + 1 >= s.h / 2)
            << m << ": " << b[0] << "," << b[1] << " to " << b[2] << "," << b[3];
        EXPECT_TRUE(b[0] > 0 && b[1] > 0 && b[2] < s.w - 1 && b[3] < s.h - 1)
            << m << ": " << b[0] << "," << b[1] << " to " << b[2] << "," << b[3];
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

// The script words that write files make the folders their names name, as -o does; a folder that
// cannot be made stops the script with a message.
TEST(CommandLine, ScriptWordsMakeFolders)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "afile", std::string("a file, not a folder\n"));
    testkit::writefile(dir + "job.fsc", std::string("hardcopy on\nshot day\nquick a/b/day\nevery quick d* out/town\n"
                                                    "turntable 2 quick tt/spin\nslide s/day\ndxb x/day\nquit\n"));
    ProgRun r = runfacet(dir, "-B -Sjob --size 80x60 " + TOWN);
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char *f : {"a/b/day.png", "out/town-DAY.png", "out/town-DUSK.png", "tt/spin-001.png", "tt/spin-002.png",
                          "s/day.fsl", "x/day.dxb"})
        EXPECT_FALSE(testkit::readfile(dir + f).empty()) << f;
    testkit::writefile(dir + "bad.fsc", std::string("hardcopy on\nshot day\nquick afile/day\nquit\n"));
    r = runfacet(dir, "-B -Sbad --size 80x60 " + TOWN);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Cannot make the folder afile for afile/day"), std::string::npos) << r.err;
}

// A drawing whose shot names hold the pattern characters.
static const char *const stars =
    "face 3  -5 -5 0  5 -5 0  5 5 0  -5 5 0\n"
    "camera c target 0 0 0 eye 10 -20 10\n"
    "shot a* c\nshot ab c\nshot b? c\n";

// The options of a cluster: --count says how many pictures the others ask for, --task K makes
// the K-th of them, --frame takes lists and ranges, --skip-existing leaves what is there, a shot
// name copied from --list-shots is that shot, an empty one is quoted.
TEST(CommandLine, ClusterOptions)
{
    const LineCase cases[] = {
        {"how many shots", "--render " + TOWN + " --count -o c/", 0, "3\n", ""},
        {"how many frames", "--render " + TOWN + " --turntable 36 --count", 0, "108\n", ""},
        {"a list and ranges of frames", "--render " + TOWN + " --shot day --turntable 36 --frame 1-4,9 --frame 20 --count",
         0, "6\n", ""},
        {"frames of a pattern", "--render " + TOWN + " --shot 'd*' --turntable 4 --frame 2-3 --count", 0, "4\n", ""},
        {"a range the wrong way", "--render " + TOWN + " --turntable 5 --frame 4-2", 1, "", "a range runs from"},
        {"a frame that is no number", "--render " + TOWN + " --turntable 5 --frame 2-x", 1, "", "--frame needs"},
        {"frames beyond the turntable", "--render " + TOWN + " --turntable 5 --frame 3-6", 1, "", "--frame 6 is beyond"},
        {"the second task", "--render " + TOWN + " --task 2 --quick --size 80x60 -o t/", 0, "", "t/town-DUSK.png written"},
        {"a task of a turntable", "--render " + TOWN + " --shot day --turntable 4 --task 3 --quick --size 80x60 -o t/",
         0, "", "t/town-DAY-003.png written"},
        {"a task beyond the pictures", "--render " + TOWN + " --task 4 -o t/", 1, "", "--task 4 is beyond the 3 pictures"},
        {"a shot named with a star", "--render stars --shot 'a*' --count", 0, "1\n", ""},
        {"that shot made", "--render stars --shot 'A*' --quick --size 80x60 -o s/", 0, "", "s/stars-A*.png written"},
        {"a pattern still matches", "--render stars --shot 'a?' --count", 0, "2\n", ""},
        {"a question mark taken literally", "--render stars --shot 'B?' --count", 0, "1\n", ""},
        {"an empty name", "--render " + TOWN + " --shot '' -o e/", 1, "", "no shot named \"\" (its shots: DAY DUSK STREET)"},
    };
    for (const LineCase &c : cases) {
        std::string dir = testkit::testdir() + "/";
        testkit::writefile(dir + "stars.drw", std::string(stars));
        ProgRun r = runfacet(dir, c.args);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
        EXPECT_EQ(r.out, c.out) << c.what;
        if (*c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.what << "\n" << r.err;
        } else {
            EXPECT_EQ(r.err, "") << c.what;
        }
        EXPECT_TRUE(testkit::readfile(dir + "c/town-DAY.png").empty()) << "--count made a picture";
    }
}

// The tasks 1 to --count make the pictures of one run, byte for byte; --skip-existing then makes
// only a picture that is missing.
TEST(CommandLine, TasksMakeTheRunsPictures)
{
    std::string dir = testkit::testdir() + "/";
    const std::string opts = " --shot 'd*' --turntable 2 --quick --size 80x60 ";
    ProgRun r = runfacet(dir, "--render " + TOWN + opts + "--count");
    ASSERT_EQ(r.out, "4\n");
    ASSERT_EQ(runfacet(dir, "--render " + TOWN + opts + "-o whole/").code, 0);
    for (int k = 1; k <= 4; k++) {
        r = runfacet(dir, "--render " + TOWN + opts + "--task " + std::to_string(k) + " --quiet -o tasks/");
        EXPECT_EQ(r.code, 0) << r.err;
    }
    for (const char *f : {"town-DAY-001.png", "town-DAY-002.png", "town-DUSK-001.png", "town-DUSK-002.png"}) {
        std::vector<uint8_t> a = testkit::readbytes(dir + "whole/" + f);
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_EQ(a, testkit::readbytes(dir + "tasks/" + f)) << f;
    }
    std::remove((dir + "tasks/town-DUSK-001.png").c_str());
    r = runfacet(dir, "--render " + TOWN + opts + "--skip-existing -o tasks/");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("town-DUSK-001.png written"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("DAY frame 1: tasks/town-DAY-001.png is there already"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("town-DAY-001.png written"), std::string::npos) << r.err;
    EXPECT_EQ(testkit::readbytes(dir + "whole/town-DUSK-001.png"), testkit::readbytes(dir + "tasks/town-DUSK-001.png"));
    r = runfacet(dir, "--render " + TOWN + opts + "--skip-existing --quiet -o tasks/");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}
