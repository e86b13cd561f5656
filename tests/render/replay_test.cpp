// Tests of render file replay: the same device sees the same records, another size scales
// them, older layouts and revisions, stray tags, and every kind of broken file.
#include <gtest/gtest.h>

#include <cstring>

#include "fakedev.h"
#include "pipeline/project.h"
#include "render/replay.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "shell/globals.h"

using namespace facet;
using namespace facet::test;
using Bytes = std::vector<uint8_t>;
using Log = std::vector<std::string>;

namespace {

class Replay : public ::testing::Test {
protected:
    std::string dir, base;
    void SetUp() override
    {
        dir = testkit::testdir("render");
        base = dir + "/pic";
        batch = 1;   // messages go to the standard error stream
    }
    // Records a picture made by `send` on a device of `cfg`; returns the records the device saw.
    Log record(const FakeConfig &cfg, void (*send)())
    {
        fakestart(cfg);
        tofile = 1;
        scriptarg = base.c_str();
        EXPECT_EQ(rendfname(), 1);
        rendstart();
        send();
        rendend(0);
        return Log(fakelog.begin() + 1, fakelog.end() - 1);
    }
    // Replays `file` on a device of `cfg`: result, the records it sent, the message it gave.
    int play(const FakeConfig &cfg, const std::string &file, Log *log, std::string *msg)
    {
        fakestart(cfg);
        rendstart();
        fakelog.clear();
        testing::internal::CaptureStderr();
        int r = replay(file.c_str());
        *msg = testing::internal::GetCapturedStderr();
        *log = fakelog;
        return r;
    }
};

void cmapall()
{
    sendcmappic();
    PolyRecord empty = mkpoly(3, {});
    rendpoly(&empty);
    rendclear();
}

void colourall()
{
    sendcolourpic();
    ColourPolyRecord v = mkcpoly(0.5, 0.5, 0.5, 1.5, {{1, 2}, {3, 4}, {5, 6}});
    v.flags = CPOLY_VSHADE;
    v.vshade[0] = 0.1;
    v.vshade[1] = 0.2;
    v.vshade[2] = 0.3;
    rendcpoly(&v);
}

FakeConfig direct()
{
    FakeConfig c;
    c.cmapsize = 0;
    return c;
}

TEST_F(Replay, SameDeviceSeesTheSameRecords)
{
    for (FakeConfig c : {FakeConfig{}, direct()}) {
        Log sent = record(c, c.cmapsize ? cmapall : colourall);
        Log got;
        std::string msg;
        EXPECT_EQ(play(c, base, &got, &msg), 1) << msg;
        EXPECT_EQ(got, sent);
        EXPECT_EQ(msg, "");
    }
}

TEST_F(Replay, AnotherSizeScalesTheVertices)
{
    record(FakeConfig{}, sendcmappic);   // 640 x 350
    FakeConfig small;
    small.xres = 320;
    small.yres = 200;
    Log got;
    std::string msg;
    ASSERT_EQ(play(small, base, &got, &msg), 1) << msg;
    // Both factors are 319/639 and every product is truncated.
    Log want = {"clear", "cmapb", "cmap 0 0 0 0", "cmap 1 255 0 0", "cmap 2 0 0 255", "cmape",
                "poly 0 1 1 3 4,4 149,9 74,149",
                "poly 0 2 2 4 199,24 314,24 314,169 199,169"};
    EXPECT_EQ(got, want);
}

TEST_F(Replay, APixelMadeLargerCoversItsWholeCell)
{
    FakeConfig small;
    small.xres = 320;
    small.yres = 200;
    record(small, [] {
        PolyRecord a = mkpoly(1, {{10, 20}});
        PolyRecord b = mkpoly(1, {{11, 20}});
        rendpoly(&a);
        rendpoly(&b);
    });
    // Both factors are 639/319: pixel 10 spans 20 to 22 and its neighbour 22 to 24, sharing
    // an edge; each block's rows lie one below its corners.
    FakeConfig big;
    big.xres = 640;
    big.yres = 400;
    Log got;
    std::string msg;
    ASSERT_EQ(play(big, base, &got, &msg), 1) << msg;
    Log want = {"poly 0 1 1 4 20,39 22,39 22,41 20,41", "poly 0 1 1 4 22,39 24,39 24,41 22,41"};
    EXPECT_EQ(got, want);
    // Made smaller, a pixel stays a pixel.
    small.xres = 160;
    small.yres = 100;
    ASSERT_EQ(play(small, base, &got, &msg), 1) << msg;
    EXPECT_EQ(got[0], "poly 0 1 1 1 4,9");
}

TEST_F(Replay, ATallerPictureIsFittedToTheHeight)
{
    record(FakeConfig{}, sendcmappic);   // 640 x 350 onto 640 x 176: sy = 175/349, sx = sy
    FakeConfig flat;
    flat.yres = 176;
    Log got;
    std::string msg;
    ASSERT_EQ(play(flat, base, &got, &msg), 1) << msg;
    EXPECT_EQ(got[6], "poly 0 1 1 3 5,5 150,10 75,150");
}

// A file written out by hand: the older layout has no device name and its fields start at 28.
Bytes oldfile(uint8_t revision, int16_t cmapsize, const Bytes &records)
{
    Bytes f = {'F', 'A', 'C', 'E', 'T', ' ', 'R', 'E', 'N', 'D', 'E', 'R', ' ', 'F',
               'I', 'L', 'E', ' ', 'V', 'E', 'R', 'S', 'I', 'O', 'N', ' ', '1', 'X'};
    Bytes h = {0, revision, 0x80, 0x02, 0x5E, 0x01, uint8_t(cmapsize), 0, 0xFF, 0, 0x08, 0,
               1, 0, 1, 0, 0, 0};
    f.insert(f.end(), h.begin(), h.end());
    f.resize(std::max<size_t>(f.size(), 40), 0);   // never shorter than the 40-byte block
    f.resize(46);
    f.insert(f.end(), records.begin(), records.end());
    return f;
}

TEST_F(Replay, OlderLayoutRevisionThreeColourRangeAndStrayTags)
{
    // Stray tags 0, 11, 5 and 200; a colour range of 43 bytes (no ambient); the byte after it
    // is read as the next tag (6, a clear).
    Bytes recs = {0x00, 0x0B, 0x0C};
    Bytes d1 = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    for (int i = 0; i < 2; i++) recs.insert(recs.end(), 8, 0);
    recs.push_back(1);
    recs.push_back(0);
    for (int i = 0; i < 3; i++) recs.insert(recs.end(), d1.begin(), d1.end());
    Bytes tail = {0x06, 0x05, 0xC8, 0x0A, 0, 0, 1, 0, 1, 0, 0xFF, 0xFF};
    recs.insert(recs.end(), tail.begin(), tail.end());
    testkit::writefile(base + ".frn", oldfile(3, 0, recs));
    Log got;
    std::string msg;
    ASSERT_EQ(play(direct(), base, &got, &msg), 1) << msg;
    Log want = {"crange 0 0 1 1 1 1 0", "clear", "poly 0 1 1 -1"};
    EXPECT_EQ(got, want);
}

// A file of its header alone holds no picture: the replay says so and fails, the picture ended.
TEST_F(Replay, AHeaderOnlyFileSaysItIsEmpty)
{
    record(FakeConfig{}, [] {});
    Log got;
    std::string msg;
    EXPECT_EQ(play(FakeConfig{}, base, &got, &msg), 0);
    EXPECT_EQ(got, Log{"end"});
    EXPECT_NE(msg.find("holds no picture: it is empty"), std::string::npos) << msg;
}

// Each broken file: its message, result 0, the picture ended once, nothing beyond what was read.
TEST_F(Replay, EveryPrefixOfAValidFile)
{
    Log sent = record(FakeConfig{}, cmapall);
    Bytes whole = testkit::readbytes(base + ".frn");
    // Record ends: the file offsets at which a complete record stops.
    std::vector<size_t> ends = {128, 129, 130, 139, 148, 157, 158, 179, 204, 213, 214};
    ASSERT_EQ(whole.size(), ends.back());
    std::string cut = dir + "/cut";
    for (size_t len = 0; len < whole.size(); len++) {
        testkit::writefile(cut + ".frn", Bytes(whole.begin(), whole.begin() + long(len)));
        Log got;
        std::string msg;
        int r = play(FakeConfig{}, cut, &got, &msg);
        size_t done = 0;
        while (done < ends.size() && ends[done] <= len) done++;
        bool complete = len > 128 && ends[done - 1] == len;   // the header alone is empty
        SCOPED_TRACE("length " + std::to_string(len));
        EXPECT_EQ(r, complete ? 1 : 0);
        Log want(sent.begin(), sent.begin() + long(done ? done - 1 : 0));
        if (!complete) want.push_back("end");
        EXPECT_EQ(got, want);
        EXPECT_EQ(msg.find(len == 128 ? "is empty" : "Cannot read") != std::string::npos, !complete) << msg;
    }
}

struct Broken {
    const char *what;
    std::vector<std::pair<size_t, uint8_t>> edits;   // bytes changed in a valid file
    const char *message;                            // part of the expected message
};

TEST_F(Replay, BrokenFiles)
{
    record(FakeConfig{}, sendcmappic);
    Bytes whole = testkit::readbytes(base + ".frn");
    const size_t poly1 = 128 + 2 + 9 * 3 + 1;   // tag of the first polygon
    const Broken table[] = {
        {"signature", {{3, 'x'}}, "is not a render file"},
        {"revision 5", {{111, 5}}, "made for another device (TESTDEV /fr)"},
        {"revision 1", {{111, 1}}, "another device"},
        {"cmapsize", {{116, 17}}, "another device"},
        {"cmapsize bit 15", {{117, 0x80}}, "another device"},
        {"maxint", {{118, 15}}, "another device"},
        {"shades", {{120, 4}}, "another device"},
        {"device name with control characters", {{45, 0x01}, {116, 17}}, "another device (TESTD)"},
        {"first polygon n above 10", {{poly1 + 7, 11}}, "Cannot read"},
        {"file xres of 1", {{112, 1}, {113, 0}}, "Cannot read"},
        {"file yres of 1", {{114, 1}, {115, 0}}, "Cannot read"},
        {"file aspnum of 0", {{112, 0x7F}, {124, 0}}, "Cannot read"},
    };
    std::string bad = dir + "/bad";
    for (const Broken &b : table) {
        SCOPED_TRACE(b.what);
        Bytes f = whole;
        for (auto [at, v] : b.edits) f[at] = v;
        testkit::writefile(bad + ".frn", f);
        Log got;
        std::string msg;
        EXPECT_EQ(play(FakeConfig{}, bad, &got, &msg), 0);
        EXPECT_NE(msg.find(b.message), std::string::npos) << msg;
        EXPECT_NE(msg.find(bad), std::string::npos) << msg;
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), "end");
        for (const std::string &s : got) EXPECT_NE(s.substr(0, 4), "poly") << s;
    }
}

TEST_F(Replay, OlderLayoutMismatchNamesNoDevice)
{
    testkit::writefile(base + ".frn", oldfile(3, 0, {}));   // a direct-colour file on a colour-map device
    Log got;
    std::string msg;
    EXPECT_EQ(play(FakeConfig{}, base, &got, &msg), 0);
    EXPECT_NE(msg.find("another kind of device"), std::string::npos) << msg;
}

// A colour-map picture with maxint 200: background entry 0, two colours, a polygon of each,
// one whose index lies beyond the map, and a polygon sent before the map ends.
void mappic()
{
    rendclear();
    rendcmapb();
    rendcmap(0, 20, 40, 60);
    rendcmap(1, 200, 0, 100);
    rendcmap(2, 0, 50, 0);
    rendcmap(40, 200, 200, 200);   // beyond the map: ignored
    rendcmape();
    PolyRecord a = mkpoly(1, {{10, 10}, {300, 20}, {150, 300}});
    PolyRecord b = mkpoly(2, {{400, 50}, {630, 50}, {630, 340}, {400, 340}});
    PolyRecord c = mkpoly(99, {{5, 6}});
    rendpoly(&a);
    rendpoly(&b);
    rendpoly(&c);
}

FakeConfig map200()
{
    FakeConfig c;
    c.maxint = 200;
    return c;
}

TEST_F(Replay, AColourMapFileOnADirectColourDeviceBecomesColourPolygons)
{
    record(map200(), mappic);
    Log got;
    std::string msg;
    ASSERT_EQ(play(direct(), base, &got, &msg), 1) << msg;
    // Ambient 1, no normalising: every polygon shows its entry's colour; the background is
    // entry 0; an index beyond the map takes the last entry (never set: black).
    Log want = {"clear", "crange 0 1 0 0.10000000000000001 0.20000000000000001 0.29999999999999999 1",
                "cpoly 0 1 0 0.5 1 0 0.5 1 3 10,10 300,20 150,300",
                "cpoly 0 0 0.25 0 0 0.25 0 1 4 400,50 630,50 630,340 400,340",
                "cpoly 0 0 0 0 0 0 0 1 1 5,6"};
    EXPECT_EQ(got, want);
    EXPECT_EQ(msg, "");

    // On a direct-colour device of another size the vertices are scaled as usual.
    FakeConfig small = direct();
    small.xres = 320;
    small.yres = 200;
    ASSERT_EQ(play(small, base, &got, &msg), 1) << msg;
    EXPECT_EQ(got[2], "cpoly 0 1 0 0.5 1 0 0.5 1 3 4,4 149,9 74,149");
}

TEST_F(Replay, APolygonBeforeTheMapEndsStillGetsAColourRange)
{
    record(map200(), [] {
        rendcmapb();
        rendcmap(1, 0, 200, 0);
        PolyRecord a = mkpoly(1, {{1, 1}, {2, 1}, {1, 2}});
        rendpoly(&a);
    });
    Log got;
    std::string msg;
    ASSERT_EQ(play(direct(), base, &got, &msg), 1) << msg;
    Log want = {"crange 0 1 0 0 0 0 1", "cpoly 0 0 1 0 0 1 0 1 3 1,1 2,1 1,2"};
    EXPECT_EQ(got, want);
}

TEST_F(Replay, OtherIncompatibleDevicesAreStillRefused)
{
    struct Case {
        const char *what;
        FakeConfig file, device;
    };
    FakeConfig stereo = FakeConfig{};
    stereo.cmapsize = int16_t(16 | 0x8000);
    FakeConfig fewer = FakeConfig{};
    fewer.cmapsize = 8;
    const Case table[] = {
        {"direct-colour file on a colour-map device", direct(), FakeConfig{}},
        {"superimposed stereo map on a direct-colour device", stereo, direct()},
        {"a map of another size", FakeConfig{}, fewer},
    };
    for (const Case &c : table) {
        SCOPED_TRACE(c.what);
        record(c.file, [] {});
        Log got;
        std::string msg;
        EXPECT_EQ(play(c.device, base, &got, &msg), 0);
        EXPECT_NE(msg.find("made for another device"), std::string::npos) << msg;
        EXPECT_EQ(got, Log{"end"});
    }
}

// A name is used whole, however long, and its extension may be given in any case.
TEST_F(Replay, LongNamesAndExtensionsInCapitalsOpen)
{
    base = dir + "/" + std::string(150, 'p');
    Log sent = record(FakeConfig{}, sendcmappic);
    ASSERT_EQ(std::string(outname), base + ".frn");
    const std::string loud = dir + "/" + std::string(150, 'P') + ".FRN";
    ASSERT_EQ(std::rename((base + ".frn").c_str(), loud.c_str()), 0);
    for (const std::string &name : {loud, loud.substr(0, loud.size() - 4) + ".FRN"}) {
        Log got;
        std::string msg;
        EXPECT_EQ(play(FakeConfig{}, name, &got, &msg), 1) << msg;
        EXPECT_EQ(got, sent);
    }
    Log got;
    std::string msg;
    EXPECT_EQ(play(FakeConfig{}, loud.substr(0, loud.size() - 4), &got, &msg), 0);   // "P...P.frn"
    EXPECT_NE(msg.find("Cannot open"), std::string::npos) << msg;
}

TEST_F(Replay, AMissingFileCannotBeOpened)
{
    Log got;
    std::string msg;
    EXPECT_EQ(play(FakeConfig{}, dir + "/none", &got, &msg), 0);
    EXPECT_NE(msg.find("Cannot open"), std::string::npos) << msg;
    EXPECT_EQ(got, Log{"end"});
}

TEST_F(Replay, ReplayWritesNoFile)
{
    record(FakeConfig{}, sendcmappic);
    Log got;
    std::string msg;
    ASSERT_EQ(play(FakeConfig{}, base, &got, &msg), 1);
    EXPECT_EQ(rendfp, nullptr);
}

}
