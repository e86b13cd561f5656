// makedxb.cpp -- MAKEDXB: the wire-frame picture as a DXB file. Every edge the pass hands to
// dxbvec becomes a line record (or a continuation when it starts where the last one ended),
// with a colour record before each change of colour.
#include "outputs/makedxb.h"

#include <cstdio>
#include <cstring>

#include "outputs/mslide.h"
#include "outputs/picture.h"
#include "outputs/vecfile_int.h"
#include "geometry/trans3d.h"
#include "pipeline/project.h"
#include "services/drawing.h"
#include <cmath>
#include "platform/platio.h"
#include "render/render.h"
#include "base/binio.h"
#include "ui/outname.h"

namespace facet {

static int16_t dxb_error = 0;      // set by any failed write; stops further records

static FILE *dxbfp = nullptr;      // the DXB stream, open only inside makedxb
static uint16_t lastcol = 0xFFFF;  // colour of the last colour record
static double lastx = dxbstart, lasty = dxbstart;  // end of the last line written

// One record with one write; a failure sets the DXB error.
static void put(const Binbuf &b)
{
    if (dxb_error || !dxbfp) return;
    if (platwrite(dxbfp, b.bytes.data(), b.bytes.size()) != b.bytes.size()) dxb_error = 1;
}

void dxbuse(FILE *fp) { dxbfp = fp; }

int16_t dxbfailed() { return dxb_error; }

void dxbreset()
{
    dxb_error = 0;
    lastcol = 0xFFFF;
    lastx = lasty = dxbstart;
}

void dxbvec(int16_t colour, double x1, double y1, double x2, double y2)
{
    if (dxb_error) return;
    Binbuf b;
    if ((uint16_t)colour != lastcol) {
        lastcol = (uint16_t)colour;
        binput8(b, dxbkcolour);
        binput16(b, colour);
    }
    if (x1 == lastx && y1 == lasty) {
        binput8(b, dxbkcont);
    } else {
        binput8(b, dxbkline);
        binputd(b, x1);
        binputd(b, y1);
    }
    binputd(b, x2);
    binputd(b, y2);
    lastx = x2;
    lasty = y2;
    put(b);
}

// The wire frame into the DXB file on the unit square of the pass extents, and into the window.
static PassFrame dxbframe;
static double dxbsize;

static void dxbbegin(const PassFrame &f)
{
    dxbframe = f;
    dxbsize = std::fmax(f.picx1 - f.picx0, f.picy1 - f.picy0);
    windowsink.begin(f);
}

static void dxbline(int16_t colour, double x1, double y1, double x2, double y2)
{
    const double m = dxbsize, x0 = dxbframe.vx0, y0 = dxbframe.vy0;
    dxbvec(colour, (x1 - x0) / m, (y1 - y0) / m, (x2 - x0) / m, (y2 - y0) / m);
    windowsink.line(colour, x1, y1, x2, y2);
}

static const LineSink dxbsink = {dxbbegin, dxbline};

void mkdxb()
{
    dxb_error = 0;
    std::fseek(dxbfp, 0, SEEK_SET);
    Binbuf id, fix;
    binputbytes(id, dxbid, 19);
    binputbytes(fix, dxbfix, 3);
    put(id);
    put(fix);
    if (dxb_error) return;
    dxbreset();
    passrun(mode_wire, current_view, {&dxbsink, shotlights(), nullptr, nullptr, nullptr});
    Binbuf end;
    binput8(end, 0);
    put(end);
}

int16_t makedxb()
{
    char base[RENDBASELEN];
    if (!outask(base, sizeof base, "Name of the DXB file (without .dxb):")) return 0;
    if (!outfull(outname, OUTNAMELEN, base, dxbext)) return 0;
    return vecwrite("DXB", dxbuse, mkdxb, dxbfailed);
}

}
