// Tests of the render record stream: the render file bytes against bytes written out by hand
// from the format tables, the name negotiation, device start-up and failed writes.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "fakedev.h"
#include "platform/platfile.h"
#include "platform/platio.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "shell/globals.h"
#include "ui/outname.h"

using namespace facet;
using namespace facet::test;
using Bytes = std::vector<uint8_t>;

namespace {

// The 40-byte identification block every render file starts with.
const Bytes SIG = {'F', 'A', 'C', 'E', 'T', ' ', 'R', 'E', 'N', 'D', 'E', 'R', ' ', 'F',
                   'I', 'L', 'E', ' ', 'V', 'E', 'R', 'S', 'I', 'O', 'N', ' ', '1', 'W',
                   0x0D, 0x0A, 0x1A, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Header bytes 40..127 for the test device: name, reserved byte, revision, xres 640, yres 350,
// cmapsize, maxint 255, shades 8, aspden 3, aspnum 4, reserved word.
Bytes header(uint8_t revision, uint8_t cmaplo)
{
    // The sizes add up to 40 + 70 + 18 = 128 bytes. Numbers are 16 bits, low byte first: 0x80,
    // 0x02 is 640 and 0x5E, 0x01 is 350. The values must agree with what SetUp and FakeConfig
    // declare, so a change there needs one here.
    Bytes h = SIG;
    const char *name = "TESTDEV /fr";
    // The name field is filled up with zeros to its 70 bytes.
    for (int i = 0; i < 70; i++) h.push_back(i < int(std::strlen(name)) ? uint8_t(name[i]) : 0);
    Bytes rest = {0x00, revision, 0x80, 0x02, 0x5E, 0x01, cmaplo, 0x00, 0xFF, 0x00,
                  0x08, 0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00};
    h.insert(h.end(), rest.begin(), rest.end());
    return h;
}

// Takes the first part by value, so the caller's bytes stay as they are and calls can be nested.
Bytes cat(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class RenderFile : public ::testing::Test {
protected:
    std::string dir, base;
    void SetUp() override
    {
        dir = testkit::testdir("render");
        base = dir + "/pic";
        batch = 1;
        rendfailed = 0;
        // The aspect of 4 to 3 is what header() has written out; unequal numbers also show a swap
        // of the two fields.
        FakeConfig c;
        c.aspnum = 4;
        c.aspden = 3;
        fakestart(c);
    }
    void TearDown() override { platfailafter(0); }   // the disk stays full once it filled
    // Opens the render file through the name negotiation, as a script would.
    void open()
    {
        // Has to follow fakestart, which sets tofile back to 0 and rendfp to null.
        tofile = 1;
        // Only the pointer is handed over, so the text must stay alive until rendfname has used
        // it; base belongs to the fixture.
        scriptarg = base.c_str();
        // A failed ASSERT leaves open() but not the test that called it.
        ASSERT_EQ(rendfname(), 1);
        ASSERT_NE(rendfp, nullptr);
        EXPECT_EQ(scriptarg, nullptr);
        EXPECT_EQ(std::string(outname), base + ".frn");
    }
    Bytes file() { return testkit::readbytes(base + ".frn"); }
    // The file being written: beside its final name until the picture ends.
    Bytes inprogress() { return testkit::readbytes(base + ".frn." + platowner() + ".new"); }
};

TEST_F(RenderFile, StartThenEndIsTheHeaderAlone)
{
    open();
    rendstart();
    rendend(0);
    EXPECT_EQ(rendfp, nullptr);
    Bytes f = file();
    ASSERT_EQ(f.size(), 128u);
    EXPECT_EQ(f, header(3, 0x10));
    // The last letter of the identification text, the 'W' after the version digit.
    EXPECT_EQ(f[27], 0x57);
}

TEST_F(RenderFile, ColourMapPictureRecords)
{
    open();
    rendstart();
    rendclear();
    rendcmapb();
    rendcmap(1, 255, -2, 3);
    rendcmape();
    // A polygon without points still gives a full 9-byte record: the code, flags, both colours and
    // a count of 0.
    PolyRecord empty = mkpoly(5, {});
    rendpoly(&empty);
    // Negative and larger coordinates show the byte order: -1 becomes FF FF and 300 becomes 2C 01.
    PolyRecord two = mkpoly(7, {{10, 20}, {-1, 300}});
    two.flags = 4;
    rendpoly(&two);
    rendclear();
    rendend(0);
    // The closing 0x06 is the last rendclear. No record follows it to carry it out, so rendend
    // must write it.
    Bytes recs = {0x06, 0x07,
                  0x08, 0x01, 0x00, 0xFF, 0x00, 0xFE, 0xFF, 0x03, 0x00,
                  0x09,
                  0x0A, 0x00, 0x00, 0x05, 0x00, 0x05, 0x00, 0x00, 0x00,
                  0x0A, 0x04, 0x00, 0x07, 0x00, 0x07, 0x00, 0x02, 0x00,
                  0x0A, 0x00, 0x14, 0x00, 0xFF, 0xFF, 0x2C, 0x01,
                  0x06};
    EXPECT_EQ(file(), cat(header(3, 0x10), recs));
}

TEST_F(RenderFile, DirectColourPictureRecords)
{
    FakeConfig c;
    c.aspnum = 4;
    c.aspden = 3;
    // A colour map of size 0 makes this a direct-colour device; the header then carries revision 4
    // instead of 3.
    c.cmapsize = 0;
    fakestart(c);
    open();
    rendstart();
    rendcrange(0.25, 0.0, 2.0, 1, 0.0, 0.0, 0.5);
    ColourPolyRecord p = mkcpoly(1.0, 0.0, 0.0, 1.0, {});
    rendcpoly(&p);
    ColourPolyRecord v = mkcpoly(1.0, 0.0, 0.0, 1.0, {{1, 2}});
    v.flags = CPOLY_VSHADE;
    v.vshade[0] = 2.0;
    v.vshade[1] = 99.0;   // beyond n: not written
    rendcpoly(&v);
    rendend(0);
    // Doubles are written as 8 bytes, low byte first, so 1.0 ends in F0 3F.
    const Bytes zero8(8, 0), one = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, two = {0, 0, 0, 0, 0, 0, 0, 0x40};
    const Bytes half = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}, quarter = {0, 0, 0, 0, 0, 0, 0xD0, 0x3F};
    Bytes crange = {0x0C};
    // The order in the file differs from that of the arguments: 0.0 and 2.0 come first, then the
    // 16-bit 1, then 0.0, 0.0, 0.5, and the leading argument 0.25 goes last. That makes 1 + 16 + 2
    // + 32 = 51 bytes.
    for (const Bytes *b : {&zero8, &two}) crange = cat(crange, *b);
    crange = cat(crange, {0x01, 0x00});
    for (const Bytes *b : {&zero8, &zero8, &half, &quarter}) crange = cat(crange, *b);
    ASSERT_EQ(crange.size(), 51u);
    Bytes colours;
    // Both colours, three numbers each, and then the shade: seven doubles, 56 bytes. With the
    // code, flags and count the empty polygon has 61.
    for (const Bytes *b : {&one, &zero8, &zero8, &one, &zero8, &zero8, &one}) colours = cat(colours, *b);
    Bytes cpoly = cat(cat({0x0D, 0x00, 0x00}, colours), {0x00, 0x00});
    ASSERT_EQ(cpoly.size(), 61u);
    // The flag puts one shade for each point behind the coordinates, here a single 2.0 for the
    // point 1,2.
    Bytes vpoly = cat(cat(cat({0x0D, 0x10, 0x00}, colours), {0x01, 0x00, 0x01, 0x00, 0x02, 0x00}), two);
    EXPECT_EQ(file(), cat(cat(cat(header(4, 0x00), crange), cpoly), vpoly));
}

TEST_F(RenderFile, OneByteRecordsRideWithTheNextWrite)
{
    open();
    rendstart();
    rendclear();
    rendcmapb();
    // Nothing of the two waiting records has reached the file yet.
    std::fflush(rendfp);
    // The flush rules out stdio's buffer as the reason why the bytes are absent: 128 is the header
    // alone.
    EXPECT_EQ(inprogress().size(), 128u);
    rendcmap(0, 1, 2, 3);
    std::fflush(rendfp);
    // The two waiting bytes go out ahead of the colour entry, which has a code and four 16-bit
    // values, 9 bytes.
    EXPECT_EQ(inprogress().size(), 128u + 2 + 9);
    rendend(0);
}

TEST_F(RenderFile, AFailedWriteSetsRendfailedAndTheFileIsDeletedAtTheEnd)
{
    open();
    rendstart();
    // Set after rendstart, so that the header gets through and the polygon's write is the one that
    // fails.
    platfailafter(1);
    PolyRecord p = mkpoly(1, {{0, 0}, {5, 0}, {0, 5}});
    rendpoly(&p);
    EXPECT_EQ(rendfailed, 1);
    rendpoly(&p);   // still sent to the device
    EXPECT_EQ(fakelog.back().substr(0, 4), "poly");
    rendend(0);
    struct stat st;
    EXPECT_NE(::stat((base + ".frn").c_str(), &st), 0);
}

TEST_F(RenderFile, AnOlderFileIsKeptAtEveryFailureAndTheMessageSaysWhy)
{
    // The cases are kept as plain function pointers, so their lambdas capture nothing and work on
    // the global render state.
    struct Case {
        const char *what;
        void (*run)();        // from the negotiation on
        const char *reason;   // part of the message; null: no message
    } cases[] = {
        {"the pass ends before the picture", [] { rendabandon(); }, "it was not finished"},
        {"the last write fails", [] {
             rendstart();
             rendclear();             // a one-byte record waits for the end
             // The header is already out and the clear still waits, so the failure first strikes
             // inside rendend.
             platfailafter(1);
             rendend(0);
         }, "No space left on device"},
        {"the header fails", [] {
             // Set before rendstart, so the header itself fails; rendend must still report it and
             // clean up.
             platfailafter(1);
             rendstart();
             rendend(0);
         }, "No space left on device"},
        {"the sender gives up", [] {
             rendstart();
             rendclear();
             // No disk error is involved here, so the message gives the general reason and not the
             // system's text.
             rendfail();
             rendend(0);
         }, "it was not finished"},
        {"the program stops mid-picture", [] {
             rendstart();
             rendclear();
             // Ends the device with no rendend before it. The older file must survive this too,
             // though no message is expected.
             rendterm();
         }, nullptr},
    };
    for (const Case &c : cases) {
        // The temporary stream closes at the end of the statement, so the older text is on disk
        // before open() runs.
        std::ofstream(base + ".frn") << "older";
        rendfailed = 0;
        open();
        testing::internal::CaptureStderr();
        c.run();
        std::string err = testing::internal::GetCapturedStderr();
        platfailafter(0);
        // Cleared together with the staged failure, so that the next case does not start with this
        // one's error.
        diskerr = 0;
        EXPECT_EQ(rendfp, nullptr) << c.what;
        Bytes f = file();
        EXPECT_EQ(std::string(f.begin(), f.end()), "older") << c.what;
        EXPECT_TRUE(inprogress().empty()) << c.what << ": the temporary file is left";
        if (!c.reason) continue;
        EXPECT_NE(err.find("The render file " + base + ".frn was not written: " + c.reason), std::string::npos)
            << c.what << "\n" << err;
        EXPECT_NE(err.find("older file of that name is kept"), std::string::npos) << err;
    }
    // The last case shut the device down with rendterm; this starts it again.
    fakestart(FakeConfig{});
}

TEST_F(RenderFile, AReplayAfterAnAbandonedPictureRecordsNothing)
{
    open();
    testing::internal::CaptureStderr();
    rendabandon();
    // rendabandon has closed the file and left rendfp null, so these calls reach the device and
    // nothing is recorded.
    rendstart();                 // what a replay does next
    rendclear();
    rendend(0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(file().empty());
    EXPECT_TRUE(inprogress().empty());
}

TEST_F(RenderFile, AFailedHeaderIsDeletedByRendterm)
{
    open();
    platfailafter(1);
    rendstart();
    EXPECT_EQ(rendfailed, 1);
    // There is no rendend here: rendterm alone has to remove the file, and still passes the end on
    // to the device.
    rendterm();
    EXPECT_EQ(rendfp, nullptr);
    struct stat st;
    EXPECT_NE(::stat((base + ".frn").c_str(), &st), 0);
    EXPECT_EQ(fakelog.back(), "term");
}

TEST_F(RenderFile, AFailedPictureDoesNotSpoilTheNextOne)
{
    open();
    testing::internal::CaptureStderr();
    rendstart();
    rendfail();
    // The result tells whether the picture was kept: 0 for the failed one, 1 for the good one
    // below.
    EXPECT_EQ(rendend(0), 0);
    testing::internal::GetCapturedStderr();
    open();
    rendstart();
    EXPECT_EQ(rendfailed, 0);
    rendclear();
    EXPECT_EQ(rendend(0), 1);
    // The header and the single byte of rendclear; nothing of the failed picture is left in it.
    EXPECT_EQ(file().size(), 128u + 1);
}

TEST_F(RenderFile, ANameThatCannotBeCreatedAbandonsTheScriptPicture)
{
    tofile = 1;
    std::string bad = dir + "/no/such/folder/pic";
    scriptarg = bad.c_str();
    testing::internal::CaptureStderr();
    EXPECT_EQ(rendfname(), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(bad + ".frn"), std::string::npos) << err;
    // The name is used up even when the picture is abandoned, so it cannot be taken for a later
    // one.
    EXPECT_EQ(scriptarg, nullptr);
    EXPECT_EQ(rendfp, nullptr);
}

TEST_F(RenderFile, ARefusingDeviceLeavesNoRenderFileBehind)
{
    FakeConfig c;
    c.refuses = true;
    fakestart(c);
    tofile = 1;
    scriptarg = base.c_str();
    // The device refuses at the first name question, and the script's name must not leave a file
    // behind.
    EXPECT_EQ(rendfname(), 0);
    EXPECT_EQ(rendfp, nullptr);
    struct stat st;
    EXPECT_NE(::stat((base + ".frn").c_str(), &st), 0);
}

TEST_F(RenderFile, AScriptNameTooLongIsRefusedNotCut)
{
    tofile = 1;
    // Too long even before the extension is added.
    std::string name(RENDBASELEN, 'x');
    scriptarg = name.c_str();
    testing::internal::CaptureStderr();
    EXPECT_EQ(rendfname(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too long"), std::string::npos);
    EXPECT_EQ(scriptarg, nullptr);
    EXPECT_EQ(rendfp, nullptr);
}

// Names go whole as far as the system takes them; the extension added must fit as well.
TEST_F(RenderFile, AScriptNameIsTakenWholeUpToTheSystemsLimit)
{
    tofile = 1;
    // Changed before open(), which takes the script name, the expected outname and the file read
    // back all from base.
    base = dir + "/" + std::string(200, 'n');
    open();
    rendend(0);
    // rendstart was not called, so not even a header was written.
    EXPECT_EQ(file().size(), 0u);
    // With the 4 characters of ".frn" the length comes to RENDBASELEN + 1.
    std::string nearly(RENDBASELEN - 3, 'x');   // fits, but not with ".frn"
    scriptarg = nearly.c_str();
    testing::internal::CaptureStderr();
    EXPECT_EQ(rendfname(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too long"), std::string::npos);
    EXPECT_EQ(scriptarg, nullptr);
    EXPECT_EQ(rendfp, nullptr);
}

TEST_F(RenderFile, AScriptNameIsUsedOnce)
{
    FakeConfig c;
    c.asks = true;
    fakestart(c);
    // fakestart empties fakelog but not this list, so names from earlier tests could remain.
    fakenames.clear();
    scriptarg = "given";
    // The device asks at the first question and is given the name at the second, which is where
    // fakeentry notes it.
    EXPECT_EQ(rendfname(), 1);   // no render file: the device's question gets the name
    ASSERT_EQ(fakenames.size(), 1u);
    EXPECT_EQ(fakenames[0], "given");
    EXPECT_EQ(scriptarg, nullptr);
}

TEST_F(RenderFile, AnOwnOutputDeviceNeverGetsARenderFile)
{
    FakeConfig c;
    // INIT_HARD is needed as well, since a device started as hard copy without it stops the
    // program.
    c.flags = INIT_NAME | INIT_HARD | INIT_OWNOUT;
    fakestart(c, true);
    rendshard();
    EXPECT_EQ(tofile, 0);
    EXPECT_EQ(rendin.harddev->ownout, 1);
    EXPECT_EQ(rendfname(), 1);
    EXPECT_EQ(rendfp, nullptr);
}

TEST(RenderDevice, DescriptionFromTheAnswer)
{
    FakeConfig c;
    c.xres = 800;
    c.yres = 400;
    c.aspnum = 3;
    c.aspden = 2;
    std::string longname(80, 'n');
    c.name = longname.c_str();
    fakestart(c);
    EXPECT_EQ(curdev->xres, 800);
    // 800 / 400 times the pixel aspect 3 / 2 gives 3.0.
    EXPECT_DOUBLE_EQ(curdev->aspect, 3.0);
    // Of the 80 characters 64 are kept. With " /fr" that makes 68, which fits the 70-byte name
    // field of the file header.
    EXPECT_EQ(std::string(curdev->devname), std::string(64, 'n') + " /fr");
    c.flags = 0;   // no name text
    fakestart(c);
    EXPECT_EQ(std::string(curdev->devname), " /fr");
}

TEST(RenderDevice, InitialisationFlagsSent)
{
    // Static because a lambda used as a plain function pointer cannot capture a local variable.
    static int16_t seen;
    FakeConfig c;
    fakestart(c);
    // Set after fakestart, which clears both flags.
    rendconsole = 1;
    rendrestore = 0;
    hardcopy = 0;
    // Cleared first, so that a value left from the previous start cannot pass for the flags sent
    // now.
    reqput16(&rendin.rendreq, 0, 0);
    // The flags are read before fakeentry runs, because its answer overwrites the same word.
    rendinit([](DeviceRequest *r) { seen = reqget16(r, 0); fakeentry(r); }, nullptr);
    EXPECT_EQ(seen, INIT_CONSOLE);
}

TEST(RenderDeviceDeathTest, FailureAndWrongKindStop)
{
    FakeConfig c;
    c.flags = INIT_FAILED;
    // EXPECT_EXIT runs the start in a child process, so the test itself goes on after each stop.
    EXPECT_EXIT(fakestart(c), testing::ExitedWithCode(255), "could not be started");
    c.flags = INIT_HARD;
    EXPECT_EXIT(fakestart(c), testing::ExitedWithCode(255), "not a display device");
    c.flags = 0;
    EXPECT_EXIT(fakestart(c, true), testing::ExitedWithCode(255), "not a hard-copy device");
}

TEST(RenderView, OnlyForTheConsoleDisplay)
{
    FakeConfig c;
    fakestart(c);
    rendsetwait(0);   // no waiting for the user
    rendview();
    // The start itself is not logged, so an empty log means that rendview sent nothing.
    EXPECT_TRUE(fakelog.empty());
    rendconsole = 1;
    hardcopy = 1;
    rendview();
    EXPECT_TRUE(fakelog.empty());
    hardcopy = 0;
    rendview();
    EXPECT_EQ(fakelog, (std::vector<std::string>{"start 1", "end"}));
    // The setting outlives the test, so waiting is switched on again.
    rendsetwait(1);
}

}
