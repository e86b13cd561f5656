// replay.cpp -- render file replay: checks the identification block and the header against
// the current device, then reads records one field at a time and hands each complete record
// to the record stream, scaling vertices when the file was made for a device of another size.
// A colour-map file played on a direct-colour device is converted to colour polygons.
#include "render/replay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/binio.h"
#include "platform/platfile.h"
#include "render/render.h"
#include "render/render_int.h"
#include "base/notify.h"
#include "base/strutil.h"

namespace facet {

// Ambient of colour ranges recorded before ambient was stored: none, so shades show as recorded.
constexpr double OLDAMBIENT = 0.0;

void (*replayreport)(const char *text) = nullptr;

// A read of the file being played failed or met a corrupt field.
static bool readfailed;
static bool anyrecord;     // a record was met after the header

static void say(const char *fmt, const char *a, const char *b = nullptr)
{
    int n = std::snprintf(nullptr, 0, fmt, a, b);
    std::string text(size_t(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), fmt, a, b);
    if (replayreport) replayreport(text.c_str());
    else notemsg(text.c_str());
}

static void sayreaderr(const char *name)
{
    say("Cannot read the render file %s: it is damaged or cut short.", name);
}

// Field readers: each reads its own bytes from the stream; a short read sets readfailed.
static bool rdbytes(FILE *fp, void *p, size_t n)
{
    if (std::fread(p, 1, n, fp) == n) return true;
    readfailed = true;
    return false;
}

static bool rdu16(FILE *fp, uint16_t *v)
{
    uint8_t b[2];
    if (!rdbytes(fp, b, 2)) return false;
    *v = uint16_t(binpeekle(b, 2));
    return true;
}

static bool rd16(FILE *fp, int16_t *v)
{
    uint16_t u;
    if (!rdu16(fp, &u)) return false;
    *v = int16_t(u);
    return true;
}

static bool rdd(FILE *fp, double *v)
{
    uint8_t b[8];
    if (!rdbytes(fp, b, 8)) return false;
    *v = binpeekd(b);
    return true;
}

using ReplayHeader = RendHeader;

static bool rdheader(FILE *fp, ReplayHeader *h)
{
    uint8_t b[RENDHEADLEN];
    if (!rdbytes(fp, b, sizeof b)) return false;
    *h = rendheadget(b);
    return true;
}

// Vertex scaling to the current device.
struct Scale {
    bool on;
    double sx, sy;
};

// Sets up the scale; false when the file's size or aspect cannot be scaled (a zero divisor).
static bool setscale(const ReplayHeader &h, Scale *s)
{
    const DeviceInfo &c = *curdev;
    s->on = !(h.xres == c.xres && h.yres == c.yres);
    if (!s->on) return true;
    if (h.xres < 2 || h.yres < 2 || h.aspnum == 0 || h.aspden == 0 || c.aspden == 0) return false;
    s->sx = double(c.xres - 1) / double(h.xres - 1);
    s->sy = s->sx * (double(h.aspden) * c.aspnum) / (double(c.aspden) * h.aspnum);
    if (double(c.yres - 1) < double(h.yres - 1) * s->sy) {
        s->sx = s->sx * double(c.yres - 1) / (double(h.yres - 1) * s->sy);
        s->sy = double(c.yres - 1) / double(h.yres - 1);
    }
    return true;
}

static int16_t scaled(int v, double f)
{
    double d = std::trunc(v * f);
    if (d > 32767) d = 32767;
    if (d < -32768) d = -32768;
    return int16_t(d);
}

// Reads n vertex pairs (x then y) into x and y; n above MAXVERT is a read error.
static bool rdverts(FILE *fp, int16_t n, int16_t *x, int16_t *y)
{
    if (n > MAXVERT) {
        readfailed = true;
        return false;
    }
    for (int i = 0; i < n; i++)
        if (!rd16(fp, &x[i]) || !rd16(fp, &y[i])) return false;
    return true;
}

// Scales the vertices to the current device. A single pixel made larger becomes the block of
// pixels its cell covers now, so a picture sent pixel by pixel keeps no gaps: the block's
// corners are where this pixel's and the next pixel's corners land (the scan conversion of
// the devices takes device rows above the lower edge, hence the row below each).
static void fitpixels(int16_t *n, int16_t *x, int16_t *y, const Scale &s)
{
    if (!s.on) return;
    if (*n == 1 && (s.sx > 1 || s.sy > 1)) {
        // At least one pixel across either way, however the two factors compare.
        const int16_t x0 = scaled(x[0], s.sx), x1 = std::max(scaled(x[0] + 1, s.sx), scaled(x0 + 1, 1));
        const int16_t y0 = scaled(y[0], s.sy), y1 = std::max(scaled(y[0] + 1, s.sy), scaled(y0 + 1, 1));
        const int16_t bx[4] = {x0, x1, x1, x0}, by[4] = {y0, y0, y1, y1};
        for (int i = 0; i < 4; i++) {
            x[i] = bx[i];
            y[i] = int16_t(std::max(by[i] - 1, -32768));
        }
        *n = 4;
        return;
    }
    for (int i = 0; i < *n; i++) {
        x[i] = scaled(x[i], s.sx);
        y[i] = scaled(y[i], s.sy);
    }
}

// The file's vertices in the current device's units: scaled to its pixels, then to its grid,
// so that a device with a finer grid shows the picture as one of whole pixels would.
static void place(int16_t *n, int16_t *x, int16_t *y, const Scale &s)
{
    fitpixels(n, x, y, s);
    devpixels(*n, x, y, devgrid(curdev));
}

static bool playcmap(FILE *fp)
{
    int16_t v[4];
    for (int16_t &w : v)
        if (!rd16(fp, &w)) return false;
    rendcmap(v[0], v[1], v[2], v[3]);
    return true;
}

static bool playpoly(FILE *fp, const Scale &s)
{
    PolyRecord p{};
    if (!rd16(fp, &p.flags) || !rd16(fp, &p.colour) || !rd16(fp, &p.colour2) || !rd16(fp, &p.n))
        return false;
    if (!rdverts(fp, p.n, p.x, p.y)) return false;
    place(&p.n, p.x, p.y, s);
    rendpoly(&p);
    return true;
}

static bool playcrange(FILE *fp, int revision)
{
    double smin, smax, r, g, b, amb = OLDAMBIENT;
    int16_t norm;
    if (!rdd(fp, &smin) || !rdd(fp, &smax) || !rd16(fp, &norm) || !rdd(fp, &r) ||
        !rdd(fp, &g) || !rdd(fp, &b))
        return false;
    if (revision >= 4 && !rdd(fp, &amb)) return false;
    rendcrange(amb, smin, smax, norm, r, g, b);
    return true;
}

static bool playcpoly(FILE *fp, const Scale &s)
{
    ColourPolyRecord p{};
    if (!rd16(fp, &p.flags)) return false;
    for (double *d : {&p.red, &p.green, &p.blue, &p.red2, &p.green2, &p.blue2, &p.shade})
        if (!rdd(fp, d)) return false;
    if (!rd16(fp, &p.n) || !rdverts(fp, p.n, p.x, p.y)) return false;
    if (p.flags & CPOLY_VSHADE)
        for (int i = 0; i < p.n; i++)
            if (!rdd(fp, &p.vshade[i])) return false;
    const int16_t read = p.n;
    place(&p.n, p.x, p.y, s);
    for (int i = read; i < p.n; i++) p.vshade[i] = p.vshade[0];   // a widened pixel: one shade
    rendcpoly(&p);
    return true;
}

// A colour-map file played on a direct-colour device: the map is kept here instead of being
// sent, a colour range of ambient 1 (brightness is the colour itself) takes its place, and
// each polygon goes on as a colour polygon with its entry's colour.
struct Convert {
    std::vector<std::array<double, 3>> map;   // entries as 0..1 triples
    double maxint;                            // the file's largest colour component
    bool rangesent;
};

static bool convertible(const ReplayHeader &h)
{
    const int16_t cur = curdev->cmapsize;
    return (h.cmapsize & 0x7FFF) != 0 && (cur & 0x7FFF) == 0 &&
           (h.cmapsize & 0x8000) == (cur & 0x8000) && h.maxint > 0;
}

static void convrange(Convert &c)
{
    const std::array<double, 3> &bg = c.map[0];   // entry 0 is the background
    rendcrange(1.0, 0.0, 1.0, 0, bg[0], bg[1], bg[2]);
    c.rangesent = true;
}

static bool convcmap(FILE *fp, Convert &c)
{
    int16_t v[4];
    for (int16_t &w : v)
        if (!rd16(fp, &w)) return false;
    if (v[0] < 0 || size_t(v[0]) >= c.map.size()) return true;   // no such entry: nothing kept
    for (int i = 0; i < 3; i++)
        c.map[size_t(v[0])][size_t(i)] = std::clamp(v[i + 1] / c.maxint, 0.0, 1.0);
    return true;
}

static bool convpoly(FILE *fp, Convert &c, const Scale &s)
{
    PolyRecord p{};
    if (!rd16(fp, &p.flags) || !rd16(fp, &p.colour) || !rd16(fp, &p.colour2) || !rd16(fp, &p.n))
        return false;
    ColourPolyRecord q{};
    if (!rdverts(fp, p.n, q.x, q.y)) return false;
    place(&p.n, q.x, q.y, s);
    if (!c.rangesent) convrange(c);
    // An index outside the map takes the nearest entry, as the display device does.
    int k = std::clamp<int>(p.colour, 0, int(c.map.size()) - 1);
    const std::array<double, 3> &e = c.map[size_t(k)];
    q.red = q.red2 = e[0];
    q.green = q.green2 = e[1];
    q.blue = q.blue2 = e[2];
    q.shade = 1;
    q.n = p.n;
    rendcpoly(&q);
    return true;
}

// One record of a converted file; false on a short or corrupt record.
static bool convrecord(FILE *fp, int tag, Convert &c, const Scale &s)
{
    switch (tag) {
    case rectag(REQ_CMAPB): return true;   // the map is kept, not sent
    case rectag(REQ_CMAP): return convcmap(fp, c);
    case rectag(REQ_CMAPE): convrange(c); return true;
    case rectag(REQ_POLY): return convpoly(fp, c, s);
    default: return false;
    }
}

// Plays records to the end of the file; false on a short or corrupt record. `conv` is set
// when a colour-map file is converted for a direct-colour device.
static bool playrecords(FILE *fp, int revision, const Scale &s, Convert *conv)
{
    for (;;) {
        int tag = std::fgetc(fp);
        if (tag == EOF) return !std::ferror(fp) || (readfailed = true, false);
        anyrecord = true;
        bool ok = true;
        if (conv && tag >= rectag(REQ_CMAPB) && tag <= rectag(REQ_POLY)) {
            if (!convrecord(fp, tag, *conv, s)) return false;
            continue;
        }
        switch (tag) {
        case rectag(REQ_CLEAR): rendclear(); break;
        case rectag(REQ_CMAPB): rendcmapb(); break;
        case rectag(REQ_CMAPE): rendcmape(); break;
        case rectag(REQ_CMAP): ok = playcmap(fp); break;
        case rectag(REQ_POLY): ok = playpoly(fp, s); break;
        case rectag(REQ_CRANGE): ok = playcrange(fp, revision); break;
        case rectag(REQ_CPOLY): ok = playcpoly(fp, s); break;
        default: break;   // a stray tag: the next byte is the next tag
        }
        if (!ok) return false;
    }
}

// The record player: `fp` is positioned after the 40-byte `block`; `name` is for messages.
// 1 at the end of the file, 0 on failure (readfailed set on a read error).
static int16_t play_new_rnd(FILE *fp, const uint8_t *block, const char *name)
{
    char devname[DEVNAMELEN + 1] = {};
    if (block[RENDSIGLEN] == RENDLAYOUT_W) {
        if (rdbytes(fp, devname, DEVNAMELEN))
            for (int i = int(std::strlen(devname)) - 1; i >= 0; i--)
                if (uint8_t(devname[i]) < 0x20) devname[i] = 0;
    } else if (std::fseek(fp, RENDSIGLEN + 1, SEEK_SET) != 0) {
        readfailed = true;
        return 0;
    }
    ReplayHeader h{};
    if (!rdheader(fp, &h)) return 0;

    const bool convert = h.revision >= 2 && h.revision <= 4 && convertible(h);
    if (!convert && (h.revision < 2 || h.revision > 4 || h.cmapsize != curdev->cmapsize ||
                     h.maxint != curdev->maxint || h.shades != curdev->shades)) {
        rendend(0);
        if (devname[0]) say("The render file %s was made for another device (%s).", name, devname);
        else say("The render file %s was made for another kind of device.", name);
        return 0;
    }
    Scale s{};
    if (!setscale(h, &s)) {
        readfailed = true;
        return 0;
    }
    Convert conv{};
    if (convert) {
        conv.map.assign(size_t(h.cmapsize & 0x7FFF), {0.0, 0.0, 0.0});
        conv.maxint = h.maxint;
    }
    return playrecords(fp, h.revision, s, convert ? &conv : nullptr) ? 1 : 0;
}

int16_t replay(const char *name)
{
    readfailed = anyrecord = false;
    std::string full = withext(name, RENDEXT);
    std::string why;
    FILE *fp = platopenread(full.c_str(), "rb", &why);
    if (!fp) {
        rendend(0);
        say("Cannot open the render file %s: %s.", full.c_str(), why.c_str());
        return 0;
    }
    uint8_t block[RENDBLOCK];
    if (std::fread(block, 1, RENDBLOCK, fp) != RENDBLOCK) {
        std::fclose(fp);
        rendfail();
        rendend(0);
        sayreaderr(name);
        return 0;
    }
    if (std::strncmp(reinterpret_cast<const char *>(block), reinterpret_cast<const char *>(rendsig),
                     RENDSIGLEN) != 0) {
        rendend(0);
        say("%s is not a render file.", name);
        std::fclose(fp);
        return 0;
    }
    int16_t r = play_new_rnd(fp, block, name);
    std::fclose(fp);
    if (readfailed) {
        rendfail();
        rendend(0);
        sayreaderr(name);
        return 0;
    }
    if (r && !anyrecord) {
        rendfail();
        rendend(0);
        say("The render file %s holds no picture: it is empty.", name);
        return 0;
    }
    return r;
}

}
