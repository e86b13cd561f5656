// dispfb.cpp -- the framebuffer display driver: text cells, boxes, the save stack, lines, cursor.
#include "drivers/dispfb.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include "drivers/fb.h"
#include "drivers/present.h"

namespace facet {

namespace {

// Draws display requests into the shared framebuffer fb. dispfb picks a handler by function
// number; start sizes the framebuffer, opens a presenter and writes its answers back into the same
// request. Requests given in cells are turned into pixels with cellw and cellh, which start sets,
// so function 1 comes before any drawing. Code that changes pixels or the cursor outside the fb
// routines calls fbtouch, since presenters notice a change only through its counter.
constexpr int fontw = 8, fonth = 16;

struct Saved {
    int x, y, w, h;
    std::vector<uint8_t> pixels;
};

int cellw = fontw, cellh = fonth;       // cell size in pixels
std::vector<Saved> savestack;

int roundup(int a, int b) { return (a + b - 1) / b; }

// The rectangle of pixels covered by a rectangle of cells, clipped to the screen.
bool cellrect(int col, int row, int width, int height, int &x, int &y, int &w, int &h)
{
    // The edges are clipped, not the width, so a part off the left shortens the result: col -2,
    // width 5 and 8-pixel cells give x 0, w 24.
    int x1 = std::max(col * cellw, 0), y1 = std::max(row * cellh, 0);
    int x2 = std::min((col + width) * cellw, fb.width), y2 = std::min((row + height) * cellh, fb.height);
    x = x1;
    y = y1;
    w = x2 - x1;
    h = y2 - y1;
    return w > 0 && h > 0;
}

void start(DispReq *req)
{
    DispConfig cfg{};
    if (req->param) cfg = *static_cast<const DispConfig *>(req->param);
    int w = cfg.width > 0 ? cfg.width : 1024, h = cfg.height > 0 ? cfg.height : 768;
    // Sizes of 1 to 63 are raised to 64, so cols and rows below cannot be 0 as divisors; the upper
    // limit keeps the answers within int16_t.
    w = std::clamp(w, 64, 8192);
    h = std::clamp(h, 64, 8192);
    fbinit(w, h);
    // Saves made at an earlier size must go, because pop copies them back without clipping.
    savestack.clear();
    int kind = presdecide(cfg.presenter);
    if (!presstart(kind)) {
        std::fprintf(stderr, "facet: no window could be opened; running without one\n");
        kind = presheadless;
        presstart(kind);
    }
    int cols = w / fontw, rows = h / fonth;
    cellw = roundup(w, cols);
    cellh = roundup(h, rows);
    req->p1 = int16_t(w);
    req->p2 = int16_t(h);
    req->p3 = int16_t(cols);
    req->p4 = int16_t(rows);
    // At 1024 x 768 with 16-pixel rows this answers height 736 and top 16, leaving one row free
    // above and one below.
    req->p5 = int16_t(w);                   // graphics area: between the menu bar and the prompt line
    req->p6 = int16_t(h - 2 * cellh);
    req->p7 = 0;
    req->p8 = int16_t(cellh);
    std::memset(req->info, 0, sizeof req->info);
    req->info[0] = 8;
    req->info[1] = fbfirstfree;
    req->info[2] = uint8_t(preskind());
    req->info[3] = fbsample;
}

void push(int col, int row, int width, int height)
{
    Saved s{};
    if (cellrect(col, row, width, height, s.x, s.y, s.w, s.h)) {
        s.pixels.resize(std::size_t(s.w) * std::size_t(s.h));
        for (int r = 0; r < s.h; r++)
            std::memcpy(&s.pixels[std::size_t(r) * s.w], &fb.pixels[std::size_t(s.y + r) * fb.width + s.x],
                        std::size_t(s.w));
    } else {
        s.w = s.h = 0;                      // nothing visible saved; a pop still matches this push
    }
    savestack.push_back(std::move(s));
}

// Puts the newest save back where it was taken. An empty stack is ignored, and a save with h 0
// copies nothing but is still removed.
void pop()
{
    if (savestack.empty()) return;
    const Saved &s = savestack.back();
    for (int r = 0; r < s.h; r++)
        std::memcpy(&fb.pixels[std::size_t(s.y + r) * fb.width + s.x], &s.pixels[std::size_t(r) * s.w],
                    std::size_t(s.w));
    // s refers into the stack, so the entry is dropped only after its rows are copied.
    savestack.pop_back();
    fbtouch();
}

void glyph(int col, int row, unsigned char ch, int fg, int bg)
{
    int x0 = col * cellw, y0 = row * cellh;
    // Cells wholly off the screen end here; those partly on it are clipped pixel by pixel below.
    if (x0 >= fb.width || y0 >= fb.height || x0 + cellw <= 0 || y0 + cellh <= 0) return;
    for (int r = 0; r < cellh; r++) {
        int y = y0 + r;
        if (y < 0 || y >= fb.height) continue;
        // Cell pixels beyond the 8 x 16 font image take the background colour.
        unsigned bits = r < fonth ? fontdata[ch][r] : 0;
        uint8_t *p = &fb.pixels[std::size_t(y) * fb.width];
        for (int c = 0; c < cellw; c++) {
            int x = x0 + c;
            if (x < 0 || x >= fb.width) continue;
            bool on = c < fontw && (bits & (0x80u >> c));
            p[x] = uint8_t(on ? fg : bg);
        }
    }
}

void text(int col, int row, int attr, int width, const char *s)
{
    if (!s) s = "";
    int fg = (attr & 2) ? fbgrey : 7, bg = 0;
    if (attr & 1) {
        bg = 7;
        fg = (attr & 2) ? fbgrey : 0;
    }
    // A positive width is a field to fill: "ab" with width 5 draws two letters and three blanks.
    // Otherwise the string's length counts.
    int n = width > 0 ? width : int(std::strlen(s));
    int cols = fb.width / cellw;
    bool ended = false;
    for (int i = 0; i < n && col + i < cols; i++) {
        // Once the terminator is met, s is not read again, so a width longer than the string is
        // allowed.
        if (!ended && s[i] == 0) ended = true;
        glyph(col + i, row, ended ? ' ' : (unsigned char)s[i], fg, bg);
    }
    fbtouch();
}

void cursor(int x, int y, const CursorShape *shape)
{
    if (!shape) return;
    // The shape is copied, so the caller's need not outlive the call.
    fb.cursor = *shape;
    fb.cursorx = x;
    fb.cursory = y;
    fb.cursoron = 1;
    fbtouch();
}

}

void dispfb(DispReq *req)
{
    switch (req->function) {
    case 1: start(req); break;
    case 2:
        savestack.clear();
        fb.cursoron = 0;
        presstop();
        break;
    case 3: fbrect(0, 0, fb.width, fb.height, 0); break;
    case 4: {
        int x, y, w, h;
        if (cellrect(req->p1, req->p2, req->p3, req->p4, x, y, w, h)) fbrect(x, y, w, h, req->p5);
        break;
    }
    case 5: push(req->p1, req->p2, req->p3, req->p4); break;
    case 6: pop(); break;
    // The style travels in a signed field; the cast restores its 16 bits.
    case 7: fbline(req->p1, req->p2, req->p3, req->p4, req->p5, uint16_t(req->p6)); break;
    case 8: text(req->p1, req->p2, req->p3, req->p4, static_cast<const char *>(req->arg)); break;
    case 9: cursor(req->p1, req->p2, static_cast<const CursorShape *>(req->arg)); break;
    case 10:
        fb.cursoron = 0;
        fbtouch();
        break;
    case 11: fbrect(req->p1, req->p2, req->p3, req->p4, req->p5); break;
    case 12:
        fbsetpalette(fbsample, uint8_t(req->p1), uint8_t(req->p2), uint8_t(req->p3));
        break;
    default: break;
    }
}

}
