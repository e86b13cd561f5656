// drwload_test.cpp -- the drawing reader: tables of good and bad lines, shots resolved
// after the last line, and a failed load that leaves the work file as it was.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include "geometry/faceblock.h"
#include "testkit.h"
#include "scene/shot.h"
#include "scene/drwload.h"

using namespace facet;

namespace {

// The table rows below fill this by position, so the order views, lights, shots, faces has to stay
// as it is.
struct Counts {
    size_t views, lights, shots, faces;
};

// Inside braces a signed count may not become a size_t by itself, because that conversion is
// narrowing, so the result of scenefaces is cast.
Counts counts(const Scene &s)
{
    return {s.views.size(), s.lights.size(), s.shots.size(), (size_t)scenefaces(s)};
}

// Builds the long light list of the table of bad lines; with n at 0 or below the result is empty.
std::string repeated(const std::string &s, int n)
{
    std::string t;
    for (int i = 0; i < n; i++) t += s;
    return t;
}

}  // namespace

// Each row is parsed into a Scene of its own, so nothing carries over from one text to the next.
// The rows also show that keywords and names match in either case ("FACE", "shot two C" for camera
// c) and that the last line needs no newline.
TEST(DrawingParser, GoodDrawings)
{
    struct Case {
        const char *text;
        Counts want;
    } cases[] = {
        {"", {0, 0, 0, 0}},
        {"# only a comment\n\n   \n", {0, 0, 0, 0}},
        {"face 3 0 0 0 1 0 0 0 1 0", {0, 0, 0, 1}},
        {"FACE 250  0 0 0  1 0 0  1 1 0  0 1 0   # a square\r\n", {0, 0, 0, 1}},
        {"face 1 0,0,0 1,0,0 0,1,0", {0, 0, 0, 1}},   // commas separate like blanks
        {"camera c target 0 0 0 eye 1 2 3", {1, 0, 1, 0}},          // no shot: one per camera
        {"camera c target 0 0 0 eye 1 2 3\ncamera d target 0 0 0 eye -1 2 3\n"
         "light sun distant from 0 0 10 to 0 0 0\nlight lamp point at 1 1 1 intensity 0.5",
         {2, 2, 2, 0}},
        {"shot a c sun\ncamera c target 0 0 0 eye 1 2 3\nlight sun distant from 0 0 10 to 0 0 0",
         {1, 1, 1, 0}},                                              // names known later
        {"camera c target 0 0 0 eye 1 2 3\nshot one c\nshot two C", {1, 0, 2, 0}},
        {"camera \"long name\" target 0 0 0 eye 1 2 3", {1, 0, 1, 0}},
    };
    for (const Case &c : cases) {
        Scene s;
        std::string err;
        // A refused text ends the test here, since the counts of a failed parse would say nothing.
        // "t.drw" is the name used in messages; the empty string is the directory for mesh files,
        // which no row here needs.
        ASSERT_EQ(drwparse(c.text, "t.drw", "", s, err), 1) << c.text << "\n" << err;
        Counts got = counts(s);
        EXPECT_EQ(got.views, c.want.views) << c.text;
        EXPECT_EQ(got.lights, c.want.lights) << c.text;
        EXPECT_EQ(got.shots, c.want.shots) << c.text;
        EXPECT_EQ(got.faces, c.want.faces) << c.text;
    }
}

TEST(DrawingParser, BadDrawingsNameFileLineAndWhat)
{
    const char *cam = "camera c target 0 0 0 eye 1 2 3\n";
    struct Case {
        // A std::string and not a char pointer, because one row holds a NUL byte in the middle.
        // That row gives its length by hand: 8 characters of "face 1 0", the NUL, 7 of "garbage"
        // and 16 for the rest make 32. Without the length the text would end at the NUL and the
        // row would test a short face instead.
        std::string text;
        const char *where;   // "t.drw line N"
        const char *what;    // part of the message
    } cases[] = {
        {"cube 1 2 3", "t.drw line 1", "unknown statement 'cube'"},
        {"\n\nface 3 0 0 0 1 0 0 0 1", "t.drw line 3", "threes"},
        {"face 3 0 0 0 1 0 0", "t.drw line 1", "at least three vertices, found 2"},
        {"face 3 0 0 0 1 0 0 0 x 0", "t.drw line 1", "found 'x'"},
        {cam + std::string("face 1 0\0garbage 0 0 1 0 0 0 1 0", 32), "t.drw line 2", "NUL byte"},   // not read as 0
        {"face", "t.drw line 1", "expected a number (colour number"},
        {"face 256 0 0 0 1 0 0 0 1 0", "t.drw line 1", "0 to 255"},
        {"face 2.5 0 0 0 1 0 0 0 1 0", "t.drw line 1", "0 to 255"},
        {"face 3 0 0 0 1e39 0 0 0 1 0", "t.drw line 1", "'1e39' is too large"},   // no infinite vertex
        // Coordinates beyond the bound never reach the hidden-surface stages.
        {"face 3 3.4e38 0 0 0 1 0 0 0 1", "t.drw line 1",
         "'3.4e38' is too large for the vertex coordinate: coordinates lie within -1e+15 to 1e+15"},
        {"face 3 1e30 1e30 0 1e38 0 0 0 1e34 0", "t.drw line 1", "'1e30' is too large"},
        {"face 1 0 0 0 1 0 0 0 1 0\nface 1 0 0 0 1 0 0 0 1 0\nface 2 0 0 0 1e20 0 0 0 1 0", "t.drw line 3",
         "'1e20' is too large"},
        {"face 3 0 0 0 1 0 0 0 1 -1.0000001e15", "t.drw line 1", "'-1.0000001e15' is too large"},
        {"camera c target 0 0 0 eye 1 2 1e300", "t.drw line 1", "too large for the z of the eye"},
        {"light l point at -1e16 0 0", "t.drw line 1", "too large for the x of the light"},
        {"light l distant from 0 0 1 to 0 2e15 0", "t.drw line 1", "too large for the y of the aim"},
        {"camera c target 0 0 0 eye 1 2", "t.drw line 1", "z of the eye"},
        {"camera c target 0 0 0 at 1 2 3", "t.drw line 1", "expected 'eye'"},
        {"camera c target 1 1 1 eye 1 1 1", "t.drw line 1", "same point"},
        {cam + std::string("camera C target 0 0 0 eye 4 5 6"), "t.drw line 2", "declared twice"},
        {"light l spot at 1 2 3", "t.drw line 1", "point or distant"},
        {"light l point at 1 2 3 intensity", "t.drw line 1", "(intensity)"},
        {"light l point at 1 2 3 intensity -1", "t.drw line 1", "negative"},
        {"light l distant from 1 2 3 to 1 2 3", "t.drw line 1", "two different points"},
        {"light l point at 1 2 3 extra", "t.drw line 1", "expected 'intensity'"},
        {cam + std::string("shot s nocam"), "t.drw line 2", "camera 'nocam'"},
        {cam + std::string("\nshot s c nolight"), "t.drw line 3", "light 'nolight'"},
        {cam + std::string("shot s c\nshot S c"), "t.drw line 3", "declared twice"},
        {"shot s", "t.drw line 1", "camera, but the line ends"},
        {"camera \"open target 0 0 0 eye 1 2 3", "t.drw line 1", "closing"},
        {"mesh", "t.drw line 1", "model file name"},
        {"mesh nothere.obj", "t.drw line 1", "cannot import the model file 'nothere.obj'"},
        {"mesh a.obj scale 0", "t.drw line 1", "above 0"},
        {"mesh a.obj up x", "t.drw line 1", "y or z"},
        {"mesh a.obj colour 300", "t.drw line 1", "0 to 255"},
        {"mesh a.obj size 3", "t.drw line 1", "colour, scale or up"},
        // A shot entry's length word is read signed: 16,378 lights would not fit it.
        {cam + std::string("light l point at 1 2 3\nshot s c") + repeated(" l", 16380),
         "t.drw line 3", "names 16380 lights; a shot holds at most 16377"},
    };
    for (const Case &c : cases) {
        Scene s;
        std::string err;
        EXPECT_EQ(drwparse(c.text, "t.drw", "", s, err), 0) << c.text;
        // rfind with position 0 looks at the start of err only: it gives 0 when the message begins
        // with the place, and npos when the place is missing or stands further on.
        EXPECT_EQ(err.rfind(c.where, 0), 0u) << c.text << "\n" << err;
        EXPECT_NE(err.find(c.what), std::string::npos) << c.text << "\n" << err;
    }
}

// Names are stored in capitals and cut to eight characters, yet statements refer to cameras by the
// full name as written. So frontdoor2 must find the second camera although both names are the same
// after the cut.
TEST(DrawingParser, ShotsTakeNamesCutAndUnique)
{
    Scene s;
    std::string err;
    const char *text =
        "camera frontdoor1 target 0 0 0 eye 1 2 3\n"
        "camera frontdoor2 target 0 0 0 eye 4 5 6\n"
        "light sun distant from 0 0 10 to 0 0 0 intensity 0.7\n"
        "light lamp point at 1 1 1\n"
        "shot evening frontdoor2 lamp sun\n";
    ASSERT_EQ(drwparse(text, "t.drw", "", s, err), 1) << err;
    EXPECT_STREQ(s.views[0].name, "FRONTDOO");
    // Cutting gives FRONTDOO a second time, so the last character makes way for a number:
    // FRONTDO1, still eight characters long.
    EXPECT_STREQ(s.views[1].name, "FRONTDO1");
    ASSERT_EQ(s.shots.size(), 1u);
    EXPECT_STREQ(s.shots[0].name, "EVENING");
    EXPECT_EQ(s.shots[0].view, 1);
    // The lights stand in the order the shot names them, not the order of their declaration: lamp
    // is light 1 and sun is light 0, giving {1, 0}.
    EXPECT_EQ(s.shots[0].lights, (std::vector<int16_t>{1, 0}));
    EXPECT_STREQ(s.lights[0].kind, "DISTANT");
    // Compared exactly, which holds only while the value is kept as a double; 0.7 passed through a
    // float would no longer be equal.
    EXPECT_EQ(s.lights[0].intensity, 0.7);
    // The point after "to" becomes the aim and the one after "from" the position. Their z values
    // differ, 0 and 10, so a swap would show.
    EXPECT_EQ(s.lights[0].aim[2], 0);
    EXPECT_EQ(s.lights[0].position[2], 10);
    EXPECT_STREQ(s.lights[1].kind, "POINT");
    // The lamp line gives no intensity, so this is the default.
    EXPECT_EQ(s.lights[1].intensity, 1.0);
}

// The cameras are declared as b and then a, so the checks tell declaration order from alphabetical
// order: shot 0 is B, and shot 1 uses view 1. The light list holds indexes, also in order of
// declaration.
TEST(DrawingParser, WithoutShotsEveryCameraIsAShotWithAllLights)
{
    Scene s;
    std::string err;
    ASSERT_EQ(drwparse("camera b target 0 0 0 eye 1 2 3\ncamera a target 0 0 0 eye 3 2 1\n"
                       "light x point at 0 0 5\nlight y point at 0 5 5\n",
                       "t.drw", "", s, err), 1) << err;
    ASSERT_EQ(s.shots.size(), 2u);
    EXPECT_STREQ(s.shots[0].name, "B");
    EXPECT_EQ(s.shots[1].view, 1);
    EXPECT_EQ(s.shots[1].lights, (std::vector<int16_t>{0, 1}));
}

TEST(DrawingLoad, FailedLoadKeepsTheWorkFile)
{
    std::string dir = testkit::testdir("drwload");
    std::string good = dir + "/good.drw", bad = dir + "/bad.drw", work = dir + "/facet.scn";
    std::string log = dir + "/log.txt";
    // Sends the messages to a file the test can read back. The variable belongs to the whole
    // process and is therefore unset at the end.
    setenv("FACET_LOG", log.c_str(), 1);
    testkit::writefile(good, "face 3 0 0 0 1 0 0 0 1 0\ncamera c target 0 0 0 eye 5 5 5\n");
    ASSERT_EQ(drwload(good.c_str(), work.c_str()), 1);
    EXPECT_EQ(scenework.facecount, 1);
    std::vector<uint8_t> before = testkit::readbytes(work);
    // Guards the comparisons below: two empty results would be equal and show nothing about the
    // work file.
    ASSERT_GT(before.size(), 42u);

    const char *bads[] = {"face 3 0 0 0 1 0 0\n", "camera c target 0 0 0 eye 5 5\n", "sphere 1\n",
                          "mesh missing.stl\n"};
    for (const char *text : bads) {
        testkit::writefile(bad, std::string("face 1 0 0 0 2 0 0 0 2 0\n") + text);
        // Removed before each load, so the log holds the messages of that load alone and the count
        // of newlines means something.
        std::remove(log.c_str());
        EXPECT_EQ(drwload(bad.c_str(), work.c_str()), 0) << text;
        EXPECT_EQ(testkit::readbytes(work), before) << text;
        EXPECT_EQ(scenework.facecount, 1);
        std::string said = testkit::readfile(log);
        EXPECT_NE(said.find(bad + " line 2:"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;   // one message
    }
    std::remove(log.c_str());
    EXPECT_EQ(drwload((dir + "/none.drw").c_str(), work.c_str()), 0);
    EXPECT_NE(testkit::readfile(log).find("none.drw"), std::string::npos);
    EXPECT_EQ(testkit::readbytes(work), before);
    // A FIFO named as the drawing is refused at once instead of waiting for a writer.
    std::string fifo = dir + "/fifo.drw";
    // mkfifo fails when the name already exists, so the directory must not hold one from an
    // earlier run.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::remove(log.c_str());
    // Opening a FIFO for reading normally blocks until somebody opens it for writing. Nobody does
    // here, so a loader that opened it that way would hang the test at this call.
    EXPECT_EQ(drwload(fifo.c_str(), work.c_str()), 0);
    EXPECT_NE(testkit::readfile(log).find("fifo.drw: it is not a regular file"), std::string::npos)
        << testkit::readfile(log);
    EXPECT_EQ(testkit::readbytes(work), before);
    unsetenv("FACET_LOG");
}

// The numbers are lower limits, so a sample may gain shots, faces or lights without a change here,
// but may not fall below them.
TEST(DrawingSamples, EverySampleLoads)
{
    struct Case {
        const char *file;
        size_t minshots;
    } cases[] = {{"town.drw", 3}, {"lighthouse.drw", 3}, {"gallery.drw", 6}};
    for (const Case &c : cases) {
        Scene s;
        std::string err;
        std::string path = std::string(FACET_SOURCE_DIR) + "/samples/" + c.file;
        ASSERT_EQ(drwread(path.c_str(), s, err), 1) << err;
        EXPECT_GE(s.shots.size(), c.minshots) << c.file;
        EXPECT_GT(scenefaces(s), 50) << c.file;
        EXPECT_GE(s.lights.size(), 2u) << c.file;
    }
}

TEST(DrawingParser, MeshDirectoryWithoutTrailingSlash)
{
    Scene s;
    std::string err;
    // Without a final '/', the parser has to put one between "samples" and
    // "models/lighthouse.obj"; plain joining would look for "samplesmodels/lighthouse.obj".
    std::string dir = std::string(FACET_SOURCE_DIR) + "/samples";
    ASSERT_EQ(drwparse("mesh models/lighthouse.obj", "t.drw", dir.c_str(), s, err), 1) << err;
    EXPECT_GT(scenefaces(s), 0);
}

// Coordinates beyond the drawing's bound never reach the hidden-surface stages: the line
// holding one is named, and nothing of the drawing is loaded.
// Coordinates up to the drawing's bound are taken (those beyond are in the table above).
TEST(DrawingParser, CoordinatesAtTheBoundAreTaken)
{
    Scene s;
    std::string err;
    // The limit itself belongs to the range, with either sign.
    EXPECT_EQ(drwparse("face 3 1e15 0 0 0 -1e15 0 0 0 1", "t.drw", "", s, err), 1) << err;
}

TEST(DrawingParser, LargeFacesBecomePiecesOfTheSameFan)
{
    // The pieces share the face's first vertex, none is larger than a face may be, the scene
    // work file takes them, and their fans from vertex 0 are the whole face's fan.
    std::string dir = testkit::testdir("drwbig");
    const int big = FACE_MAXVERTS;
    // Sizes on both sides of the limit: big still fits in one face, big + 1 is the first that has
    // to be split, and 3 * big + 7 needs several pieces.
    for (int n : {3, 200, big, big + 1, 5459, 3 * big + 7}) {
        std::string text = "face 3";
        // Vertex i stands at x = i, so a vertex can be recognised by its x after the split. The y
        // values run through 0 to 6 to keep the outline off a single straight line.
        for (int i = 0; i < n; i++)
            text += " " + std::to_string(i) + " " + std::to_string(i % 7) + " 0";
        Scene s;
        std::string err;
        ASSERT_EQ(drwparse(text, "t.drw", "", s, err), 1) << n << err;
        std::vector<int> fan;   // the x (the vertex number) of each fan triangle's second corner
        for (int32_t f = 0; f < scenefaces(s); f++) {
            // starts counts vertices and has one entry more than there are faces, so starts[f + 1]
            // is valid for the last face too. verts holds three numbers per vertex, hence the
            // factor 3 below.
            int32_t first = s.starts[f], m = s.starts[f + 1] - first;
            ASSERT_LE(m, FACE_MAXVERTS);
            ASSERT_GE(m, 3);
            EXPECT_EQ(s.verts[3 * first], 0.0f);
            // A piece of m vertices has m - 2 fan triangles: with m = 5, k runs over 1, 2 and 3.
            // Each triangle consists of vertex 0, k and k + 1.
            for (int32_t k = 1; k + 1 < m; k++) {
                int a = (int)s.verts[3 * (first + k)], b = (int)s.verts[3 * (first + k + 1)];
                EXPECT_EQ(b, a + 1);
                fan.push_back(a);
            }
        }
        // Neighbouring pieces may share vertices but no triangles, so together they give the n - 2
        // triangles of the whole face, in order and without gaps.
        ASSERT_EQ((int)fan.size(), n - 2) << n;
        for (int i = 0; i < n - 2; i++) ASSERT_EQ(fan[i], i + 1) << n;
        // A piece holds at most FACE_MAXVERTS - 2 triangles, so this is n - 2 divided by that and
        // rounded up. For n = FACE_MAXVERTS + 1 the numerator is 2 * FACE_MAXVERTS - 4, which
        // gives exactly 2 pieces.
        EXPECT_EQ(scenefaces(s), n <= FACE_MAXVERTS ? 1 : (n - 2 + FACE_MAXVERTS - 3) / (FACE_MAXVERTS - 2));
        EXPECT_EQ(scenewrite((dir + "/facet.scn").c_str(), s, err), 1) << err;
    }
}
