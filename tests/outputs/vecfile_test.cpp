// vecfile_test.cpp -- the record forms of slide and DXB files, written through the line sinks
// and read back with the readers of vecread.h.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "drivers/console.h"
#include "outputs/makedxb.h"
#include "outputs/mslide.h"
#include "outputs/vecfile_int.h"
#include "platform/platio.h"
#include "services/drawdb.h"
#include "base/switcher.h"
#include "testkit.h"
#include "vecread.h"

using namespace facet;

namespace {

// A window at pixels (100, 50) .. (611, 450): slide x = screen x - 100, slide y = 450 - screen y.
class Slide : public ::testing::Test {
protected:
    std::string path;
    FILE *fp = nullptr;
    Window *win = nullptr;
    Window *oldwin = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(drvstart_headless(0, 0));
        win = winmake(100, 50, 611, 450, nullptr);
        win->wstyle = 0xFFFF;
        oldwin = curwin;
        curwin = win;
        path = testkit::testdir("vecfile") + "/t.fsl";
        fp = std::fopen(path.c_str(), "wb");
        slideuse(fp);
        slidereset();
    }
    void TearDown() override
    {
        slideuse(nullptr);
        if (fp) std::fclose(fp);
        curwin = oldwin;
        memfree(win);
        drvstop();
    }
    // A line in slide coordinates, of colour c.
    void line(int c, int X1, int Y1, int X2, int Y2)
    {
        win->wcolour = (int16_t)c;
        wrslide((int16_t)(X1 + 100), (int16_t)(450 - Y1), (int16_t)(X2 + 100), (int16_t)(450 - Y2));
    }
    vecread::Slide finish()
    {
        std::vector<uint8_t> hdr(31, 0);   // the readers want a header in front
        slo(0xFC00);
        std::fclose(fp);
        fp = nullptr;
        std::vector<uint8_t> body = testkit::readbytes(path);
        hdr.insert(hdr.end(), body.begin(), body.end());
        return vecread::readslide(hdr);
    }
};

TEST_F(Slide, RecordFormsChosenByDistanceFromTheLastPoint)
{
    line(3, 10, 10, 50, 50);     // far from (32000, 32000): full vector
    line(3, 60, 20, 10, 10);     // ends where the last began: continuation
    line(3, 30, 30, 40, 45);     // all within 127 of (60, 20): offset vector
    line(3, 158, 30, 30, 30);    // ends at the last point but 128 away: full vector
    line(3, 30, 30, 158, 30);    // -128 is not an offset either: full vector
    line(0, 1, 1, 2, 2);         // colour 0: neither drawn nor written
    line(256, 31, 31, 40, 40);   // colour 256: a record with low byte 0, then an offset vector
    line(256, 40, 50, 31, 31);   // same colour: no colour record; joins: continuation
    vecread::Slide s = finish();
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.kinds, "cvnovvcone");
    struct { int x1, y1, x2, y2, c; } want[] = {
        {10, 10, 50, 50, 3}, {10, 10, 60, 20, 3}, {30, 30, 40, 45, 3},
        {158, 30, 30, 30, 3}, {30, 30, 158, 30, 3}, {31, 31, 40, 40, 0}, {31, 31, 40, 50, 0},
    };
    ASSERT_EQ(s.lines.size(), std::size(want));
    for (size_t i = 0; i < s.lines.size(); i++) {
        const auto &l = s.lines[i];
        // A continuation runs from the last point, so compare the lines undirected.
        bool same = (l.x1 == want[i].x1 && l.y1 == want[i].y1 && l.x2 == want[i].x2 && l.y2 == want[i].y2) ||
                    (l.x1 == want[i].x2 && l.y1 == want[i].y2 && l.x2 == want[i].x1 && l.y2 == want[i].y1);
        EXPECT_TRUE(same) << "line " << i << ": " << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
        EXPECT_EQ(l.colour, want[i].c) << "line " << i;
    }
}

TEST_F(Slide, LinesBeyondTheWindowAreCutToIt)
{
    line(2, -20, 100, 20, 100);    // pokes out on the left
    line(2, 600, 300, 700, 300);   // wholly right of the window
    vecread::Slide s = finish();
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(std::min(s.lines[0].x1, s.lines[0].x2), 0);
    EXPECT_EQ(std::max(s.lines[0].x1, s.lines[0].x2), 20);
}

TEST_F(Slide, FailedWriteStopsFurtherVectors)
{
    line(1, 10, 10, 20, 20);
    platfailafter(1);
    line(1, 30, 30, 300, 300);
    EXPECT_EQ(slidefailed(), 1);
    platfailafter(0);
    line(1, 40, 40, 300, 300);     // not written after the error
    std::fflush(fp);
    EXPECT_EQ(testkit::readbytes(path).size(), 2u + 8u);
}

class Dxb : public ::testing::Test {
protected:
    std::string path;
    FILE *fp = nullptr;
    void SetUp() override
    {
        path = testkit::testdir("vecfile") + "/t.dxb";
        fp = std::fopen(path.c_str(), "wb");
        std::vector<uint8_t> hdr(22, 0);
        std::fwrite(hdr.data(), 1, hdr.size(), fp);
        dxbuse(fp);
        dxbreset();
    }
    void TearDown() override
    {
        dxbuse(nullptr);
        if (fp) std::fclose(fp);
    }
    vecread::Dxb finish()
    {
        std::fputc(0, fp);
        std::fclose(fp);
        fp = nullptr;
        return vecread::readdxb(testkit::readbytes(path), dxbkcolour, dxbkline, dxbkcont);
    }
};

TEST_F(Dxb, TrianglesOfOneColourShareTheColourRecordAndJoin)
{
    // Two triangles of colour 5, handed over edge by edge as the pass does; the second
    // starts at the exact end of the first's last edge.
    double t[4][2] = {{0, 0}, {1, 0}, {0.5, 0.75}, {0, 0}};
    for (int i = 0; i < 3; i++) dxbvec(5, t[i][0], t[i][1], t[i + 1][0], t[i + 1][1]);
    double u[4][2] = {{0, 0}, {0.25, 1}, {0.125, 0.5}, {0, 0}};
    for (int i = 0; i < 3; i++) dxbvec(5, u[i][0], u[i][1], u[i + 1][0], u[i + 1][1]);
    dxbvec(7, 0.5, 0.5, 0.6, 0.6);   // new colour, not joined
    dxbvec(5, 0.6, 0.6, 0.7, 0.7);   // back to an earlier colour: a new colour record; joined
    vecread::Dxb d = finish();
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.kinds, "clnnnnnclcne");
    ASSERT_EQ(d.lines.size(), 8u);
    EXPECT_EQ(d.lines[0].x1, 0.0);
    EXPECT_EQ(d.lines[2].x2, 0.0);
    EXPECT_EQ(d.lines[4].x2, 0.125);
    EXPECT_EQ(d.lines[4].y2, 0.5);
    EXPECT_EQ(d.lines[6].colour, 7);
    EXPECT_EQ(d.lines[7].colour, 5);
    EXPECT_EQ(d.lines[7].x1, 0.6);
}

TEST_F(Dxb, FailedWriteStopsFurtherRecords)
{
    dxbvec(1, 0, 0, 1, 1);
    platfailafter(1);
    dxbvec(1, 0.5, 0.5, 1, 0);
    EXPECT_EQ(dxbfailed(), 1);
    platfailafter(0);
    dxbvec(2, 0, 1, 1, 1);
    std::fflush(fp);
    EXPECT_EQ(testkit::readbytes(path).size(), 22u + 3u + 33u);
}

}
