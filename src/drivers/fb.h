// fb.h -- the framebuffer: 8-bit pixels with a 256-entry palette, and the pointer cursor drawn
// over it. The display driver draws into it, the display render device writes pictures into it,
// the presenters show it and save it as PNG.
//
// Palette: entries 0..7 are the colour numbers (black, red, yellow, green, cyan, blue, magenta,
// white); 8..15 serve the menus and forms; 16..255 belong to the display render device's colour map.
// The cursor is an overlay: it never changes the pixels, so removing it leaves no trace.
#pragma once
#include <cstdint>
#include <vector>
#include "drivers/devices.h"

namespace facet {

constexpr int fbgrey = 8;       // greyed text
constexpr int fbdim = 9;        // dark grey: frames, shadows
constexpr int fblight = 10;     // light grey: highlight background
constexpr int fbsample = 11;    // a colour sample the forms set (display function 12)
constexpr int fbfirstfree = 16; // first entry of the render device's colour map
constexpr int fbcolours = 256;

struct Framebuffer {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;        // width * height palette indices, rows top down
    uint8_t palette[fbcolours][3];      // red, green, blue
    int cursoron = 0;                   // the cursor overlay is shown
    int cursorx = 0, cursory = 0;       // its position (the hot spot)
    CursorShape cursor;                 // its shape
    uint32_t changes = 0;               // bumped by every change; presenters compare it
};

extern Framebuffer fb;

void fbinit(int width, int height);     // size, clear to 0, default palette
void fbsetpalette(int index, uint8_t r, uint8_t g, uint8_t b);
void fbpixel(int x, int y, int colour);             // one pixel, clipped
void fbspan(int y, int x1, int x2, int colour);     // pixels x1..x2 of row y, clipped
void fbrect(int x, int y, int width, int height, int colour);   // filled rectangle, clipped
void fbline(int x1, int y1, int x2, int y2, int colour, uint16_t style);   // pixels where style's bit is set (bit 15 first, repeating)
int fbget(int x, int y);                // palette index at x, y; -1 outside
void fbtouch();                         // note a change made directly in fb.pixels
// What a person sees: the pixels with the cursor over them, as 0xRRGGBB (width * height).
void fbcompose(std::vector<uint32_t> &rgb);

}
