// threads_test.cpp -- one picture on any number of threads: the town, a quarter of the IFC
// house (when the test models are installed) and a dense heap of crossing triangles, rendered
// to a render file, PNG, SVG and PDF on 1, 2 and 7 threads, are the same byte for byte; and the
// thread setting is read strictly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <unistd.h>

#include "pipeline/scenefile.h"
#include "model/importer.h"
#include "shellrun.h"
#include "testkit.h"

using namespace facet;

namespace {

const std::string TOWN = std::string(FACET_SOURCE_DIR) + "/samples/town";
const char *const HOUSE = "/usr/share/assimp/models/IFC/AC14-FZK-Haus.ifc";

// The faces of s as drawing lines, and a shot MAIN looking at their middle from eye (given as
// multiples of the scene's reach from its middle).
std::string drawingof(const Scene &s, double ex, double ey, double ez)
{
    std::string d;
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
    char num[64];
    for (size_t f = 0; f + 1 < s.starts.size(); f++) {
        d += "face " + std::to_string(s.colours[f]);
        for (int32_t v = s.starts[f]; v < s.starts[f + 1]; v++)
            for (int k = 0; k < 3; k++) {
                double c = s.verts[3 * size_t(v) + k];
                lo[k] = std::fmin(lo[k], c), hi[k] = std::fmax(hi[k], c);
                std::snprintf(num, sizeof num, " %.9g", c);
                d += num;
            }
        d += "\n";
    }
    double mid[3], reach = 0;
    for (int k = 0; k < 3; k++) mid[k] = (lo[k] + hi[k]) / 2, reach = std::fmax(reach, hi[k] - lo[k]);
    std::snprintf(num, sizeof num, "%.6g %.6g %.6g", mid[0], mid[1], mid[2]);
    std::string target = num;
    std::snprintf(num, sizeof num, "%.6g %.6g %.6g", mid[0] + ex * reach, mid[1] + ey * reach, mid[2] + ez * reach);
    d += "camera MAIN target " + target + " eye " + num + "\n";
    d += "light SUN distant from " + std::string(num) + " to " + target + "\n";
    d += "shot MAIN MAIN SUN\n";
    return d;
}

// The front left quarter of the house (faces wholly inside it), seen from the front left.
std::string housequarter()
{
    Scene whole, part;
    sceneinit(whole);
    sceneinit(part);
    std::string err;
    MeshOptions opt;
    opt.up = 'y';
    if (meshimport(HOUSE, opt, whole, err) != 1) return "";
    double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
    for (size_t i = 0; i < whole.verts.size(); i++)
        if (i % 3 < 2) lo[i % 3] = std::fmin(lo[i % 3], whole.verts[i]), hi[i % 3] = std::fmax(hi[i % 3], whole.verts[i]);
    for (size_t f = 0; f + 1 < whole.starts.size(); f++) {
        int32_t a = whole.starts[f], n = whole.starts[f + 1] - a;
        bool in = true;
        for (int32_t v = a; v < a + n && in; v++)
            in = whole.verts[3 * size_t(v)] < (lo[0] + hi[0]) / 2 && whole.verts[3 * size_t(v) + 1] < (lo[1] + hi[1]) / 2;
        if (in) sceneaddface(part, whole.colours[f], &whole.verts[3 * size_t(a)], n);
    }
    return drawingof(part, -1.2, -1.5, 0.8);
}

// Triangles of every colour crossing each other in a box: cycles for the stages to cut.
std::string heap()
{
    Scene s;
    sceneinit(s);
    uint32_t seed = 2024;
    auto rnd = [&seed] { return (seed = seed * 1664525u + 1013904223u) / 4294967296.0; };
    for (int t = 0; t < 300; t++) {
        float c[3] = {float(rnd() * 10), float(rnd() * 10), float(rnd() * 10)}, xyz[9];
        for (int k = 0; k < 9; k++) xyz[k] = c[k % 3] + float((rnd() - 0.5) * 4);
        sceneaddface(s, int16_t(1 + t % 7), xyz, 3);
    }
    return drawingof(s, 1.1, -1.4, 0.9);
}

}  // namespace

TEST(Threads, EveryCountGivesTheSameFiles)
{
    struct Case {
        const char *what;
        std::string drawing;              // text of a drawing to write, "" : the town
        const char *shot;
    };
    std::vector<Case> cases = {{"the town", "", "day"}, {"a heap of crossing triangles", heap(), "main"}};
    if (access(HOUSE, R_OK) == 0) {
        cases.push_back({"a quarter of the house", housequarter(), "main"});
        ASSERT_FALSE(cases.back().drawing.empty()) << "the house could not be imported";
    } else std::fprintf(stderr, "%s is not installed (scripts/deps.sh installs it): the house is left out\n", HOUSE);
    const char *const files[] = {"r.frn", "a.png", "b.svg", "c.pdf"};
    for (const Case &c : cases) {
        std::vector<std::vector<uint8_t>> first;
        for (int threads : {1, 2, 7}) {
            std::string dir = testkit::testdir() + "/";
            std::string drawing = TOWN;
            if (!c.drawing.empty()) {
                testkit::writefile(dir + "scene.drw", c.drawing);
                drawing = dir + "scene";
            }
            testkit::writefile(dir + "job.fsc", "tofile on\nshot " + std::string(c.shot) + "\nfull " + dir +
                                                    "r\ntofile off\nhardcopy on\nfull " + dir + "a.png\nfull " +
                                                    dir + "b.svg\nfull " + dir + "c.pdf\n");
            ProgRun r = runfacet(dir, "/B --size 400x300 /S" + dir + "job " + drawing, "",
                                 "FACET_THREADS=" + std::to_string(threads));
            ASSERT_EQ(r.code, 0) << c.what << ", " << threads << " threads\n" << r.err;
            for (size_t k = 0; k < std::size(files); k++) {
                std::vector<uint8_t> bytes = testkit::readbytes(dir + files[k]);
                EXPECT_GT(bytes.size(), 100u) << c.what << ": " << files[k];
                if (threads == 1) first.push_back(bytes);
                else EXPECT_TRUE(bytes == first[k]) << c.what << ": " << files[k] << " on " << threads
                                                    << " threads differs from one thread's";
            }
        }
    }
}

TEST(Threads, TheSettingIsReadStrictly)
{
    struct Case {
        const char *value;
        int code;
        const char *said;                 // in the error stream (nullptr: nothing asked)
    } cases[] = {
        {"0", 1, "FACET_THREADS is the number of threads a picture uses"},
        {"-2", 1, "'-2' is not one"},
        {"1025", 1, "from 1 to 1024"},
        {"99999999999999999999", 1, "is not one"},
        {" 4", 1, "is not one"},
        {"4x", 1, "is not one"},
        {"", 1, "is not one"},
        {"1", 0, nullptr},
        {"1024", 0, nullptr},
    };
    for (const Case &c : cases) {
        std::string dir = testkit::testdir() + "/";
        ProgRun r = runfacet(dir, "--render " + TOWN + " --shot day --quick --size 80x60 -o day.png", "",
                             std::string("FACET_THREADS='") + c.value + "'");
        EXPECT_EQ(r.code, c.code) << c.value << "\n" << r.err;
        if (c.said) {
            EXPECT_NE(r.err.find(c.said), std::string::npos) << c.value << "\n" << r.err;
        }
        EXPECT_EQ(testkit::readbytes(dir + "day.png").empty(), c.code != 0) << c.value;
        EXPECT_TRUE(leftovers(dir).empty()) << c.value;
    }
}
