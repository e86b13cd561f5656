// Scripts run by the program in batch mode, as a user would run them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "../outputs/vecread.h"
#include "outputs/makedxb.h"
#include "shell/shellrun.h"
#include "testkit.h"

static bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

static const std::string town = std::string(FACET_SOURCE_DIR) + "/samples/town";

// Runs SCRIPT (the text) in batch mode on the town (or DRAWING) in a fresh directory; env is
// extra "NAME=value " text.
static ProgRun runscript(const std::string &dir, const std::string &text, const std::string &stdintext = "",
                         const std::string &env = "", const std::string &drawing = town)
{
    testkit::writefile(dir + "job.fsc", text);
    return runfacet(dir, "/B /S" + dir + "job " + drawing, "", env, stdintext);
}

// A drawing of n small triangles in rows of 100, with a shot GRID that sees them all.
static std::string griddrawing(const std::string &dir, int n)
{
    std::string mid = std::to_string(n / 200);
    std::string text = "camera cam target 50 " + mid + " 0 eye 50 " + mid + " 5000\nshot grid cam\n";
    for (int i = 0; i < n; i++) {
        int x = i % 100, y = i / 100;
        text += "face 3 " + std::to_string(x) + " " + std::to_string(y) + " 0 " + std::to_string(x) +
                ".5 " + std::to_string(y) + " 0.5 " + std::to_string(x) + " " + std::to_string(y) + ".5 0.2\n";
    }
    testkit::writefile(dir + "grid.drw", text);
    return dir + "grid";
}

// The number of writes loading DRAWING makes (its scene work file), found by failing the first,
// second, ... write until the scene file is no longer the one that fails; FACET_FAILWRITE counts
// every write of a run, so a test aiming at a later file adds this.
static int loadwrites(const std::string &dir, const std::string &drawing)
{
    int n = 1;
    while (n < 100 && runscript(dir, "rem\n", "", "FACET_FAILWRITE=" + std::to_string(n), drawing)
                              .err.find("scene work file") != std::string::npos)
        n++;
    return n - 1;
}

static size_t occurrences(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

TEST(Batch, RendersAndQuitsAtTheEnd)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runscript(dir, "HardCopy ON\n\n   \t\nshot Day\nquick " + dir + "day\nfull " + dir + "day.svg\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(exists(dir + "day.png"));
    EXPECT_TRUE(exists(dir + "day.svg"));
    EXPECT_NE(r.out.find("Script: shot Day"), std::string::npos);
    EXPECT_TRUE(leftovers(dir).empty());              // the work files go at the end
}

// Two cubes, one in front of the other, with a shot C that sees both.
static std::string cubesdrawing(const std::string &dir)
{
    std::string text = "camera cam target 0.6 1.2 0.3 eye 2 -12 5\nshot c cam\n";
    static const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    const double centres[2][3] = {{0, 0, 0}, {1.2, 2.5, 0.6}};
    for (const auto &c : centres)
        for (const auto &q : quads) {
            text += "face 33";
            for (int k : q)
                for (int a = 0; a < 3; a++) text += " " + std::to_string(c[a] + ((k >> a) & 1 ? 1 : -1));
            text += "\n";
        }
    testkit::writefile(dir + "cubes.drw", text);
    return dir + "cubes";
}

static bool dark(const Shot &s, int x, int y, int below)
{
    const uint8_t *p = &s.rgb[(std::size_t(y) * s.w + x) * 3];
    return p[0] < below && p[1] < below && p[2] < below;
}

// The hidden-line drawing as SVG (hidden parts dashed), read back by rsvg-convert, and as PNG:
// black lines on white, stroked and not filled, and the PNG's lines where the SVG's are.
TEST(Batch, LinesDrawTheVisibleEdges)
{
    std::string dir = testkit::testdir() + "/";
    std::string drawing = cubesdrawing(dir);
    ProgRun r = runscript(dir, "hardcopy on\nshot c\nlines hidden\nfull " + dir + "c.svg\nlines ON\nfull " + dir +
                          "c.png\nlines off\nfull " + dir + "f.svg\n", "", "", drawing);
    ASSERT_EQ(r.code, 0) << r.err;
    std::string svg = testkit::readfile(dir + "c.svg");
    EXPECT_NE(svg.find("stroke-dasharray"), std::string::npos);
    EXPECT_EQ(occurrences(svg, "fill=\"#"), 1u) << "only the paper is filled";
    EXPECT_NE(testkit::readfile(dir + "f.svg").find("fill-rule"), std::string::npos) << "lines off fills again";
    ASSERT_EQ(std::system(("rsvg-convert -o " + dir + "c-svg.png " + dir + "c.svg").c_str()), 0);
    Shot a = loadshot(dir + "c-svg.png"), b = loadshot(dir + "c.png");
    ASSERT_EQ(a.w, 1600);
    ASSERT_EQ(b.w, a.w);
    ASSERT_EQ(b.h, a.h);
    EXPECT_FALSE(dark(a, 2, 2, 250) || dark(b, 2, 2, 250)) << "white paper";
    int lines = 0, apart = 0;
    for (int y = 1; y + 1 < b.h; y++)
        for (int x = 1; x + 1 < b.w; x++) {
            if (!dark(b, x, y, 100)) continue;
            lines++;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; dy++)
                for (int dx = -1; dx <= 1 && !near; dx++) near = dark(a, x + dx, y + dy, 200);
            apart += !near;
        }
    EXPECT_GT(lines, 2000);
    EXPECT_LT(apart, lines / 100) << "the PNG draws the lines the SVG draws";
}

// The words beside lines: the weights reach the file, a crease past the cubes' right angles
// leaves only their outlines, the PDF's page follows dpi and paper.
TEST(Batch, LineWeightsCreaseAndPage)
{
    std::string dir = testkit::testdir() + "/";
    std::string drawing = cubesdrawing(dir);
    ProgRun r = runscript(dir, "hardcopy on\nshot c\nlines on\nlinewidth 3,0.5\nfull " + dir + "w.svg\ncrease 100\nfull " +
                          dir + "o.svg\ndpi 192\nfull " + dir + "d.pdf\npaper A4\nfull " + dir + "a.pdf\n", "", "", drawing);
    ASSERT_EQ(r.code, 0) << r.err;
    std::string w = testkit::readfile(dir + "w.svg"), o = testkit::readfile(dir + "o.svg");
    EXPECT_NE(w.find("stroke-width=\"3\""), std::string::npos) << w;
    EXPECT_NE(w.find("stroke-width=\"0.5\""), std::string::npos) << w;
    EXPECT_EQ(o.find("stroke-width=\"0.5\""), std::string::npos) << "no crease past 100 degrees: " << o;
    EXPECT_LT(o.size(), w.size());
    EXPECT_NE(testkit::readfile(dir + "d.pdf").find("/MediaBox [0 0 600 450]"), std::string::npos);
    EXPECT_NE(testkit::readfile(dir + "a.pdf").find("/MediaBox [0 0 841.89 595.28]"), std::string::npos);
}

// A picture with no faces to draw the edges of (the Mandelbrot set, a replay) comes filled,
// with a note, rather than as blank paper.
TEST(Batch, LinesOfAPictureWithoutFacesFillIt)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runscript(dir, "tofile on\nshot day\nfull " + dir + "rec\ntofile off\nhardcopy on\nlines hidden\nmandel " +
                          dir + "m, -2 1 -1.2 1.2 25 16 10\nplay " + dir + "rec\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(occurrences(r.err, "no faces to draw the edges of"), 2u) << r.err;
    for (const char *name : {"m.png", "facet-1.png"}) {
        Shot s = loadshot(dir + name);
        ASSERT_GT(s.w, 0) << name;
        int inked = 0;
        for (int y = 0; y < s.h; y += 8)
            for (int x = 0; x < s.w; x += 8) inked += dark(s, x, y, 200);
        EXPECT_GT(inked, s.w * s.h / 64 / 4) << name << ": filled, not blank paper";
    }
}

// A face of 6,000 corners, read as pieces: its outline in the wire frame's files, no chord
// between the pieces (the slide and the DXB hold 6,000 lines; the line drawing: lines_test).
TEST(Batch, AFaceReadInPiecesKeepsItsOwnOutline)
{
    std::string dir = testkit::testdir() + "/";
    std::string text = "camera cam target 0 0 0 eye 0 -60 45\nshot c cam\nface 3";
    const int n = 6000;
    for (int k = 0; k < n; k++) {
        double a = 2 * M_PI * k / n;
        text += " " + std::to_string(10 * std::cos(a)) + " " + std::to_string(10 * std::sin(a)) + " 0";
    }
    testkit::writefile(dir + "circle.drw", text + "\n");
    ProgRun r = runscript(dir, "shot c\nslide " + dir + "c\ndxb " + dir + "c\n", "", "", dir + "circle");
    ASSERT_EQ(r.code, 0) << r.err;
    vecread::Slide s = vecread::readslide(testkit::readbytes(dir + "c.fsl"));
    ASSERT_TRUE(s.ok);
    vecread::Dxb d = vecread::readdxb(testkit::readbytes(dir + "c.dxb"), facet::dxbkcolour, facet::dxbkline, facet::dxbkcont);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.lines.size(), size_t(n));
    EXPECT_EQ(s.lines.size(), size_t(n));
    // No line through the inside: the longest DXB line is a side of the polygon.
    double longest = 0;
    for (const auto &l : d.lines) longest = std::max(longest, std::hypot(l.x2 - l.x1, l.y2 - l.y1));
    EXPECT_LT(longest, 0.01);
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
        {"lines maybe", "on, off or hidden"},
        {"crease 200", "from 0 to 180 degrees"},
        {"crease steep", "A number is expected"},
        {"linewidth 0", "Line widths OUTLINE[,CREASE]"},
        {"linewidth 1,x", "Line widths OUTLINE[,CREASE]"},
        {"dpi 0", "Dots an inch"},
        {"paper b5", "a4, a3, letter or off"},
    };
    for (auto &c : cases) {
        std::string dir = testkit::testdir() + "/";
        ProgRun r = runscript(dir, std::string("hardcopy on\n") + c.line + "\nquick " + dir + "after\n");
        EXPECT_EQ(r.code, 1) << c.line;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.line << "\n" << r.err;
        EXPECT_NE(r.err.find("The script stopped at line 2"), std::string::npos) << c.line << "\n" << r.err;
        EXPECT_FALSE(exists(dir + "after.png")) << c.line;
    }
}

TEST(Batch, AFileThatCannotBeMadeStopsTheScript)
{
    struct { const char *line; const char *said; } cases[] = {
        // A missing folder is made; one that is a file cannot be.
        {"full afile/a", "Cannot make the folder afile for afile/a"},
        {"full pic.bmp", "ends in .png, .svg or .pdf"},                      // the device refuses the name
        {"slide afile/s", "Cannot make the folder afile for afile/s"},
        {"dxb afile/d", "Cannot make the folder afile for afile/d"},
        {"mandel m,-2 1 -1 1 40 16 20 99", "Up to seven numbers"},
        {"open nosuch", "Cannot open the drawing"},
    };
    for (auto &c : cases) {
        std::string dir = (testkit::testdir() + "/");
        testkit::writefile(dir + "afile", std::string("a file, not a folder\n"));
        ProgRun r = runscript(dir, std::string("hardcopy on\nshot day\n") + c.line + "\nquick " + dir + "after\n");
        EXPECT_EQ(r.code, 1) << c.line;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.line << "\n" << r.err;
        EXPECT_FALSE(exists(dir + "after.png")) << c.line;
    }
}

TEST(Batch, AFailedWriteKeepsTheOlderFileAndStopsTheScript)
{
    struct { const char *name; int fail; const char *said; } cases[] = {
        {"pic.png", 1, "The picture file"},
        {"pic.svg", 1, "The picture file"},
        {"pic.frn", 3, "The render file"},     // the render file, midway
    };
    int before = loadwrites((testkit::testdir() + "/"), town);
    for (auto &c : cases) {
        std::string dir = (testkit::testdir() + "/");
        std::string env = "FACET_FAILWRITE=" + std::to_string(before + c.fail);
        std::string name = c.name, base = name.substr(0, name.size() - 4);
        testkit::writefile(dir + name, "older");
        std::string job = name.ends_with(".frn") ? "tofile on\nshot day\nfull " + dir + base + "\n"
                                                 : "hardcopy on\nshot day\nfull " + dir + name + "\n";
        ProgRun r = runscript(dir, job + "hardcopy on\nfull " + dir + "after\n", "", env);
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << name << "\n" << r.err;
        EXPECT_FALSE(exists(dir + "after.png")) << name;
        if (!name.ends_with(".frn")) {
            EXPECT_EQ(testkit::readfile(dir + name), "older") << name;
        }
    }
}

TEST(Batch, ADrawingThatCannotBeReadStopsTheScript)
{
    std::string dir = (testkit::testdir() + "/");
    testkit::writefile(dir + "bad.drw", "face 3  0 0 0  1 0 0\n");
    ProgRun r = runscript(dir, "hardcopy on\nopen " + dir + "bad\nfull " + dir + "bad\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("bad.drw line 1"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir + "bad.png"));                     // not the town under its name

    std::string dir2 = (testkit::testdir() + "/");                             // named on the command line
    testkit::writefile(dir2 + "bad.drw", "face 3  0 0 0  1 0 0\n");
    r = runscript(dir2, "hardcopy on\nfull " + dir2 + "pic\n", "", "", dir2 + "bad");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("bad.drw line 1"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(dir2 + "pic.png"));
}

TEST(Batch, APassThatFailsStopsTheScript)
{
    struct { int faces; const char *env; const char *said; } cases[] = {
        {10000, "FACET_MEMORY=30", "with the memory budget of 30 KiB used up"},   // no room for the triangles
        {10000, "FACET_MEMORY=600 FACET_FAILWRITE=", "page file"},      // the page file cannot be written
    };
    for (auto &c : cases) {
        std::string dir = (testkit::testdir() + "/");
        std::string grid = griddrawing(dir, c.faces), env = c.env;
        if (env.ends_with("=")) env += std::to_string(loadwrites(dir, grid) + 1);
        ProgRun r = runscript(dir, "hardcopy on\nshot grid\nquick " + dir + "pic\nrem after\n", "", env, grid);
        EXPECT_EQ(r.code, 1) << c.faces;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.faces << "\n" << r.err;
        EXPECT_FALSE(exists(dir + "pic.png")) << c.faces;
    }
}

// Nothing to draw: the reason says where the scene lies as the camera sees it.
TEST(Batch, NothingToDrawSaysWhereTheSceneLies)
{
    const std::string wall = "face 3  0 0 0  10 0 0  10 10 0  0 10 0\nface 4  0 0 0  10 0 0  10 0 10  0 0 10\n";
    struct { const char *what; std::string drawing; const char *said; } cases[] = {
        {"looking away", wall + "camera c target 100 0 5 eye 50 0 5\n", "The scene is behind the camera"},
        {"flat, looking away", "face 3  0 0 0  10 0 0  10 10 0\ncamera c target 100 0 5 eye 50 0 5\n",
         "The scene is behind the camera"},
        {"below, looking down", "face 3  0 0 0  10 0 0  5 10 0\ncamera c target 5 3 -10 eye 5 3 -5\n",
         "The scene is behind the camera"},
        {"beside the field", wall + "camera c target -50 -100 5 eye -50 20 5\n", "within its field of view"},
    };
    for (auto &c : cases) {
        std::string dir = testkit::testdir() + "/";
        testkit::writefile(dir + "d.drw", c.drawing + "shot c c\n");
        ProgRun r = runscript(dir, "shot c\nquick\n", "", "", dir + "d");
        EXPECT_EQ(r.code, 1) << c.what;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.find("flat"), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.find("view plane"), std::string::npos) << c.what << "\n" << r.err;
    }
}

TEST(Batch, QuitEndsTheScriptWithoutAFailure)
{
    std::string dir = (testkit::testdir() + "/");
    ProgRun r = runscript(dir, "rem first\nquit\nfrobnicate\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("frobnicate"), std::string::npos) << r.err;
}

TEST(Batch, ScreenPicturesAreNamedOnce)
{
    std::string dir = (testkit::testdir() + "/");
    ProgRun r = runscript(dir, "shot day\nquick\nfull\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(occurrences(r.err, "hardcopy on"), 1u) << r.err;
    EXPECT_NE(r.err.find("-R"), std::string::npos) << r.err;

    for (const char *job : {"hardcopy on\nshot day\nquick pic\n", "tofile on\nshot day\nquick rec\n"}) {
        r = runscript((testkit::testdir() + "/"), job);        // an image file, or a render file that keeps it
        EXPECT_EQ(r.code, 0) << job << r.err;
        EXPECT_EQ(r.err.find("hardcopy on"), std::string::npos) << job << r.err;
    }
}

TEST(Batch, AnEmptyShotTakesTheDefaultView)
{
    std::string dir = (testkit::testdir() + "/");
    ProgRun r = runscript(dir, "hardcopy on\nshot day\nfull " + dir + "day\nshot\nfull " + dir + "default\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("Shot name"), std::string::npos) << r.err;   // nothing asked
    std::string day = testkit::readfile(dir + "day.png"), fallback = testkit::readfile(dir + "default.png");
    ASSERT_FALSE(day.empty() || fallback.empty()) << r.err;
    EXPECT_NE(day, fallback);
}

// A note beyond column 82 is dropped; a path running past it is kept whole.
TEST(Batch, ANoteBeyondColumn82IsDroppedAndALongPathKept)
{
    std::string dir = testkit::testdir() + "/";
    std::string deep = dir + std::string(90, 'd') + "/";
    ASSERT_EQ(::mkdir(deep.c_str(), 0755), 0);
    ProgRun r = runscript(dir, "hardcopy on\nshot day" + std::string(76, ' ') + "a note on the shot\nfull " + deep +
                          "day" + std::string(4, ' ') + "another note\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(exists(deep + "day.png")) << r.err;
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
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(exists(dir + "rec.frn")) << r.err;
    EXPECT_FALSE(exists(dir + "after.frn"));

    dir = (testkit::testdir() + "/");              // answered: the replay runs and the script goes on
    r = runscript(dir, "tofile on\nshot day\nfull " + dir + "rec\ntofile off\nplay\nrem after\n",
                  dir + "rec\n");
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST(Batch, AQuestionWithNoAnswerStopsTheScript)
{
    const char *lines[] = {"play", "full", "slide", "dxb"};
    for (const char *line : lines) {
        std::string dir = (testkit::testdir() + "/");
        ProgRun r = runscript(dir, std::string("hardcopy on\nshot day\n") + line + "\nquick " + dir + "after\n");
        EXPECT_EQ(r.code, 1) << line;
        EXPECT_NE(r.err.find("no answer"), std::string::npos) << line << "\n" << r.err;
        EXPECT_FALSE(exists(dir + "after.png")) << line;
    }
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
    EXPECT_EQ(WEXITSTATUS(st), 1) << testkit::readfile(dir + "out.txt");     // a break is no success
    EXPECT_NE(testkit::readfile(dir + "out.txt").find("stopped by SIGINT"), std::string::npos) << testkit::readfile(dir + "out.txt");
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

// Run from the menu screen, a script's picture stays on the screen through the wait after it;
// the next command gives the command screen back.
TEST(Menu, APictureStaysUpThroughTheWaitAfterIt)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "job.fsc", "shot day\nquick\nwait 2\nrem after\nwait 2\n");
    std::string input = "click " + cell(2, 0) + "\nclick " + cell(5, 3) + "\ntext " + dir + "job\n"
                        "key Enter\nwait 1200\nscreen " + dir + "during.png\nwait 2000\nscreen " + dir + "after.png\n";
    ProgRun r = runfacet(dir, town, input);
    EXPECT_EQ(r.code, 0) << r.err;
    Shot during = loadshot(dir + "during.png"), after = loadshot(dir + "after.png");
    ASSERT_FALSE(during.rgb.empty() || after.rgb.empty());
    int area = during.w * (during.h - 64);
    EXPECT_GT(litcount(during, 0, 32, during.w, during.h - 32), area / 2) << "the picture is gone during the wait";
    EXPECT_LT(litcount(after, 0, 32, after.w, after.h - 32), area / 10) << "the command screen did not come back";
}

// In the menu screen an empty shot asks for the name, as View > Shot does (batch mode takes
// the default view: AnEmptyShotTakesTheDefaultView).
TEST(Menu, AnEmptyShotAsksForTheName)
{
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "job.fsc", "shot\n");
    std::string input = "click " + cell(2, 0) + "\nclick " + cell(5, 3) + "\ntext " + dir + "job\n"
                        "key Enter\nwait 500\nscreen " + dir + "asked.png\nkey Esc\n";
    ProgRun r = runfacet(dir, town, input);
    EXPECT_EQ(r.code, 0) << r.err;
    Shot asked = loadshot(dir + "asked.png");
    ASSERT_FALSE(asked.rgb.empty());
    bool listed = false;
    for (int row = 1; row < asked.h / 16 - 1 && !listed; row++)
        listed = celltext(asked, row, 0, asked.w / 8).find("DUSK") != std::string::npos;
    EXPECT_TRUE(listed) << "no shot form listing the shots";
}

TEST(Menu, AWaitSaysHowToStopItAndEscBlankCtrlCStopIt)
{
    // A long wait shows its length and its keys on the prompt line; each stop key ends it at
    // once (and the script with it, as a break); another key does not.
    std::string dir = testkit::testdir() + "/";
    testkit::writefile(dir + "job.fsc", "wait 4\nrem after\n");
    struct Case { const char *what, *key; bool stops; } cases[] = {
        {"Esc", "key Esc", true}, {"blank", "key Space", true}, {"Ctrl-C", "key Ctrl-C", true}, {"x", "text x", false},
    };
    for (const auto &c : cases) {
        std::string input = "wait 300\nscreen " + dir + "waiting.png\n" + c.key + "\nwait 1500\nscreen " + dir +
                            "after.png\n";
        time_t start = time(nullptr);
        ProgRun r = runfacet(dir, "-S" + dir + "job", input, "", "");
        EXPECT_EQ(r.code, 0) << c.what << "\n" << r.err;
        EXPECT_LT(time(nullptr) - start, 20) << c.what;
        Shot waiting = loadshot(dir + "waiting.png"), after = loadshot(dir + "after.png");
        ASSERT_FALSE(waiting.rgb.empty() || after.rgb.empty()) << c.what;
        int row = waiting.h - 16;
        // "Waiting 4 s: Esc, the blank or Ctrl-C stops" runs past column 40.
        EXPECT_GT(litcount(waiting, 40 * 8, row, 44 * 8, waiting.h), 10) << c.what << ": no wait prompt";
        EXPECT_EQ(litcount(after, 40 * 8, row, 44 * 8, after.h) == 0, c.stops) << c.what;
    }
}
