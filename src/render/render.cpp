// render.cpp -- the render record stream: each record to the selected device through the one
// request block, and, while a render file is open, into that file.
#include "render/render.h"
#include "render/render_int.h"

#include <cstring>

#include "base/binio.h"
#include "base/notify.h"
#include "drivers/keyboard.h"
#include "drivers/pointer.h"
#include "platform/platfile.h"
#include "platform/platio.h"

namespace facet {

RendInside rendin;

FILE *rendfp;
int16_t rendfailed;
static int16_t sendfailed;      // rendfail was called in this picture: the device keeps nothing
void (*rendredraw)() = nullptr;

// The fixed identification block that opens every render file: 27 characters of signature,
// the layout letter W, and 12 fixed bytes.
const uint8_t rendsig[40] = {
    'F', 'A', 'C', 'E', 'T', ' ', 'R', 'E', 'N', 'D', 'E', 'R', ' ', 'F', 'I', 'L', 'E', ' ',
    'V', 'E', 'R', 'S', 'I', 'O', 'N', ' ', '1', 'W', '\r', '\n', 0x1A, 0, 0, 0, 0, 0, 0, 0,
    0, 0};

// recbuf: the record being assembled plus any one-byte records waiting for it. It holds the
// largest record (181 bytes) with room to spare; waiting bytes that would not leave room are
// written first.
constexpr size_t RECBUFSIZE = 256;
static uint8_t recbuf[RECBUFSIZE];
static size_t recfill;

// rendbegun: the picture's header went into the render file.
static bool rendbegun;

// Pictures on the console wait for the user (not while a script runs).
static int16_t waitok = 1;

// A picture ended while nobody waits stays on the console until rendback (a script's pause
// shows it); rendleft says one is up in place of the command screen.
static int16_t rendleft;

// ---- links to the rest of the program ----

// One write of n bytes to the render file; 0 when it did not complete.
static int16_t rendwrite(FILE *fp, const void *p, size_t n)
{
    return platwrite(fp, p, n) == n;
}

// Lets the user look at a console picture: any key, or a button pressed and released.
static void rendwaituser()
{
    int16_t key;
    PtrEvent ev;
    for (;;) {
        if (keyprobe(&key)) return;
        if (ptrprobe(&ev) && ev.buttons > 0) {
            for (;;)
                if (ptrprobe(&ev) && ev.buttons == 0) return;
        }
    }
}

// ---- sending and recording ----

void rendsend(int16_t code)
{
    rendin.rendreq.code = code;
    if (curentry) curentry(&rendin.rendreq);
}

// A render file is being written for the selected device.
bool rendrecording()
{
    return rendfp && !(hardcopy == 1 && curdev && curdev->ownout);
}

static void flushrec()
{
    if (recfill && !rendwrite(rendfp, recbuf, recfill)) rendfailed = 1;
    recfill = 0;
}

// Appends one record (tag and payload) to recbuf; all but one-byte records are written at once.
static void record(const uint8_t *bytes, size_t n)
{
    if (!rendrecording()) return;
    if (recfill + n > RECBUFSIZE) flushrec();
    std::memcpy(recbuf + recfill, bytes, n);
    recfill += n;
    if (n > 1) flushrec();
}

static void record1(uint8_t tag) { record(&tag, 1); }

// Encoders writing into a small stack buffer.
struct Rec {
    uint8_t b[RECBUFSIZE];
    size_t n = 0;
    void u8(uint8_t v) { b[n++] = v; }
    void i16(int16_t v) { binpokele(b + n, uint16_t(v), 2); n += 2; }
    void d(double v) { binpoked(b + n, v); n += 8; }
};

void rendheadput(uint8_t *b, const RendHeader &h)
{
    b[0] = h.reserved;
    b[1] = h.revision;
    const uint16_t w[] = {uint16_t(h.xres), uint16_t(h.yres), uint16_t(h.cmapsize), uint16_t(h.maxint),
                          uint16_t(h.shades), h.aspden, h.aspnum, h.reservedw};
    for (size_t i = 0; i < 8; i++) binpokele(b + 2 + 2 * i, w[i], 2);
}

RendHeader rendheadget(const uint8_t *b)
{
    auto w = [b](int i) { return uint16_t(binpeekle(b + 2 + 2 * i, 2)); };
    return {b[0], b[1], int16_t(w(0)), int16_t(w(1)), int16_t(w(2)), int16_t(w(3)), int16_t(w(4)),
            w(5), w(6), w(7)};
}

static int16_t clampn(int16_t n) { return n < 0 ? 0 : n > MAXVERT ? MAXVERT : n; }

// ---- one picture ----

void rendstart()
{
    rendfailed = sendfailed = 0;
    reqput16(&rendin.rendreq, STARTOFF_REDISPLAY, rendin.redisplay ? 1 : 0);
    rendsend(REQ_START);
    if (!rendfp || (hardcopy == 1 && curdev->ownout)) return;
    rendbegun = true;
    if (!rendwrite(rendfp, rendsig, sizeof rendsig)) {
        rendfailed = 1;
        return;
    }
    uint8_t h[DEVNAMELEN + RENDHEADLEN];
    std::memcpy(h, curdev->devname, DEVNAMELEN);
    const DeviceInfo &d = *curdev;
    int16_t revision = (d.cmapsize & 0x7FFF) == 0 ? 4 : 3;
    rendheadput(h + DEVNAMELEN, {0, uint8_t(revision), d.xres, d.yres, d.cmapsize, d.maxint,
                                 d.shades, d.aspden, d.aspnum, 0});
    if (!rendwrite(rendfp, h, sizeof h)) rendfailed = 1;
    recfill = 0;
}

void rendclear()
{
    rendsend(REQ_CLEAR);
    record1(uint8_t(rectag(REQ_CLEAR)));
}

void rendcmapb()
{
    rendsend(REQ_CMAPB);
    record1(uint8_t(rectag(REQ_CMAPB)));
}

void rendcmape()
{
    rendsend(REQ_CMAPE);
    record1(uint8_t(rectag(REQ_CMAPE)));
}

void rendcmap(int16_t index, int16_t red, int16_t green, int16_t blue)
{
    reqput16(&rendin.rendreq, CMAPOFF_INDEX, index);
    reqput16(&rendin.rendreq, CMAPOFF_RED, red);
    reqput16(&rendin.rendreq, CMAPOFF_GREEN, green);
    reqput16(&rendin.rendreq, CMAPOFF_BLUE, blue);
    rendsend(REQ_CMAP);
    Rec r;
    r.u8(uint8_t(rectag(REQ_CMAP)));
    r.i16(index);
    r.i16(red);
    r.i16(green);
    r.i16(blue);
    record(r.b, r.n);
}

void rendcrange(double ambient, double shademin, double shademax, int16_t normalise,
                double bgred, double bggreen, double bgblue)
{
    reqputd(&rendin.rendreq, CRANGEOFF_MIN, shademin);
    reqputd(&rendin.rendreq, CRANGEOFF_MAX, shademax);
    reqput16(&rendin.rendreq, CRANGEOFF_NORMALISE, normalise);
    reqputd(&rendin.rendreq, CRANGEOFF_BG, bgred);
    reqputd(&rendin.rendreq, CRANGEOFF_BG + 8, bggreen);
    reqputd(&rendin.rendreq, CRANGEOFF_BG + 16, bgblue);
    reqputd(&rendin.rendreq, CRANGEOFF_AMBIENT, ambient);
    rendsend(REQ_CRANGE);
    Rec r;
    r.u8(uint8_t(rectag(REQ_CRANGE)));
    r.d(shademin);
    r.d(shademax);
    r.i16(normalise);
    r.d(bgred);
    r.d(bggreen);
    r.d(bgblue);
    r.d(ambient);
    record(r.b, r.n);
}

// The vertices of a polygon record, x and y of each in turn.
static void putxy(Rec &r, const int16_t *x, const int16_t *y, int n)
{
    for (int i = 0; i < n; i++) {
        r.i16(x[i]);
        r.i16(y[i]);
    }
}

void rendpoly(const PolyRecord *p)
{
    polyput(&rendin.rendreq, p);
    rendsend(REQ_POLY);
    Rec r;
    r.u8(uint8_t(rectag(REQ_POLY)));
    r.i16(p->flags);
    r.i16(p->colour);
    r.i16(p->colour2);
    r.i16(p->n);
    putxy(r, p->x, p->y, clampn(p->n));
    record(r.b, r.n);
}

void rendcpoly(const ColourPolyRecord *p)
{
    cpolyput(&rendin.rendreq, p);
    rendsend(REQ_CPOLY);
    Rec r;
    r.u8(uint8_t(rectag(REQ_CPOLY)));
    r.i16(p->flags);
    for (double c : {p->red, p->green, p->blue, p->red2, p->green2, p->blue2, p->shade}) r.d(c);
    r.i16(p->n);
    int n = clampn(p->n);
    putxy(r, p->x, p->y, n);
    if (p->flags & CPOLY_VSHADE)
        for (int i = 0; i < n; i++) r.d(p->vshade[i]);
    record(r.b, r.n);
}

// Throws the render file away; an older file of its name stays as it was. `say`: tell the user.
void renddrop(bool say)
{
    if (!rendfp) return;
    platabandon(rendin.rendout);
    rendfp = nullptr;
    recfill = 0;
    rendbegun = false;
    if (say) notemsg(platnotwritten(rendin.rendout, "render").c_str());
}

// Puts the finished render file in place, or, when a write failed, keeps the older one.
static void closefile()
{
    if (rendfailed || !rendbegun) return renddrop(true);
    rendfp = nullptr;
    recfill = 0;
    rendbegun = false;
    if (!platcommit(rendin.rendout)) {
        rendfailed = 1;
        notemsg(platnotwritten(rendin.rendout, "render").c_str());
        return;
    }
    notenotice(("Render file written to " + rendin.rendout.path).c_str(), NOTE_RENDFILE);
}

void rendabandon() { renddrop(true); }

void rendfail() { rendfailed = sendfailed = 1; }

int16_t rendend(int16_t wait)
{
    if (rendconsole && hardcopy == 0 && waitok && wait) rendwaituser();
    reqput16(&rendin.rendreq, ENDOFF_ANSWER, 0);
    reqput16(&rendin.rendreq, ENDOFF_ABANDON, sendfailed);
    sendfailed = 0;
    rendsend(REQ_END);
    int16_t ok = (reqget16(&rendin.rendreq, ENDOFF_ANSWER) & END_FAILED) == 0;
    if (rendrestore && hardcopy == 0 && rendredraw) {
        if (waitok) rendredraw();
        else rendleft = 1;
    }
    if (rendrecording()) {
        flushrec();
        closefile();
    }
    return ok && !rendfailed;
}

void rendsetwait(int16_t on) { waitok = on; }

int16_t rendkept() { return rendleft; }

void rendback()
{
    if (!rendleft) return;
    rendleft = 0;
    if (rendredraw) rendredraw();
}

void rendstreamreset()
{
    if (rendfp) platclose(rendfp);
    rendin.rendreq = {};
    rendin.redisplay = 0;
    rendfp = nullptr;
    rendfailed = sendfailed = 0;
    recfill = 0;
    rendbegun = false;
    waitok = 1;
    rendleft = 0;
}

void rendview()
{
    if (!rendconsole || hardcopy != 0) return;
    rendin.redisplay = 1;
    rendstart();
    rendin.redisplay = 0;
    rendend(1);
}

}
