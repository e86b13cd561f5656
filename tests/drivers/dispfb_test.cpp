// The framebuffer display driver, driven only through the display layer's request block,
// checked through the pixels it leaves on the headless screen and the PNG saved from it.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "drivers/console.h"
#include "drivers/dispfb.h"
#include "drivers/fb.h"
#include "drivers/pngout.h"
#include "drivers/present.h"
#include "testkit.h"
#include "drivers/display.h"

using namespace facet;

namespace {

// An arrow: painted white inside a black outline, the rest of the square keeps the screen.
CursorShape arrow()
{
    // A zero bit in screenmask blacks the pixel out and a one bit in cursormask paints it white.
    // Row r has its leftmost r + 1 pixels in the shape, down to row 11. Row 5 has shape 0xFC00 and
    // cursormask 0x7800: columns 1 to 4 are white, columns 0 and 5 stay black as the outline.
    CursorShape s{};
    s.hotx = 0;
    s.hoty = 0;
    for (int r = 0; r < 16; r++) {
        int len = r < 12 ? r + 1 : 0;
        uint16_t shape = len ? uint16_t(0xFFFF << (16 - len)) : 0;
        s.screenmask[r] = uint16_t(~shape);
        s.cursormask[r] = len > 2 ? uint16_t(shape & (shape << 1) & ~(0x8000)) : 0;
    }
    return s;
}

// Each test gets a freshly started headless screen of 1024 by 768 and stops the drivers
// afterwards. A failed start skips the test body, so the tests can use screen without checking it.
struct Screenful : testing::Test {
    void SetUp() override { ASSERT_EQ(drvstart_headless(1024, 768), 1); }
    void TearDown() override { drvstop(); }

    // The cell at col, row shows ch in fg on bg.
    static ::testing::AssertionResult cellshows(int col, int row, unsigned char ch, int fg, int bg)
    {
        int cw = screen->colwidth, rh = screen->rowheight;
        for (int r = 0; r < rh; r++)
            for (int c = 0; c < cw; c++) {
                // Glyphs are 8 by 16 with the high bit leftmost. The range tests come first so
                // that a larger cell never indexes past the glyph; its extra pixels must show bg.
                bool on = r < 16 && c < 8 && (fontdata[ch][r] & (0x80 >> c));
                int got = fbget(col * cw + c, row * rh + r);
                if (got != (on ? fg : bg))
                    return ::testing::AssertionFailure() << "cell " << col << "," << row << " pixel " << c << ","
                                                         << r << " is " << got << " for '" << ch << "'";
            }
        return ::testing::AssertionSuccess();
    }
    // True when every pixel of the cell has the one colour, as blank or padded cells do.
    static bool cellis(int col, int row, int colour)
    {
        for (int r = 0; r < screen->rowheight; r++)
            for (int c = 0; c < screen->colwidth; c++)
                if (fbget(col * screen->colwidth + c, row * screen->rowheight + r) != colour) return false;
        return true;
    }
};

}

TEST_F(Screenful, GeometryOfTheDefaultScreen)
{
    EXPECT_EQ(screen->xdots, 1024);
    EXPECT_EQ(screen->ydots, 768);
    EXPECT_EQ(screen->cols, 128);
    EXPECT_EQ(screen->rows, 48);
    EXPECT_EQ(screen->colwidth, 8);
    EXPECT_EQ(screen->rowheight, 16);
    // One text row of 16 lies above the drawing area and one below it: 768 - 32 = 736.
    EXPECT_EQ(screen->gtop, 16);
    EXPECT_EQ(screen->gheight, 768 - 32);
    EXPECT_EQ(screen->info[0], 8);
    EXPECT_EQ(screen->info[1], fbfirstfree);
    EXPECT_EQ(screen->info[2], presheadless);
    EXPECT_EQ(preskind(), presheadless);
}

TEST_F(Screenful, FontHasGlyphs)
{
    int lit = 0;
    for (int r = 0; r < 16; r++) lit += __builtin_popcount(fontdata['A'][r]);
    EXPECT_GT(lit, 10);
    // The space has to be blank, since padded cells are later expected to be one solid colour.
    for (int r = 0; r < 16; r++) EXPECT_EQ(fontdata[' '][r], 0);
}

TEST_F(Screenful, TextAttributes)
{
    // Bit 0 of the attribute sets the ground to 7 and bit 1 greys the letters; without bit 1 the
    // letters are 7, or 0 on the bright ground.
    struct Case {
        int attr, fg, bg;
    } cases[] = {{0, 7, 0}, {1, 0, 7}, {2, fbgrey, 0}, {3, fbgrey, 7}};
    for (const Case &c : cases) {
        int row = 2 + c.attr;
        disptext(3, int16_t(row), int16_t(c.attr), 0, "Wg!");
        EXPECT_TRUE(cellshows(3, row, 'W', c.fg, c.bg));
        EXPECT_TRUE(cellshows(4, row, 'g', c.fg, c.bg));
        EXPECT_TRUE(cellshows(5, row, '!', c.fg, c.bg));
        EXPECT_TRUE(cellis(6, row, 0)) << "written past the text";
    }
}

TEST_F(Screenful, FieldOfWidthTenIsCutOrPadded)
{
    // Colour 3 is laid under both rows first, so that a cell written beyond the field, or left
    // unpadded within it, can be told apart from text ground.
    dispbox(0, 10, 20, 2, 3);
    disptext(0, 10, 0, 10, "ABCDEFGHIJKLMN");
    for (int i = 0; i < 10; i++) EXPECT_TRUE(cellshows(i, 10, "ABCDEFGHIJ"[i], 7, 0));
    EXPECT_TRUE(cellis(10, 10, 3)) << "field longer than 10";
    disptext(0, 11, 1, 10, "AB");
    EXPECT_TRUE(cellshows(1, 11, 'B', 0, 7));
    for (int i = 2; i < 10; i++) EXPECT_TRUE(cellis(i, 11, 7)) << "not padded at " << i;
    EXPECT_TRUE(cellis(10, 11, 3));
}

TEST_F(Screenful, TextStopsAtTheRightEdge)
{
    // Only a, b and c fit, in columns 125 to 127.
    disptext(125, 0, 0, 0, "abcdef");
    EXPECT_TRUE(cellshows(127, 0, 'c', 7, 0));
    disptext(126, 47, 0, 10, "xyz");        // the last cell of the screen
    EXPECT_TRUE(cellshows(127, 47, 'y', 7, 0));
}

TEST_F(Screenful, CellBoxAndPixelBox)
{
    // Cells turn into pixels: columns 5 to 7 cover x 40 to 63 and rows 6 and 7 cover y 96 to 127.
    // The checks take the corners and the pixels just outside.
    dispbox(5, 6, 3, 2, 4);
    EXPECT_EQ(fbget(40, 96), 4);
    EXPECT_EQ(fbget(63, 127), 4);
    EXPECT_EQ(fbget(39, 96), 0);
    EXPECT_EQ(fbget(64, 96), 0);
    EXPECT_EQ(fbget(40, 128), 0);
    dispgbox(200, 300, 5, 3, 2);
    EXPECT_EQ(fbget(200, 300), 2);
    EXPECT_EQ(fbget(204, 302), 2);
    EXPECT_EQ(fbget(205, 302), 0);
    EXPECT_EQ(fbget(204, 303), 0);
    dispgbox(1020, 765, 50, 50, 6);          // clipped at the screen's edge
    EXPECT_EQ(fbget(1023, 767), 6);
    // Clipping must cut the box, not shift it: from -5, ten pixels reach 4, so 5 is left alone.
    dispgbox(-5, -5, 10, 10, 5);
    EXPECT_EQ(fbget(0, 0), 5);
    EXPECT_EQ(fbget(4, 4), 5);
    EXPECT_EQ(fbget(5, 5), 0);
    dispclear();
    EXPECT_EQ(fbget(1023, 767), 0);
    EXPECT_EQ(fbget(40, 96), 0);
}

TEST_F(Screenful, PushThenPopRestoresExactly)
{
    // An uneven pattern, so that a saved area put back at the wrong place would show up in the
    // comparison.
    for (int y = 0; y < 768; y++)
        for (int x = 0; x < 1024; x += 7) fbpixel(x, y, (x + y) % 16);
    disptext(0, 1, 0, 0, "the screen under the menu");
    std::vector<uint8_t> before = fb.pixels;
    dispush(1, 1, 20, 8);
    dispbox(1, 1, 20, 8, 7);
    // Saved areas are given back last in, first out. The first dispop returns the screen with the
    // box of colour 7 on it, the second returns what lay under that box.
    dispush(0, 0, 128, 48);                  // a second, whole-screen level
    disptext(2, 2, 1, 0, "a menu");
    displine(0, 0, 1023, 767, 3, 0xFFFF);
    dispop();
    EXPECT_TRUE(cellis(5, 5, 7)) << "inner level not restored";
    dispop();
    EXPECT_EQ(fb.pixels, before);
    dispop();                                // nothing left: no change
    EXPECT_EQ(fb.pixels, before);
}

TEST_F(Screenful, LineStyles)
{
    // The style is read from its high bit, one bit a pixel: 0xF0F0 gives four drawn, four skipped,
    // beginning at the line's start.
    displine(0, 700, 99, 700, 7, 0xF0F0);
    for (int x = 0; x < 100; x++) EXPECT_EQ(fbget(x, 700), (x % 8) < 4 ? 7 : 0) << x;
    displine(10, 10, 20, 20, 2, 0xFFFF);     // a diagonal, both ends drawn
    for (int i = 0; i <= 10; i++) EXPECT_EQ(fbget(10 + i, 10 + i), 2);
    EXPECT_EQ(fbget(11, 10), 0);
    displine(500, 400, 500, 380, 5, 0xFFFF); // upward
    EXPECT_EQ(fbget(500, 380), 5);
    EXPECT_EQ(fbget(500, 390), 5);
    displine(-100, 5, 2000, 5, 1, 0xFFFF);   // beyond the screen: clipped
    EXPECT_EQ(fbget(0, 5), 1);
    EXPECT_EQ(fbget(1023, 5), 1);
}

TEST_F(Screenful, CursorLeavesNoTrace)
{
    disptext(12, 6, 0, 0, "under the cursor");
    dispbox(10, 10, 4, 2, 5);
    std::vector<uint32_t> before, with, after;
    fbcompose(before);
    // The cursor is laid over the picture only when fbcompose builds it; the stored pixels must
    // stay the same while it is shown.
    std::vector<uint8_t> pixels = fb.pixels;
    CursorShape a = arrow();
    dispcurs(96, 100, &a);
    fbcompose(with);
    EXPECT_EQ(fb.pixels, pixels);
    EXPECT_NE(with, before);
    EXPECT_EQ(with[100 * 1024 + 96], 0x000000u) << "outline";
    // Index is y * 1024 + x, so this is row 5, column 2 of an arrow placed at 96, 100.
    EXPECT_EQ(with[105 * 1024 + 98], 0xFFFFFFu) << "inside";
    EXPECT_EQ(with[100 * 1024 + 120], before[100 * 1024 + 120]) << "outside the shape";
    dispcurs(300, 300, &a);                  // moved: the old place is clean
    fbcompose(with);
    EXPECT_EQ(with[105 * 1024 + 98], before[105 * 1024 + 98]);
    dispcurc();
    fbcompose(after);
    EXPECT_EQ(after, before);
}

TEST_F(Screenful, SavedPngShowsTheScreen)
{
    testkit::TempDir tmp;
    dispclear();
    disptext(0, 0, 1, 128, " File  View  Render");
    disptext(2, 2, 0, 0, "Normal text, then a field of ten:");
    disptext(36, 2, 1, 10, "cut here, not shown");
    disptext(2, 3, 2, 0, "Greyed text");
    disptext(2, 4, 3, 0, "Greyed highlighted");
    dispbox(2, 6, 20, 6, 5);
    dispgbox(200, 100, 120, 80, 3);
    displine(0, 300, 1023, 300, 7, 0xF0F0);
    displine(0, 320, 1023, 767, 2, 0xFFFF);
    // Eight swatches side by side, three cells wide, one for each colour from 0 to 7.
    for (int c = 0; c < 8; c++) dispbox(int16_t(30 + 3 * c), 20, 3, 2, int16_t(c));
    dispush(40, 8, 30, 10);
    dispbox(40, 8, 30, 10, 1);
    dispop();
    CursorShape a = arrow();
    dispcurs(500, 200, &a);
    std::string path = tmp.file("screen.png");
    // The cursor is still shown here, so the saved file has to match the composed picture with the
    // arrow in it.
    ASSERT_EQ(pressave(path.c_str()), 1);
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    ASSERT_EQ(pngread(path.c_str(), w, h, rgb), 1);
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    std::vector<uint32_t> shown;
    fbcompose(shown);
    for (std::size_t i = 0; i < shown.size(); i++) {
        // Packs the file's red, green and blue bytes as 0xRRGGBB, the form fbcompose delivers.
        uint32_t px = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
        ASSERT_EQ(px, shown[i]) << "pixel " << i % 1024 << "," << i / 1024;
    }
    EXPECT_EQ(shown[130 * 1024 + 220], 0x00FF00u);   // the green pixel box
    // x 40, y 120 is cell 5, 7, inside the box of colour 5 drawn at 2, 6.
    EXPECT_EQ(shown[120 * 1024 + 40], 0x0000FFu);    // the blue cell box
}

TEST(Screen, OtherSizes)
{
    ASSERT_EQ(drvstart_headless(640, 350), 1);
    EXPECT_EQ(screen->cols, 80);
    EXPECT_EQ(screen->rows, 21);
    // 21 rows of 17 take 357 pixel rows, 7 more than the screen has, so the bottom text row is cut
    // short and drawing there must be clipped.
    EXPECT_EQ(screen->rowheight, 17);
    disptext(79, 20, 1, 0, "Z");             // the last cell reaches beyond the last pixel row
    EXPECT_EQ(fbget(639, 349), 7);
    drvstop();
}
