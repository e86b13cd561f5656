// mslide.cpp -- MSLIDE: the wire-frame picture of the current window as a slide file. While
// mkslide runs the pass, the window's finished lines come to wrslide, which draws each one on
// the screen as usual and writes it in the shortest record form.
#include "outputs/mslide.h"
#include "outputs/vecfile_int.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "outputs/picture.h"
#include "pipeline/colour.h"
#include "pipeline/project.h"
#include "platform/platfile.h"
#include "platform/platio.h"
#include "render/render.h"
#include "base/binio.h"
#include "base/notify.h"
#include "services/drawdb.h"
#include "ui/forms.h"
#include "ui/outname.h"
#include "drivers/display.h"
#include "services/drawing.h"

namespace facet {

static int16_t slide_error = 0;   // set by any failed write; stops further vectors
static uint16_t slide_lastcol = 0xFFFF;   // colour of the last colour record, 0xFFFF at the start
static int16_t slide_lastx = 32000, slide_lasty = 32000;   // reference point of the offset records

static FILE *slidefp = nullptr;   // the slide stream, open only inside mslide

// ---------------------------------------------------------------------------------------
// Writing

// Once a write has failed nothing more is written: the file is deleted anyway.
static void put(const void *p, size_t n)
{
    if (slide_error) return;
    if (!slidefp || platwrite(slidefp, p, n) != n) slide_error = 1;
}

void slo(uint16_t w)
{
    uint8_t b[2] = {(uint8_t)(w & 0xFF), (uint8_t)(w >> 8)};
    put(b, 2);
}

void slob(int16_t b)
{
    uint8_t c = (uint8_t)(b & 0xFF);
    put(&c, 1);
}

void slideuse(FILE *fp) { slidefp = fp; }

int16_t slidefailed() { return slide_error; }

void slidereset()
{
    slide_error = 0;
    slide_lastcol = 0xFFFF;
    slide_lastx = slide_lasty = 32000;
}

static bool near8(int d) { return d >= -127 && d <= 127; }

// Cuts the line to the slide's area 0..xmax, 0..ymax (Cohen-Sutherland). Lines the window
// draws a little beyond its edges would otherwise give negative coordinates, whose high
// byte a reader would take for a record kind. 0 when nothing is left.
static int clip_to_slide(int *x1, int *y1, int *x2, int *y2, int xmax, int ymax)
{
    double ax = *x1, ay = *y1, bx = *x2, by = *y2;
    auto code = [&](double x, double y) {
        return (x < 0 ? 1 : x > xmax ? 2 : 0) | (y < 0 ? 4 : y > ymax ? 8 : 0);
    };
    int ca = code(ax, ay), cb = code(bx, by);
    if (!(ca | cb)) return 1;
    for (int guard = 0; guard < 8; guard++) {
        if (ca & cb) return 0;
        if (!(ca | cb)) break;
        bool first = ca != 0;
        int c = first ? ca : cb;
        double &px = first ? ax : bx, &py = first ? ay : by;
        double ox = first ? bx : ax, oy = first ? by : ay;
        if (c & 1) { py += (oy - py) * (0 - px) / (ox - px); px = 0; }
        else if (c & 2) { py += (oy - py) * (xmax - px) / (ox - px); px = xmax; }
        else if (c & 4) { px += (ox - px) * (0 - py) / (oy - py); py = 0; }
        else { px += (ox - px) * (ymax - py) / (oy - py); py = ymax; }
        ca = code(ax, ay);
        cb = code(bx, by);
    }
    if (ca | cb) return 0;
    *x1 = (int)std::lround(ax); *y1 = (int)std::lround(ay);
    *x2 = (int)std::lround(bx); *y2 = (int)std::lround(by);
    return 1;
}

void wrslide(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    if (slide_error) return;
    const Window *w = curwin;
    int16_t c = w->wcolour;
    if (c <= 0) return;
    // On the screen in the wire frame's pens; the file keeps the colour number.
    int16_t pen = colourpen(c);
    displine(x1, y1, x2, y2, pen, w->wstyle);
    if (w == dwgwin) dlline(x1, y1, x2, y2, pen, w->wstyle);

    int X1 = x1 - w->wleft, Y1 = w->wbottom - y1;
    int X2 = x2 - w->wleft, Y2 = w->wbottom - y2;
    if (!clip_to_slide(&X1, &Y1, &X2, &Y2, w->wright - w->wleft, w->wbottom - w->wtop)) return;

    if ((uint16_t)c != slide_lastcol) {
        slo((uint16_t)(0xFF00 + (c & 0xFF)));
        slide_lastcol = (uint16_t)c;
    }
    int dx1 = X1 - slide_lastx, dy1 = Y1 - slide_lasty;
    int dx2 = X2 - slide_lastx, dy2 = Y2 - slide_lasty;
    if (dx2 == 0 && dy2 == 0 && near8(dx1) && near8(dy1)) {
        slo((uint16_t)(0xFE00 + (dx1 & 0xFF)));
        slob((int16_t)dy1);
    } else if (near8(dx1) && near8(dy1) && near8(dx2) && near8(dy2)) {
        slo((uint16_t)(0xFB00 + (dx1 & 0xFF)));
        slob((int16_t)dy1);
        slob((int16_t)dx2);
        slob((int16_t)dy2);
    } else {
        slo((uint16_t)X1);
        slo((uint16_t)Y1);
        slo((uint16_t)X2);
        slo((uint16_t)Y2);
    }
    slide_lastx = (int16_t)X1;
    slide_lasty = (int16_t)Y1;
}

// The aspect field: viewaspect scaled, kept within 32 bits.
static int32_t aspect_field(double a)
{
    double v = a * slideaspscale;
    if (!(v > 0)) return 0;
    return v >= 2147483647.0 ? INT32_MAX : (int32_t)v;
}

void mkslide()
{
    slide_error = 0;
    if (slidefp) std::fseek(slidefp, 0, SEEK_SET);
    const Window *w = curwin;
    Binbuf h;
    binputbytes(h, slideid, 17);
    binput8(h, slidefix1);
    binput8(h, slidefix2);
    binput16(h, (int16_t)(w->wright - w->wleft));
    binput16(h, (int16_t)(w->wbottom - w->wtop));
    uint32_t a = (uint32_t)aspect_field(w->viewaspect);
    for (int i = 0; i < 4; i++) binput8(h, (uint8_t)(a >> (8 * i)));
    binput16(h, 2);
    binputu16(h, slidefixword);
    put(h.bytes.data(), h.bytes.size());
    if (slide_error) return;

    slidereset();
    vecstate.vecmode = 2;
    vecstate.vecsink = wrslide;
    project(mode_wire);
    vecstate.vecmode = 0;
    vecstate.vecsink = nullptr;
    slo(0xFC00);
}

int16_t vecwrite(const char *kind, void (*use)(FILE *), void (*make)(), int16_t (*failed)())
{
    PlatOut out;
    if (!platoutopen(out, outname)) {
        message(platnotcreated(out, kind).c_str());
        return 0;
    }
    use(out.fp);
    make();
    use(nullptr);
    bool bad = failed() != 0;
    if (bad) platabandon(out);
    if (bad || !platcommit(out)) {
        message(platnotwritten(out, kind).c_str());
        return 0;
    }
    std::string said = std::string(kind) + " file written to " + out.path;
    said[0] = char(std::toupper((unsigned char)said[0]));
    notenotice(said.c_str(), NOTE_VECFILE);
    return 1;
}

int16_t mslide()
{
    char base[RENDBASELEN];
    if (!outask(base, sizeof base, "Name of the slide file (without .fsl):")) return 0;
    if (!outfull(outname, OUTNAMELEN, base, slideext)) return 0;
    return vecwrite("slide", slideuse, mkslide, slidefailed);
}

}
