// progress.cpp -- PROGRESS: the progress window. The marker is drawn with the pointer-cursor
// primitive, so it stands in for the pointer cursor while the window is open; it moves (and
// takes its next animation frame) only when its pixel position changes.
#include "pipeline/progress.h"

#include <cstdio>
#include <cstring>

#include "drivers/display.h"

namespace facet {

static int16_t progstyle = 0;   // nonzero animates with the 4-frame set
void (*progwatch)(const char *title, int16_t n);

static int16_t barleft, barlength, bary;   // bar: left end, usable length, baseline (pixels)
static int16_t pctcol, pctrow;             // text cell of the percentage
static int16_t lastx = -1, lastpct = -1;   // marker and percentage last drawn
static int16_t phase;                      // next animation frame
static CursorShape marker;

// Set A: a ball that grows and shrinks (4 frames).
static const uint16_t frames_a[4][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0x0180, 0x0180, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0x03C0, 0x07E0, 0x07E0, 0x03C0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0x07E0, 0x0FF0, 0x1FF8, 0x1FF8, 0x1FF8, 0x1FF8, 0x0FF0, 0x07E0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0x03C0, 0x07E0, 0x07E0, 0x03C0, 0, 0, 0, 0, 0, 0},
};
// Set B: a bar that turns (5 frames).
static const uint16_t frames_b[5][16] = {
    {0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0x000F, 0x003C, 0x00F0, 0x03C0, 0x0F00, 0x3C00, 0xF000, 0, 0, 0, 0, 0, 0},
    {0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180,
     0x0180, 0x0180, 0x0180, 0x0180, 0x0180},
    {0, 0, 0, 0xF000, 0x3C00, 0x0F00, 0x03C0, 0x00F0, 0x003C, 0x000F, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0, 0},
};

void progstart(const char *title) {
    const Screen &s = *screen;
    int16_t mid = s.rows / 2;
    int16_t py = mid * s.rowheight;
    int16_t top = py - (s.rowheight + 18);
    int16_t nrows = (s.rowheight + 17) / s.rowheight + 3;
    int16_t left = s.xdots / 10, right = 9 * s.xdots / 10;
    bary = py - s.rowheight;
    barleft = left;
    barlength = right - left - 16;
    dispush(0, mid - (nrows - 1), s.cols, nrows + 1);

    int16_t x = left - 2 * s.colwidth, y = top - s.rowheight;
    int16_t w = 4 * s.colwidth + (right - left - 1), h = 4 * s.rowheight + 18;
    dispgbox(x, y, w, h, 0);
    int16_t dx = s.colwidth / 2, dy = s.rowheight / 2;
    displine(x + dx, y + dy, x + dx, y + h - dy, 7, 0xFFFF);
    displine(x + dx, y + h - dy, x + w - dx, y + h - dy, 7, 0xFFFF);
    displine(x + w - dx, y + h - dy, x + w - dx, y + dy, 7, 0xFFFF);
    displine(x + w - dx, y + dy, x + dx, y + dy, 7, 0xFFFF);
    const int16_t marks[4] = {left, int16_t(left - 1), right, int16_t(right + 1)};
    for (int16_t mx : marks) displine(mx, bary, mx, bary - 15, 7, 0xFFFF);

    int16_t len = int16_t(std::strlen(title));
    int16_t column = (s.cols - len) / 2;
    disptext(column, mid, 0, 0, title);
    pctrow = mid;
    pctcol = column + len + 3;

    // The marker paints its frame white on a transparent ground; its foot is the bar baseline.
    marker.hotx = 0;
    marker.hoty = 15;
    phase = 0;
    lastpct = -1;
    lastx = -1;
    progshow(0);
}

void progshow(int16_t n) {
    int16_t x = int16_t(int32_t(n) * barlength / 10000 + barleft);
    if (x != lastx) {
        lastx = x;
        int16_t count = progstyle ? 4 : 5;
        const uint16_t *frame = progstyle ? frames_a[0] : frames_b[0];
        if (phase >= count) phase = 0;
        for (int r = 0; r < 16; r++) {
            marker.cursormask[r] = frame[phase * 16 + r];
            marker.screenmask[r] = uint16_t(~marker.cursormask[r]);
        }
        phase = int16_t((phase + 1) % count);
        if (dispstate.curson) dispcurc();
        dispcurs(x, bary, &marker);
    }
    int16_t p = int16_t((n + 50) / 100);
    if (p != lastpct) {
        lastpct = p;
        char text[10];
        int len = std::snprintf(text, sizeof text, "%3d %%", p);
        disptext(pctcol, pctrow, 0, int16_t(len), text);
    }
}

void progend() {
    if (dispstate.curson)
        dispcurc();
    dispop();
}

}
