// fb.cpp -- the framebuffer: pixels, palette, and the cursor overlay composed for presenters.
#include "drivers/fb.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace facet {

// Holds the one framebuffer and the routines that draw into it, storing palette indices rather
// than colours. Drawing clips to the screen and bumps fb.changes. fbinit must run before drawing,
// as it gives the pixels their size. fbcompose turns indices into colours and lays the cursor over
// the result, leaving fb.pixels untouched.
Framebuffer fb;

static const uint8_t basepalette[16][3] = {
    {0, 0, 0},       {255, 0, 0},     {255, 255, 0},   {0, 255, 0},     // black red yellow green
    {0, 255, 255},   {0, 0, 255},     {255, 0, 255},   {255, 255, 255}, // cyan blue magenta white
    {128, 128, 128}, {72, 72, 72},    {192, 192, 192}, {0, 0, 128},     // grey, dark, light, navy
    {160, 0, 0},     {0, 128, 0},     {96, 96, 96},    {224, 224, 224},
};

void fbinit(int width, int height)
{
    fb.width = std::max(width, 1);
    fb.height = std::max(height, 1);
    fb.pixels.assign(std::size_t(fb.width) * std::size_t(fb.height), 0);
    std::memcpy(fb.palette, basepalette, sizeof basepalette);
    for (int i = fbfirstfree; i < fbcolours; i++)    // a grey ramp until the render device sets them
        fb.palette[i][0] = fb.palette[i][1] = fb.palette[i][2] = uint8_t(i);
    fb.cursoron = 0;
    fb.changes++;
}

void fbsetpalette(int index, uint8_t r, uint8_t g, uint8_t b)
{
    if (index < 0 || index >= fbcolours) return;
    fb.palette[index][0] = r;
    fb.palette[index][1] = g;
    fb.palette[index][2] = b;
    fb.changes++;
}

void fbpixel(int x, int y, int colour)
{
    if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return;
    fb.pixels[std::size_t(y) * fb.width + x] = uint8_t(colour);
    fb.changes++;
}

void fbspan(int y, int x1, int x2, int colour)
{
    // The ends are put in order before clipping, which relies on x1 being the left one.
    if (x1 > x2) std::swap(x1, x2);
    if (y < 0 || y >= fb.height || x2 < 0 || x1 >= fb.width) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, fb.width - 1);
    std::memset(&fb.pixels[std::size_t(y) * fb.width + x1], uint8_t(colour), std::size_t(x2 - x1 + 1));
    fb.changes++;
}

void fbrect(int x, int y, int width, int height, int colour)
{
    if (width <= 0 || height <= 0) return;
    int y2 = std::min(y + height, fb.height);
    // fbspan includes both ends, hence the - 1: x -3 with width 5 spans -3..1 and fills 0..1.
    for (int row = std::max(y, 0); row < y2; row++) fbspan(row, x, x + width - 1, colour);
}

int fbget(int x, int y)
{
    if (x < 0 || y < 0 || x >= fb.width || y >= fb.height) return -1;
    return fb.pixels[std::size_t(y) * fb.width + x];
}

void fbtouch() { fb.changes++; }

static uint32_t rgbof(int index)
{
    const uint8_t *p = fb.palette[index];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// The cursor's effect on one pixel, per the two masks (see CursorShape).
static int cursorpixel(int under, bool keep, bool curbit)
{
    // With keep clear the cursor is solid white or black. With both bits set it inverts: index 2
    // becomes 5, while indices from 8 up have no such partner and turn white.
    if (!keep) return curbit ? 7 : 0;
    if (!curbit) return under;
    return under < 8 ? (under ^ 7) : 7;
}

void fbcompose(std::vector<uint32_t> &rgb)
{
    rgb.resize(fb.pixels.size());
    uint32_t lut[fbcolours];
    // Packing the palette once leaves a single table lookup per pixel.
    for (int i = 0; i < fbcolours; i++) lut[i] = rgbof(i);
    for (std::size_t i = 0; i < fb.pixels.size(); i++) rgb[i] = lut[fb.pixels[i]];
    if (!fb.cursoron) return;
    // The hot spot, not the shape's corner, lies on the cursor position, so the shape may start
    // off the screen; the loops skip those pixels.
    int left = fb.cursorx - fb.cursor.hotx, top = fb.cursory - fb.cursor.hoty;
    for (int r = 0; r < 16; r++) {
        int y = top + r;
        if (y < 0 || y >= fb.height) continue;
        for (int c = 0; c < 16; c++) {
            int x = left + c;
            if (x < 0 || x >= fb.width) continue;
            uint16_t bit = uint16_t(0x8000u >> c);
            bool keep = fb.cursor.screenmask[r] & bit, curbit = fb.cursor.cursormask[r] & bit;
            std::size_t at = std::size_t(y) * fb.width + x;
            int under = fb.pixels[at];
            int shown = cursorpixel(under, keep, curbit);
            if (shown != under) rgb[at] = lut[shown];
        }
    }
}

// Steps from one end to the other with integer error terms, moving in x, y or both. From (0,0) to
// (2,1) err starts at 1 and the points are (0,0), (1,1), (2,1). Parts off the screen are walked
// too and dropped by fbpixel.
void fbline(int x1, int y1, int x2, int y2, int colour, uint16_t style)
{
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    for (int i = 0;; i++) {
        // i counts skipped points as well, so the pattern keeps its phase: 0xF0F0 draws four and
        // skips four.
        if (style & (0x8000u >> (i & 15))) fbpixel(x1, y1, colour);
        // Tested after drawing, so the end point is included and a line of zero length is one
        // point.
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

}
