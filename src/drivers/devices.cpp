// devices.cpp -- the field accessors of the render request block and the selected device.
#include "drivers/devices.h"

#include <algorithm>

#include "base/binio.h"
#include "base/notify.h"

namespace facet {

// Moves typed values in and out of a render request's byte area, so a sender and a device agree on
// one layout. The put and get routines for each polygon record walk the same offsets and have to
// change together. Pointers bypass the bytes and travel in ptrs. The selected device and the
// replaceable report hook are kept here too.
RendEntry curentry;
DeviceInfo *curdev;
// A device's report as a notice: a failure as a message, a file written as the context text.
static void devnote(int16_t kind, const char *text)
{
    // Any kind other than DEVREP_FAILED, known or not, becomes a notice.
    if (kind == DEVREP_FAILED)
        notemsg(text);
    else
        notenotice(text);
}

void (*devreport)(int16_t kind, const char *text) = devnote;

void devselect(RendEntry entry, DeviceInfo *info)
{
    // Entry and description are replaced as a pair; info is kept as a pointer, so it must outlive
    // the selection.
    curentry = entry;
    curdev = info;
}

// ---- the parameter area

int16_t reqget16(const DeviceRequest *r, int off) { return int16_t(binpeekle(r->parm + off, 2)); }
uint16_t reqgetu16(const DeviceRequest *r, int off) { return uint16_t(binpeekle(r->parm + off, 2)); }
void reqput16(DeviceRequest *r, int off, int16_t v) { binpokele(r->parm + off, uint16_t(v), 2); }
void reqputu16(DeviceRequest *r, int off, uint16_t v) { binpokele(r->parm + off, v, 2); }
// Each pointer slot stands for two bytes of the area: the device name at offset 16 is ptrs[8].
void *reqgetptr(const DeviceRequest *r, int off) { return r->ptrs[off / 2]; }
void reqputptr(DeviceRequest *r, int off, void *p) { r->ptrs[off / 2] = p; }

double reqgetd(const DeviceRequest *r, int off) { return binpeekd(r->parm + off); }
void reqputd(DeviceRequest *r, int off, double v) { binpoked(r->parm + off, v); }

void polyput(DeviceRequest *r, const PolyRecord *p)
{
    reqput16(r, POLYOFF_FLAGS, p->flags);
    reqput16(r, POLYOFF_COLOUR, p->colour);
    reqput16(r, POLYOFF_COLOUR2, p->colour2);
    reqput16(r, POLYOFF_N, p->n);
    // All ten slots are copied whatever n says, which keeps the record at 48 bytes: y starts at 28
    // and takes 20.
    for (int i = 0; i < MAXVERT; i++) {
        reqput16(r, POLYOFF_X + 2 * i, p->x[i]);
        reqput16(r, POLYOFF_Y + 2 * i, p->y[i]);
    }
}

void polyget(const DeviceRequest *r, PolyRecord *p)
{
    p->flags = reqget16(r, POLYOFF_FLAGS);
    p->colour = reqget16(r, POLYOFF_COLOUR);
    p->colour2 = reqget16(r, POLYOFF_COLOUR2);
    p->n = reqget16(r, POLYOFF_N);
    for (int i = 0; i < MAXVERT; i++) {
        p->x[i] = reqget16(r, POLYOFF_X + 2 * i);
        p->y[i] = reqget16(r, POLYOFF_Y + 2 * i);
    }
}

void cpolyput(DeviceRequest *r, const ColourPolyRecord *p)
{
    reqput16(r, CPOLYOFF_FLAGS, p->flags);
    // The array order is the byte layout, and cpolyget must list the same order. The shade, index
    // 6, lands at 2 + 48 = 50 and ends at 58, where the vertex count begins.
    const double c[7] = {p->red, p->green, p->blue, p->red2, p->green2, p->blue2, p->shade};
    for (int i = 0; i < 7; i++) reqputd(r, CPOLYOFF_COLOURS + 8 * i, c[i]);
    reqput16(r, CPOLYOFF_N, p->n);
    for (int i = 0; i < MAXVERT; i++) {
        reqput16(r, CPOLYOFF_X + 2 * i, p->x[i]);
        reqput16(r, CPOLYOFF_Y + 2 * i, p->y[i]);
        reqputd(r, CPOLYOFF_VSHADE + 8 * i, p->vshade[i]);
    }
    // The face number goes as two words, low first: 70000 is stored as 4464 and 1, since 65536 +
    // 4464 = 70000.
    reqputu16(r, CPOLYOFF_FACE, uint16_t(uint32_t(p->face) & 0xffff));
    reqputu16(r, CPOLYOFF_FACE + 2, uint16_t(uint32_t(p->face) >> 16));
    reqputu16(r, CPOLYOFF_EDGES, p->edges);
    reqputu16(r, CPOLYOFF_CREASES, p->creases);
}

void cpolyget(const DeviceRequest *r, ColourPolyRecord *p)
{
    p->flags = reqget16(r, CPOLYOFF_FLAGS);
    double *c[7] = {&p->red, &p->green, &p->blue, &p->red2, &p->green2, &p->blue2, &p->shade};
    for (int i = 0; i < 7; i++) *c[i] = reqgetd(r, CPOLYOFF_COLOURS + 8 * i);
    p->n = reqget16(r, CPOLYOFF_N);
    for (int i = 0; i < MAXVERT; i++) {
        p->x[i] = reqget16(r, CPOLYOFF_X + 2 * i);
        p->y[i] = reqget16(r, CPOLYOFF_Y + 2 * i);
        p->vshade[i] = reqgetd(r, CPOLYOFF_VSHADE + 8 * i);
    }
    // The high word is widened to 32 unsigned bits before the shift; as a plain int, a word with
    // its top bit set would overflow.
    p->face = int32_t(uint32_t(reqgetu16(r, CPOLYOFF_FACE)) | uint32_t(reqgetu16(r, CPOLYOFF_FACE + 2)) << 16);
    p->edges = reqgetu16(r, CPOLYOFF_EDGES);
    p->creases = reqgetu16(r, CPOLYOFF_CREASES);
}

void reqputinit(DeviceRequest *r, int16_t flags, int16_t xres, int16_t yres, int16_t cmapsize,
                int16_t maxint, int16_t shades, const char *name)
{
    reqput16(r, INITOFF_FLAGS, flags);
    reqput16(r, INITOFF_XRES, xres);
    reqput16(r, INITOFF_YRES, yres);
    reqputu16(r, INITOFF_ASPNUM, 1);
    reqputu16(r, INITOFF_ASPDEN, 1);
    reqput16(r, INITOFF_CMAPSIZE, cmapsize);
    reqput16(r, INITOFF_MAXINT, maxint);
    reqput16(r, INITOFF_SHADES, shades);
    // Only the pointer is stored, so the name must last until the receiver has read it.
    reqputptr(r, INITOFF_NAME, const_cast<char *>(name));
    reqput16(r, INITOFF_GRID, 1);
}

void devpixels(int16_t n, int16_t *x, int16_t *y, int16_t grid)
{
    if (grid <= 1) return;
    for (int i = 0; i < n; i++) {
        // The product is formed in int and then limited, so it cannot wrap to the opposite side:
        // 5000 at grid 8 gives 40000, stored as 32767.
        x[i] = int16_t(std::clamp(x[i] * grid, -32768, 32767));
        y[i] = int16_t(std::clamp(y[i] * grid, -32768, 32767));
    }
}

}
