// rhard.cpp -- the hard-copy render device. It keeps the shapes of a picture (polygons, lines
// of two vertices, pixels of one) in drawing order with their final colours, and at the end of
// the picture writes them to its file, PNG (rhardpng.cpp), SVG or PDF (rhardvec.cpp). This file is its
// side of the request protocol. It names its own file in the output-name negotiation; a picture
// started without one goes to the next free facet-N.png of the current folder.
#include "drivers/rhard.h"
#include "drivers/rhard_int.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/breaks.h"
#include "platform/platfile.h"
#include "platform/platio.h"
#include "drivers/devices.h"
#include "base/strutil.h"

namespace facet {

static const char HARDNAME[] = "Picture file";
static const char HARDPROMPT[] = "Picture file name (.png, .svg or .pdf; .png when none):";

RhardPicture rhardpic;
int16_t rhardlines = RHARD_FILLED;

bool rhardweightsof(const char *text, RhardLook &look)
{
    double v[2];
    int n = 0;
    const char *p = text, *stop = text + std::strlen(text);
    while (n < 2) {
        auto [end, err] = std::from_chars(p, stop, v[n]);
        if (err != std::errc() || !(v[n] > 0 && v[n] <= RHARD_MAXWEIGHT)) return false;
        n++;
        p = end;
        if (*p != ',') break;
        p++;
    }
    while (*p == ' ') p++;
    if (*p) return false;
    look.outline = v[0];
    look.crease = n == 2 ? v[1] : v[0];
    return true;
}

int16_t rhardpaperof(const char *text)
{
    static const char *const names[] = {"a4", "a3", "letter"};
    std::string t = text;
    for (char &c : t) c = char(std::tolower((unsigned char)c));
    for (int16_t k = 0; k < 3; k++)
        if (t == names[k]) return int16_t(RHARD_PAPER_A4 + k);
    return -1;
}

const char *rhardlast() { return rhardpic.last.c_str(); }

void rhardlookset(const RhardLook &look) { rhardpic.look = look; }

// ---- request answers ----

static void answerinit(DeviceRequest *r)
{
    const RhardConfig *c = static_cast<const RhardConfig *>(reqgetptr(r, INITOFF_PARAM));
    rhardpic.xres = (c && c->xres > 1) ? c->xres : DEFXRES;
    rhardpic.yres = (c && c->yres > 1) ? c->yres : DEFYRES;
    rhardpic.grid = (c && c->grid > 0) ? c->grid : rhardgridfor(rhardpic.xres, rhardpic.yres);
    reqputinit(r, INIT_OWNOUT | INIT_NAME | INIT_HARD, rhardpic.xres, rhardpic.yres, 0, 255, 256, HARDNAME);
    reqput16(r, INITOFF_GRID, rhardpic.grid);
}

int16_t rhardgridfor(int16_t xres, int16_t yres)
{
    int16_t g = RHARD_MAXGRID;
    while (g > 1 && std::max(xres, yres) * g > 32767) g = int16_t(g / 2);
    return g;
}

static bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Checks that a file of this name can be written (its temporary file can be made beside it),
// touching nothing of that name. The reason in why when not. A stream (a FIFO, a device) is not
// tried: opening and closing it would end what its reader reads.
static bool creatable(const std::string &path, std::string &why)
{
    if (platisstream(path.c_str())) return true;
    PlatOut o;
    bool ok = platoutopen(o, path.c_str());
    if (!ok) why = platreason(o);
    platabandon(o);
    return ok;
}

static void refuse(DeviceRequest *r, const std::string &why)
{
    rhardpic.refusal = why;
    reqputptr(r, FNOFF_REFUSAL, rhardpic.refusal.data());
    reqput16(r, FNOFF_FLAGS, FN_REFUSE);
}

// Output-name negotiation: ask for a name first, then judge the name the user or script gave.
static void answerfname(DeviceRequest *r)
{
    int16_t f = reqget16(r, FNOFF_FLAGS);
    rhardpic.name.clear();
    if (f & FN_FIRST) {
        reqputptr(r, FNOFF_PROMPT, const_cast<char *>(HARDPROMPT));
        reqput16(r, FNOFF_FLAGS, FN_ASK | FN_FIRST);
        return;
    }
    if (f & FN_CANCEL) return refuse(r, "No picture file was named, so no picture is made.");
    const char *base = static_cast<const char *>(reqgetptr(r, FNOFF_BASE));
    std::string name = base ? base : "";
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return refuse(r, "No picture file was named, so no picture is made.");
    std::string ext = lowerext(name);
    if (ext.empty()) {
        if (!platisstream(name.c_str())) name += ".png";   // a stream takes PNG under its own name
    } else if (ext != ".png" && ext != ".svg" && ext != ".pdf") {
        return refuse(r, "A picture file name ends in .png, .svg or .pdf: " + name);
    }
    std::string why;
    if (!creatable(name, why)) return refuse(r, "Cannot create the picture file " + name + ": " + why + ".");
    rhardpic.name = name;
    reqput16(r, FNOFF_FLAGS, 0);
}

// Brightness of a polygon from the colour range; the colour triple scaled by it.
static void polycolour(const ColourPolyRecord &p, uint8_t rgb[3])
{
    double s = p.shade;
    if (rhardpic.normalise) s = rhardpic.smax == rhardpic.smin ? 1.0 : (s - rhardpic.smin) / (rhardpic.smax - rhardpic.smin);
    double t = rhardpic.amb + (1 - rhardpic.amb) * s;
    t = std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0);
    const double c[3] = {p.red, p.green, p.blue};
    for (int i = 0; i < 3; i++) {
        double v = std::isnan(c[i]) ? 0 : std::clamp(c[i], 0.0, 1.0);
        rgb[i] = uint8_t(std::lround(t * v * 255));
    }
}

static int16_t clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

// The whole pixel a device unit lies in (rounding down, also below zero).
static int pixelof(int v) { return v >= 0 ? v / rhardpic.grid : -((-v + rhardpic.grid - 1) / rhardpic.grid); }

// A pixel cell directly below (or above) the last run of cells, in its column and colour,
// lengthens that run: a picture sent pixel by pixel becomes a few thousand runs.
static bool extendrun(int16_t x, int16_t row, const uint8_t rgb[3])
{
    if (rhardpic.shapes.empty()) return false;
    Shape &s = rhardpic.shapes.back();
    if (s.kind != SHAPE_CELLS || rhardpic.coords[s.at] != x || std::memcmp(s.rgb, rgb, 3) != 0)
        return false;
    if (row == s.bottom + 1) s.bottom = row;
    else if (row == s.top - 1) s.top = row;
    else return false;
    return true;
}

static void addpoly(const DeviceRequest *r)
{
    ColourPolyRecord p;
    cpolyget(r, &p);
    if (p.n < 1 || p.n > MAXVERT) return;
    rhardpic.started = true;
    Shape s{};
    s.kind = p.n == 1 ? SHAPE_CELLS : p.n == 2 ? SHAPE_LINE : SHAPE_POLY;
    s.n = uint8_t(p.n);
    polycolour(p, s.rgb);
    if (p.edges & CPOLY_EDGESKNOWN)
        s.face = p.face, s.edges = p.edges & uint16_t(~CPOLY_EDGESKNOWN), s.creases = p.creases & s.edges;
    // Device y runs up, image rows run down. Cells are whole pixels; other shapes keep device
    // units, and the pixel rows they touch.
    if (s.kind == SHAPE_CELLS) {
        int16_t x = clamp16(pixelof(p.x[0]));
        s.top = s.bottom = clamp16(rhardpic.yres - 1 - pixelof(p.y[0]));
        if (extendrun(x, s.top, s.rgb)) return;
        s.at = uint32_t(rhardpic.coords.size());
        rhardpic.coords.push_back(x);
        rhardpic.shapes.push_back(s);
        return;
    }
    const int g = rhardpic.grid;
    s.at = uint32_t(rhardpic.coords.size());
    s.top = 32767, s.bottom = -32768;
    for (int i = 0; i < p.n; i++) {
        int row = (rhardpic.yres - 1) * g - p.y[i];
        rhardpic.coords.push_back(p.x[i]);
        rhardpic.coords.push_back(clamp16(row));
        s.top = std::min(s.top, clamp16(pixelof(row)));
        s.bottom = std::max(s.bottom, clamp16(pixelof(row + g - 1)));
    }
    rhardpic.shapes.push_back(s);
}

static void setrange(const DeviceRequest *r)
{
    rhardpic.smin = reqgetd(r, CRANGEOFF_MIN);
    rhardpic.smax = reqgetd(r, CRANGEOFF_MAX);
    rhardpic.normalise = reqget16(r, CRANGEOFF_NORMALISE);
    for (int i = 0; i < 3; i++) {
        double v = reqgetd(r, CRANGEOFF_BG + 8 * i);
        rhardpic.bg[i] = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
    }
    double a = reqgetd(r, CRANGEOFF_AMBIENT);
    rhardpic.amb = std::isnan(a) ? 0 : std::clamp(a, 0.0, 1.0);
}

static void newpicture()
{
    rhardpic.shapes.clear();
    rhardpic.coords.clear();
    rhardpic.bg[0] = rhardpic.bg[1] = rhardpic.bg[2] = 0;
    rhardpic.smin = 0;
    rhardpic.smax = 1;
    rhardpic.amb = 0;
    rhardpic.normalise = 0;
}

uint32_t rhardpack(const uint8_t rgb[3]) { return uint32_t(rgb[0]) << 16 | rgb[1] << 8 | rgb[2]; }

void rhardbackground(uint8_t rgb[3])
{
    for (int i = 0; i < 3; i++) rgb[i] = uint8_t(std::lround(rhardpic.bg[i] * 255));
}

// ---- the end of a picture ----

// The next facet-N.png of the current folder that does not exist.
static std::string freename()
{
    for (int n = 1;; n++) {
        std::string s = "facet-" + std::to_string(n) + ".png";
        if (!exists(s)) return s;
    }
}


// Writes the picture; 0 when it could not be written.
static int finish()
{
    if (!rhardpic.started) return 1;
    rhardpic.started = false;
    std::string path = rhardpic.name.empty() ? freename() : rhardpic.name;
    rhardpic.name.clear();
    // Every writer goes through a temporary file, so a failure leaves an older file as it was.
    std::string ext = lowerext(path), why;
    int ok;
    if (ext == ".svg" || ext == ".pdf") {
        ok = writevec(path, ext == ".pdf", &why);
    } else {
        PlatOut out;
        ok = writepng(path, out);
        if (!ok) why = platnotwritten(out, "picture");
    }
    if (!ok) {
        // A picture stopped by a break is not a fault of its own: the command says it stopped.
        if (!platstopped()) devreport(DEVREP_FAILED, why.c_str());
        return 0;
    }
    rhardpic.last = path;
    devreport(DEVREP_WRITTEN, ("Picture written to " + path).c_str());
    return 1;
}

void rhardentry(DeviceRequest *r)
{
    switch (r->code) {
    case REQ_INIT: answerinit(r); break;
    case REQ_FNAME: answerfname(r); break;
    case REQ_START:
        newpicture();
        rhardpic.started = false;
        break;
    case REQ_CLEAR:
        newpicture();
        rhardpic.started = true;
        break;
    case REQ_CRANGE: setrange(r); break;
    case REQ_CPOLY: addpoly(r); break;
    case REQ_END:
        if (reqget16(r, ENDOFF_ABANDON)) {    // an unfinished picture is no picture
            rhardpic.started = false;
            rhardpic.name.clear();
            reqput16(r, ENDOFF_ANSWER, END_FAILED);
            break;
        }
        reqput16(r, ENDOFF_ANSWER, finish() ? 0 : END_FAILED);
        break;
    case REQ_TERM:
        newpicture();
        rhardpic.shapes.shrink_to_fit();
        rhardpic.coords.shrink_to_fit();
        break;
    default: break;   // colour maps are not for a direct-colour device
    }
}

}
