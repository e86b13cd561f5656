// rdisplay.cpp -- the display render device. Device coordinates have their origin at the
// bottom left (y up, as the projection gives them); screen rows run down. Colour-map entry i
// is palette entry fbfirstfree + i; a clear fills the screen with entry 0 (the background),
// polygons are filled with their entry (one vertex: a pixel, two: a line), and the finished
// picture is kept so that it can be shown again.
#include "drivers/rdisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drivers/fb.h"
#include "drivers/devices.h"

namespace facet {

constexpr int CMAPSIZE = fbcolours - fbfirstfree;   // 240 entries
// Seven basic colours at 32 shades each, plus the background, fit the free entries; the
// shading code lowers the shades itself when a picture uses more colours.
constexpr int SHADES = 32;
static const char DISPNAME[] = "Screen";

// The last finished picture, shown again on request.
static std::vector<uint8_t> keptpixels;
static uint8_t keptpalette[CMAPSIZE][3];
static int keptw, kepth;
static bool drawn;   // the screen holds a picture begun since the last start

// Edge by edge: each edge's crossings of the rows it spans (computed as one expression, so
// that every row gets the same value whichever way it is reached), then row by row their
// pairs in order. At most ROWS rows at a time.
void polyfill(int n, const double *x, const double *y, int width, int ylo, int yhi, SpanFn span,
              void *ctx)
{
    if (n < 3) return;
    double top = y[0], bottom = y[0];
    for (int i = 1; i < n; i++) {
        top = std::min(top, y[i]);
        bottom = std::max(bottom, y[i]);
    }
    constexpr int ROWS = 64;
    double cross[ROWS][MAXVERT];
    int count[ROWS];
    int first = std::max(ylo, int(std::ceil(top))), last = std::min(yhi - 1, int(std::ceil(bottom)) - 1);
    for (int r0 = first; r0 <= last; r0 += ROWS) {
        int r1 = std::min(last, r0 + ROWS - 1);
        std::fill_n(count, r1 - r0 + 1, 0);
        for (int i = 0, j = n - 1; i < n; j = i++) {
            double ya = y[j], yb = y[i];
            if (ya == yb) continue;
            // The rows with min(ya, yb) <= row < max(ya, yb).
            int a = std::max(r0, int(std::ceil(std::min(ya, yb))));
            int b = std::min(r1, int(std::ceil(std::max(ya, yb))) - 1);
            double xj = x[j], dx = x[i] - x[j], dy = yb - ya;
            for (int row = a; row <= b; row++) {
                double c = xj + (row - ya) * dx / dy;
                double *rc = cross[row - r0];
                int k = count[row - r0]++;
                for (; k > 0 && rc[k - 1] > c; k--) rc[k] = rc[k - 1];
                rc[k] = c;
            }
        }
        for (int row = r0; row <= r1; row++) {
            const double *rc = cross[row - r0];
            for (int k = 0; k + 1 < count[row - r0]; k += 2) {
                int a = std::max(0, int(std::ceil(rc[k])));
                int b = std::min(width - 1, int(std::ceil(rc[k + 1])) - 1);
                if (a <= b) span(ctx, row, a, b);
            }
        }
    }
}

static void fbfill(void *ctx, int y, int x1, int x2)
{
    fbspan(y, x1, x2, *static_cast<int *>(ctx));
}

static void answerinit(DeviceRequest *r)
{
    if (fb.width <= 0 || fb.height <= 0) {
        reqput16(r, INITOFF_FLAGS, INIT_FAILED);
        return;
    }
    reqputinit(r, INIT_NAME, int16_t(fb.width), int16_t(fb.height), CMAPSIZE, 255, SHADES, DISPNAME);
}

static uint8_t component(int16_t v) { return uint8_t(std::clamp<int>(v, 0, 255)); }

static void setentry(const DeviceRequest *r)
{
    int16_t i = reqget16(r, CMAPOFF_INDEX);
    if (i < 0 || i >= CMAPSIZE) return;
    fbsetpalette(fbfirstfree + i, component(reqget16(r, CMAPOFF_RED)), component(reqget16(r, CMAPOFF_GREEN)),
                 component(reqget16(r, CMAPOFF_BLUE)));
}

// A one-pixel line from (x0, y0) to (x1, y1), both ends drawn.
// A polygon of one vertex is a pixel, of two a line, of three or more a filled area.
static void drawpoly(const DeviceRequest *r)
{
    PolyRecord p;
    polyget(r, &p);
    if (p.n < 1 || p.n > MAXVERT) return;
    int colour = fbfirstfree + std::clamp<int>(p.colour, 0, CMAPSIZE - 1);
    auto row = [](int16_t y) { return fb.height - 1 - y; };   // device y runs up from the bottom
    if (p.n == 1) return fbpixel(p.x[0], row(p.y[0]), colour);
    if (p.n == 2) return fbline(p.x[0], row(p.y[0]), p.x[1], row(p.y[1]), colour, 0xFFFF);
    double x[MAXVERT], y[MAXVERT];
    for (int i = 0; i < p.n; i++) {
        x[i] = p.x[i];
        y[i] = row(p.y[i]);
    }
    polyfill(p.n, x, y, fb.width, 0, fb.height, fbfill, &colour);
}

static void keep()
{
    if (!drawn) return;
    drawn = false;
    keptpixels = fb.pixels;
    keptw = fb.width;
    kepth = fb.height;
    std::memcpy(keptpalette, fb.palette[fbfirstfree], sizeof keptpalette);
}

static void showkept()
{
    if (keptpixels.empty() || keptw != fb.width || kepth != fb.height) return;
    fb.pixels = keptpixels;
    for (int i = 0; i < CMAPSIZE; i++)
        fbsetpalette(fbfirstfree + i, keptpalette[i][0], keptpalette[i][1], keptpalette[i][2]);
    fbtouch();
}

void rdispentry(DeviceRequest *r)
{
    switch (r->code) {
    case REQ_INIT: answerinit(r); break;
    case REQ_START:
        drawn = false;
        if (reqget16(r, STARTOFF_REDISPLAY) & 1) showkept();
        break;
    case REQ_CLEAR:
        fbrect(0, 0, fb.width, fb.height, fbfirstfree);
        drawn = true;
        break;
    case REQ_CMAP: setentry(r); break;
    case REQ_POLY:
        drawpoly(r);
        drawn = true;
        break;
    case REQ_END: keep(); break;
    case REQ_FNAME: reqput16(r, FNOFF_FLAGS, 0); break;   // no name of its own
    case REQ_TERM:
        keptpixels.clear();
        keptpixels.shrink_to_fit();
        break;
    default: break;   // colour ranges and colour polygons are not for a colour-map device
    }
}

}
