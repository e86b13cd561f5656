// scenefile_test.cpp -- the scene work file writer, checked with a reader of its own that
// takes the bytes at the offsets of the file's tables (little-endian, fixed widths).
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include "testkit.h"
#include "pipeline/scenefile.h"

using namespace facet;

namespace {

std::string tempdir() { return testkit::testdir("scenefile"); }
using testkit::readbytes;

// The test's own decoding of the table fields.
int16_t w16(const std::vector<uint8_t> &b, size_t at) { return (int16_t)(b.at(at) | b.at(at + 1) << 8); }
// Each byte is widened to unsigned before the shift, since a top byte of 0x80 or more shifted by
// 24 would not fit a signed int. The at() calls throw past the end, so a short file fails the test
// instead of being read out of bounds.
int32_t w32(const std::vector<uint8_t> &b, size_t at)
{
    return (int32_t)((uint32_t)b.at(at) | (uint32_t)b.at(at + 1) << 8 | (uint32_t)b.at(at + 2) << 16 | (uint32_t)b.at(at + 3) << 24);
}
double d64(const std::vector<uint8_t> &b, size_t at)
{
    uint64_t u = 0;
    // Runs from the highest byte down, so the byte at the lowest offset ends up as the least
    // significant one.
    for (int i = 7; i >= 0; i--) u = u << 8 | b.at(at + i);
    double d;
    // Copying the bits keeps the exact value, where a cast would convert the integer to a number.
    std::memcpy(&d, &u, 8);
    return d;
}
float f32(const std::vector<uint8_t> &b, size_t at)
{
    uint32_t u = (uint32_t)w32(b, at);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
// Stops at the first zero or at the full width, so a field filled to its last byte needs no
// terminator. The at() in the condition has already checked the index used in the body.
std::string text(const std::vector<uint8_t> &b, size_t at, size_t width)
{
    std::string s;
    for (size_t i = 0; i < width && b.at(at + i); i++) s += (char)b[at + i];
    return s;
}

// Only the two x values vary, which is enough to tell records apart; the rest are constants that
// the layout test looks for. Fields not set here stay zero through the empty initialiser.
ViewRecord view(const char *name, double tx, double ex)
{
    ViewRecord v{};
    std::snprintf(v.name, sizeof v.name, "%s", name);
    v.target[0] = tx;
    v.target[1] = 2;
    v.target[2] = 3;
    v.camera[0] = ex;
    v.camera[1] = -20;
    v.camera[2] = 5.5;
    return v;
}

LightRecord light(const char *name, const char *kind, double intensity)
{
    LightRecord l{};
    std::snprintf(l.name, sizeof l.name, "%s", name);
    std::snprintf(l.kind, sizeof l.kind, "%s", kind);
    l.aim[0] = 1;
    l.aim[1] = 2;
    l.aim[2] = 3;
    l.position[0] = 10;
    l.position[1] = 20;
    l.position[2] = 30;
    l.intensity = intensity;
    return l;
}

// Shots refer to views and lights by index, so NIGHT uses BACK and LAMP. DARK has no lights and
// gives the shortest shot record, and the two faces differ in vertex count so that entries of
// unequal length follow each other.
Scene sample()
{
    Scene s;
    s.views = {view("FRONT", 1, 11), view("BACK", -1, -11)};
    s.lights = {light("SUN", "DISTANT", 0.8), light("LAMP", "POINT", 1.5)};
    s.shots = {{"DAY", 0, {0, 1}}, {"NIGHT", 1, {1}}, {"DARK", 1, {}}};
    const float tri[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float quad[] = {0, 0, 1, 2, 0, 1, 2, 2, 1, 0, 2, 1.25f};
    sceneaddface(s, 3, tri, 3);
    sceneaddface(s, 250, quad, 4);
    return s;
}

}  // namespace

TEST(SceneFile, WritesTheTablesAsLaidOut)
{
    std::string dir = tempdir(), path = dir + "/facet.scn";
    Scene s = sample();
    std::string err;
    // Starts at a value no file position can have, so the comparison with the header fails if the
    // writer leaves it unset.
    int32_t offset = -1;
    ASSERT_EQ(scenewrite(path.c_str(), s, err, &offset), 1) << err;
    std::vector<uint8_t> b = readbytes(path);

    EXPECT_EQ(text(b, 0, 32), scenesig);
    // The counts are asserted because every later offset depends on them; going on with wrong ones
    // would only report noise.
    ASSERT_EQ(w16(b, 32), 2);
    ASSERT_EQ(w16(b, 34), 2);
    ASSERT_EQ(w16(b, 36), 3);
    int32_t faceoff = w32(b, 38);
    EXPECT_EQ(faceoff, offset);

    // The header is 32 bytes of signature, three 2-byte counts and the 4-byte face offset: 32 + 6
    // + 4 = 42.
    size_t at = 42;
    const char *vnames[] = {"FRONT", "BACK"};
    // In a 78-byte view record the target starts at 18 and the camera at 42, three doubles each,
    // so z lies 16 bytes after x.
    for (int i = 0; i < 2; i++, at += 78) {
        EXPECT_EQ(text(b, at, 9), vnames[i]);
        EXPECT_EQ(d64(b, at + 18), i == 0 ? 1 : -1);   // target x
        EXPECT_EQ(d64(b, at + 34), 3);                 // target z
        EXPECT_EQ(d64(b, at + 42), i == 0 ? 11 : -11); // camera x
        EXPECT_EQ(d64(b, at + 58), 5.5);               // camera z
    }
    const char *lnames[] = {"SUN", "LAMP"}, *kinds[] = {"DISTANT", "POINT"};
    // A light takes 9 + 9 bytes of text, 24 for the aim, 24 for the position and 8 for the
    // intensity, 74 in all.
    for (int i = 0; i < 2; i++, at += 74) {
        EXPECT_EQ(text(b, at, 9), lnames[i]);
        EXPECT_EQ(text(b, at + 9, 9), kinds[i]);
        EXPECT_EQ(d64(b, at + 18), 1);    // aim x
        EXPECT_EQ(d64(b, at + 42), 10);   // position x
        EXPECT_EQ(d64(b, at + 58), 30);   // position z
        // An exact comparison works even for 0.8, because the double is stored bit for bit and
        // never passes through text.
        EXPECT_EQ(d64(b, at + 66), i == 0 ? 0.8 : 1.5);
    }
    struct { const char *name; int16_t view; std::vector<int16_t> lights; } shots[] = {
        {"DAY", 0, {0, 1}}, {"NIGHT", 1, {1}}, {"DARK", 1, {}}};
    for (auto &sh : shots) {
        int16_t len = w16(b, at);
        // The length leaves out its own two bytes: 9 for the name, 2 for the view, 2 for the count
        // and 2 per light. DAY with two lights gives 17, DARK gives 13.
        EXPECT_EQ(len, 13 + 2 * (int)sh.lights.size());
        EXPECT_EQ(text(b, at + 2, 9), sh.name);
        EXPECT_EQ(w16(b, at + 11), sh.view);
        ASSERT_EQ(w16(b, at + 13), (int16_t)sh.lights.size());
        for (size_t k = 0; k < sh.lights.size(); k++) EXPECT_EQ(w16(b, at + 15 + 2 * k), sh.lights[k]);
        // Steps over the length field as well as the bytes it counts; without the 2 the next
        // record would be read from the wrong place.
        at += 2 + len;
    }
    ASSERT_EQ((int32_t)at, faceoff);   // the faces follow the shots directly

    // A face entry's length also leaves itself out: 2 bytes of colour, 2 of vertex count and 12
    // per vertex, so 40 for the triangle and 52 for the quad.
    EXPECT_EQ(w16(b, at), 4 + 36);
    EXPECT_EQ(w16(b, at + 2), 3);
    EXPECT_EQ(w16(b, at + 4), 3);
    EXPECT_EQ(f32(b, at + 6 + 12), 1.0f);   // second vertex x
    at += 2 + 40;
    EXPECT_EQ(w16(b, at), 4 + 48);
    EXPECT_EQ(w16(b, at + 2), 250);
    EXPECT_EQ(w16(b, at + 4), 4);
    // Coordinates begin 6 bytes into the entry; three vertices take 36 more and z is 8 into the
    // fourth.
    EXPECT_EQ(f32(b, at + 6 + 36 + 8), 1.25f);   // fourth vertex z
    at += 2 + 52;
    EXPECT_EQ(at, b.size());   // nothing after the last face
}

TEST(SceneFile, CodecsRoundTrip)
{
    Binbuf b;
    ViewRecord v = view("CAM", 4, 5), v2{};
    LightRecord l = light("L", "DISTANT", 2), l2{};
    sceneputview(b, v);
    sceneputlight(b, l);
    ASSERT_EQ(b.bytes.size(), (size_t)(78 + 74));
    // Both records share one buffer, so they must be read in the order they were put: view, then
    // light.
    Bincursor c = binstart(b.bytes.data(), b.bytes.size());
    ASSERT_EQ(scenegetview(c, &v2), 1);
    ASSERT_EQ(scenegetlight(c, &l2), 1);
    EXPECT_STREQ(v2.name, "CAM");
    EXPECT_EQ(v2.camera[2], 5.5);
    EXPECT_STREQ(l2.kind, "DISTANT");
    EXPECT_EQ(l2.intensity, 2);
    ShotRecord sh{};
    EXPECT_EQ(scenegetshot(c, &sh), 0);   // nothing left: the cursor refuses
}

TEST(SceneFile, EmptySceneHasOnlyAHeader)
{
    std::string dir = tempdir(), path = dir + "/empty.scn";
    Scene s;
    std::string err;
    ASSERT_EQ(scenewrite(path.c_str(), s, err), 1);
    std::vector<uint8_t> b = readbytes(path);
    ASSERT_EQ(b.size(), 42u);
    // The face offset is still filled in without any faces and equals the file size.
    EXPECT_EQ(w32(b, 38), 42);
}

TEST(SceneFile, RefusesWhatTheFileCannotHold)
{
    std::string dir = tempdir(), path = dir + "/big.scn";
    Scene s;
    std::vector<float> ring(3 * 6000, 0.0f);
    // The last argument counts vertices, not floats. The entry would need 72004 bytes, far more
    // than its 16-bit length can express.
    sceneaddface(s, 1, ring.data(), 6000);   // 4 + 12 x 6000 bytes is past an entry's limit
    std::string err;
    EXPECT_EQ(scenewrite(path.c_str(), s, err), 0);
    EXPECT_NE(err.find("too many vertices"), std::string::npos) << err;
    EXPECT_NE(access(path.c_str(), F_OK), 0);   // nothing left behind

    // Each table is one block of the reader: 78 and 74 bytes a record, at most allocmax bytes.
    struct Case {
        size_t views, lights;
        int16_t written;
        const char *says;
    } cases[] = {
        {840, 885, 1, ""},
        {841, 0, 0, "cameras"},
        {0, 886, 0, "lights"},
    };
    for (const Case &c : cases) {
        Scene v;
        v.views.resize(c.views);
        v.lights.resize(c.lights);
        // Cleared so that a message from the previous case cannot satisfy the search below.
        err.clear();
        EXPECT_EQ(scenewrite(path.c_str(), v, err), c.written) << c.views << " " << c.lights;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        // Each case starts without the file, so none of them depends on what an earlier one wrote.
        std::remove(path.c_str());
    }
}

TEST(SceneFile, UnwritablePathIsReported)
{
    Scene s = sample();
    std::string err;
    EXPECT_EQ(scenewrite("/nonexistent-dir/x/facet.scn", s, err), 0);
    EXPECT_NE(err.find("/nonexistent-dir/x/facet.scn"), std::string::npos);
}

TEST(SceneFile, NamesAreUpperCutAndUnique)
{
    // Stored names have at most eight characters. A number is appended where it fits, as in LAMP1,
    // and otherwise replaces the tail: FRONTDOO is taken, so FRONTDO1. Clashes are judged after
    // upper-casing, and the number may grow to two digits, as in A10.
    struct Case {
        std::vector<const char *> before;   // names already in the table
        const char *name;
        const char *stored;
    } cases[] = {
        {{}, "frontdoor", "FRONTDOO"},
        {{"FRONTDOO"}, "frontdoor2", "FRONTDO1"},
        {{"FRONTDOO", "FRONTDO1"}, "frontdoorx", "FRONTDO2"},
        {{"LAMP"}, "Lamp", "LAMP1"},
        {{}, "my cam", "MY_CAM"},
        {{}, "", "_"},
        {{"A", "A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9"}, "a", "A10"},
    };
    for (const Case &c : cases) {
        std::vector<ViewRecord> table;
        for (const char *n : c.before) {
            ViewRecord v{};
            std::snprintf(v.name, sizeof v.name, "%s", n);
            table.push_back(v);
        }
        char out[kNameSize];
        // The names in use are reached by a pointer to the first one and a stride of one record,
        // so the table need not be an array of names. An empty table passes null because it has no
        // element 0 to point at.
        scenename(out, c.name, table.empty() ? nullptr : table[0].name, sizeof(ViewRecord), table.size());
        EXPECT_STREQ(out, c.stored) << c.name;
    }
}

// What the reader gives back is what was written; a file cut short or of another kind is refused.
TEST(SceneFile, ReadsBackWhatItWrote)
{
    std::string dir = tempdir(), path = dir + "/back.scn", cut = dir + "/cut.scn", other = dir + "/other.drw";
    Scene s = sample(), r;
    std::string err;
    ASSERT_EQ(scenewrite(path.c_str(), s, err), 1) << err;
    EXPECT_EQ(scenefile(path.c_str()), 1);
    ASSERT_EQ(sceneread(path.c_str(), r, err), 1) << err;
    // The sizes are asserted before the loops, which index r by the counts of s.
    ASSERT_EQ(r.views.size(), s.views.size());
    for (size_t k = 0; k < s.views.size(); k++) {
        EXPECT_STREQ(r.views[k].name, s.views[k].name);
        EXPECT_EQ(std::memcmp(r.views[k].camera, s.views[k].camera, sizeof s.views[k].camera), 0);
    }
    ASSERT_EQ(r.lights.size(), s.lights.size());
    EXPECT_STREQ(r.lights[1].kind, "POINT");
    EXPECT_EQ(r.lights[1].intensity, 1.5);
    ASSERT_EQ(r.shots.size(), s.shots.size());
    for (size_t k = 0; k < s.shots.size(); k++) {
        EXPECT_STREQ(r.shots[k].name, s.shots[k].name);
        EXPECT_EQ(r.shots[k].view, s.shots[k].view);
        EXPECT_EQ(r.shots[k].lights, s.shots[k].lights);
    }
    // These three hold all the faces, so comparing them whole covers every colour, boundary and
    // coordinate.
    EXPECT_EQ(r.colours, s.colours);
    EXPECT_EQ(r.starts, s.starts);
    EXPECT_EQ(r.verts, s.verts);
    std::vector<uint8_t> b = readbytes(path);
    // Five bytes off the end damage only the last face's coordinates; the header and tables stay
    // intact, so the refusal has to come from reading the faces.
    testkit::writefile(cut, std::string(b.begin(), b.end() - 5));
    EXPECT_EQ(sceneread(cut.c_str(), r, err), 0);
    EXPECT_NE(err.find("Cannot read the scene work file"), std::string::npos) << err;
    // Plain text without the signature: both the check of the file's kind and the reader itself
    // must turn it down.
    testkit::writefile(other, std::string("face 3 0 0 0 1 0 0 0 1 0\n"));
    EXPECT_EQ(scenefile(other.c_str()), 0);
    EXPECT_EQ(sceneread(other.c_str(), r, err), 0);
}
