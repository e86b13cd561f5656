// scriptrend_test.cpp -- many pictures from one command: name patterns, picture names, turntable
// cameras, and the script words every and turntable run by the program.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "outputs/picjob.h"
#include "script/scriptrend.h"
#include "shell/shellrun.h"
#include "testkit.h"

using namespace facet;

// A pattern has to cover the whole name: ? stands for exactly one character, so it fails on DAY,
// and "street" fails on STREE. "all" is an ordinary pattern here, not a word for every shot.
TEST(ScriptRend, PatternsMatchInAnyCase)
{
    struct { const char *pattern, *name; int match; } cases[] = {
        {"*", "DAY", 1},       {"*", "", 1},          {"day", "DAY", 1},     {"d*", "DUSK", 1},
        {"D?Y", "DAY", 1},     {"?", "DAY", 0},       {"*k", "DUSK", 1},     {"*a*", "STREET", 0},
        {"st*t", "STREET", 1}, {"street", "STREE", 0}, {"", "", 1},          {"all", "DAY", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(srmatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

// The width follows the number of frames, not the frame itself: 7 of 36 gives 007 and 42 of 1200
// gives 0042, so names sort in frame order. Frame 0 of 0 adds no number.
TEST(ScriptRend, NamesCountFramesWithAtLeastThreeDigits)
{
    EXPECT_EQ(srname("out/town", "DAY", 0, 0), "out/town-DAY");
    EXPECT_EQ(srname("town", "", 0, 0), "town");
    EXPECT_EQ(srname("town", "DAY", 7, 36), "town-DAY-007");
    EXPECT_EQ(srname("town", "", 12, 36), "town-012");
    EXPECT_EQ(srname("t", "S", 42, 1200), "t-S-0042");
}

TEST(ScriptRend, TurntableKeepsDistanceAndHeight)
{
    // The camera stands 10 units from the target along x and 5 above it; only the horizontal
    // offset turns.
    const double target[3] = {1, 2, 3}, camera[3] = {11, 2, 8};
    double c[3];
    picturncam(target, camera, 1, 4, c);
    EXPECT_EQ(c[0], 11);   // frame 1 is the camera itself, exactly
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(c[2], 8);
    picturncam(target, camera, 2, 4, c);   // a quarter turn, counter-clockwise seen from above
    // The offset (10, 0) becomes (0, 10), so the camera moves to (1, 12). The turned coordinates
    // need a tolerance for rounding; the height is compared exactly.
    EXPECT_NEAR(c[0], 1, 1e-12);
    EXPECT_NEAR(c[1], 12, 1e-12);
    EXPECT_EQ(c[2], 8);
    for (int k = 1; k <= 36; k++) {
        picturncam(target, camera, k, 36, c);
        EXPECT_NEAR(std::hypot(c[0] - 1, c[1] - 2), 10, 1e-9) << k;
    }
}

// Without the extension, as the program takes it; the test adds .drw to read the file.
static const std::string town = std::string(FACET_SOURCE_DIR) + "/samples/town";

// Without a name the pictures take the drawing's, and turntable then adds the current shot:
// town-DAY-001, against t-001 when t is given.
TEST(ScriptRend, ScriptWordsMakeTheirPicturesOrStop)
{
    struct Case {
        const char *script;
        int code;
        std::vector<std::string> files;   // must exist afterwards
        const char *said;                 // on the error stream
    } cases[] = {
        {"hardcopy on\nevery quick d* p\n", 0, {"p-DAY.png", "p-DUSK.png"}, ""},
        {"hardcopy on\nevery\n", 0, {"town-DAY.png", "town-DUSK.png", "town-STREET.png"}, ""},
        {"hardcopy on\nshot dusk\nturntable 2 quick t\n", 0, {"t-001.png", "t-002.png"}, ""},
        {"hardcopy on\nshot day\nturntable 2\n", 0, {"town-DAY-001.png", "town-DAY-002.png"}, ""},
        {"hardcopy on\nevery full zz*\n", 1, {}, "No shot of this scene matches zz*"},
        {"hardcopy on\nturntable 0\n", 1, {}, "turntable needs a number of frames"},
        {"hardcopy on\nturntable many\n", 1, {}, "turntable needs a number of frames"},
    };
    for (const Case &c : cases) {
        std::string dir = testkit::testdir() + "/";
        // Each case works on its own copy, in the folder where the pictures named after the
        // drawing are looked for.
        testkit::writefile(dir + "town.drw", testkit::readfile(town + ".drw"));
        testkit::writefile(dir + "job.fsc", std::string(c.script) + "rem the size keeps it quick\n");
        // 80x60 keeps the many renderings short.
        ProgRun r = runfacet(dir, "-B --size 80x60 -S" + dir + "job " + dir + "town");
        EXPECT_EQ(r.code, c.code) << c.script << r.err;
        for (const std::string &f : c.files)
            EXPECT_FALSE(testkit::readbytes(dir + f).empty()) << c.script << f;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.script << r.err;
    }
}
