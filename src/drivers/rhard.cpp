// rhard.cpp -- the hard-copy render device. It keeps the polygons of a picture in drawing
// order with their final colours, and at the end of the picture writes them to its file: a
// PNG rasterised in bands at 4 x 4 samples a pixel (the edges antialiased), or an SVG with one
// path per polygon. It names its own file in the output-name negotiation; a picture started
// without one goes to the next free facet-N.png of the current folder.
#include "drivers/rhard.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/pngout.h"
#include "drivers/rdisplay.h"
#include "platform/platio.h"
#include "render/render.h"
#include "services/forms.h"
#include "shell/getutil.h"
#include "shell/globals.h"

namespace facet {

constexpr int16_t DEFXRES = 1600, DEFYRES = 1200;
constexpr int SS = 4;            // samples per pixel along each axis
constexpr int BAND = 32;         // output rows rasterised at a time
static const char HARDNAME[] = "Picture file";
static const char HARDPROMPT[] = "Picture file name (.png or .svg; .png when none):";

// One item of the picture, in drawing order. A polygon keeps its vertices in hard.coords
// (x then y, image pixels, rows down); a run of whole pixel cells (one column, rows top to
// bottom) keeps its column there; a line keeps its two ends.
enum : uint8_t { SHAPE_POLY, SHAPE_CELLS, SHAPE_LINE };

struct Shape {
    uint8_t kind;
    uint8_t n;                   // vertices (polygon, line); 1 for cells
    uint8_t rgb[3];
    int16_t top, bottom;         // rows it touches
    uint32_t at;                 // its first coordinate in hard.coords
};

// The picture being made.
static struct {
    int16_t xres = DEFXRES, yres = DEFYRES;
    std::vector<Shape> shapes;
    std::vector<int16_t> coords;
    double bg[3] = {0, 0, 0};
    double smin = 0, smax = 1, amb = 0;
    int16_t normalise = 0;
    std::string name;            // the negotiated file name, empty when none
    std::string last;            // the last file written
    std::string refusal;         // the message of a refused name
    bool shown = false;          // a context text naming the last file is on the prompt line
    bool started = false;        // a picture was started and has something to write
} hard;

const char *rhardlast() { return hard.last.c_str(); }

// ---- request answers ----

static void answerinit(DeviceRequest *r)
{
    const RhardConfig *c = static_cast<const RhardConfig *>(reqgetptr(r, 20));
    hard.xres = (c && c->xres > 1) ? c->xres : DEFXRES;
    hard.yres = (c && c->yres > 1) ? c->yres : DEFYRES;
    reqput16(r, 0, INIT_OWNOUT | INIT_NAME | INIT_HARD);
    reqput16(r, 2, hard.xres);
    reqput16(r, 4, hard.yres);
    reqputu16(r, 6, 1);
    reqputu16(r, 8, 1);
    reqput16(r, 10, 0);
    reqput16(r, 12, 255);
    reqput16(r, 14, 256);
    reqputptr(r, 16, const_cast<char *>(HARDNAME));
}

static bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The extension of a path's last component, lower case, with its dot ("" when none).
static std::string extension(const std::string &path)
{
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string e = path.substr(dot);
    for (char &ch : e) ch = char(std::tolower(uint8_t(ch)));
    return e;
}

// Checks that a file of this name can be made, leaving nothing behind when it did not exist.
static bool creatable(const std::string &path)
{
    bool had = exists(path);
    FILE *fp = std::fopen(path.c_str(), "ab");
    if (!fp) return false;
    std::fclose(fp);
    if (!had) std::remove(path.c_str());
    return true;
}

static void refuse(DeviceRequest *r, const std::string &why)
{
    hard.refusal = why;
    reqputptr(r, 6, hard.refusal.data());
    reqput16(r, 0, FN_REFUSE);
}

// Output-name negotiation: ask for a name first, then judge the name the user or script gave.
static void answerfname(DeviceRequest *r)
{
    int16_t f = reqget16(r, 0);
    hard.name.clear();
    if (f & FN_FIRST) {
        reqputptr(r, 10, const_cast<char *>(HARDPROMPT));
        reqput16(r, 0, FN_ASK | FN_FIRST);
        return;
    }
    if (f & FN_CANCEL) return refuse(r, "No picture file was named, so no picture is made.");
    const char *base = static_cast<const char *>(reqgetptr(r, 2));
    std::string name = base ? base : "";
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return refuse(r, "No picture file was named, so no picture is made.");
    std::string ext = extension(name);
    if (ext.empty()) name += ".png";
    else if (ext != ".png" && ext != ".svg")
        return refuse(r, "A picture file name ends in .png or .svg: " + name);
    if (!creatable(name)) return refuse(r, "Cannot create the picture file " + name + ".");
    hard.name = name;
    reqput16(r, 0, 0);
}

// Brightness of a polygon from the colour range; the colour triple scaled by it.
static void polycolour(const ColourPolyRecord &p, uint8_t rgb[3])
{
    double s = p.shade;
    if (hard.normalise) s = hard.smax == hard.smin ? 1.0 : (s - hard.smin) / (hard.smax - hard.smin);
    double t = hard.amb + (1 - hard.amb) * s;
    t = std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0);
    const double c[3] = {p.red, p.green, p.blue};
    for (int i = 0; i < 3; i++) {
        double v = std::isnan(c[i]) ? 0 : std::clamp(c[i], 0.0, 1.0);
        rgb[i] = uint8_t(std::lround(t * v * 255));
    }
}

static void addpoly(const DeviceRequest *r)
{
    ColourPolyRecord p;
    cpolyget(r, &p);
    if (p.n < 3 || p.n > MAXVERT) return;
    HardPoly h{};
    h.n = p.n;
    h.top = h.bottom = int16_t(hard.yres - 1 - p.y[0]);
    for (int i = 0; i < p.n; i++) {
        h.x[i] = p.x[i];
        h.y[i] = int16_t(hard.yres - 1 - p.y[i]);   // device y runs up; image rows run down
        h.top = std::min(h.top, h.y[i]);
        h.bottom = std::max(h.bottom, h.y[i]);
    }
    polycolour(p, h.rgb);
    hard.polys.push_back(h);
    hard.started = true;
}

static void setrange(const DeviceRequest *r)
{
    hard.smin = reqgetd(r, 0);
    hard.smax = reqgetd(r, 8);
    hard.normalise = reqget16(r, 16);
    for (int i = 0; i < 3; i++) {
        double v = reqgetd(r, 18 + 8 * i);
        hard.bg[i] = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
    }
    double a = reqgetd(r, 42);
    hard.amb = std::isnan(a) ? 0 : std::clamp(a, 0.0, 1.0);
}

static void newpicture()
{
    hard.polys.clear();
    hard.bg[0] = hard.bg[1] = hard.bg[2] = 0;
    hard.smin = 0;
    hard.smax = 1;
    hard.amb = 0;
    hard.normalise = 0;
}

// ---- PNG: bands of samples, averaged down ----

struct Band {
    std::vector<uint32_t> px;    // (xres * SS) x (BAND * SS) samples as 0xRRGGBB
    int width;                   // samples in a row
    int y0;                      // first sample row of the band
    uint32_t colour;
};

static uint32_t pack(const uint8_t rgb[3]) { return uint32_t(rgb[0]) << 16 | rgb[1] << 8 | rgb[2]; }

static void bandspan(void *ctx, int y, int x1, int x2)
{
    Band *b = static_cast<Band *>(ctx);
    std::fill_n(b->px.begin() + (ptrdiff_t(y - b->y0) * b->width + x1), x2 - x1 + 1, b->colour);
}

static void rasterband(Band &b, int row0, int rows, uint8_t *out)
{
    const uint8_t bg[3] = {uint8_t(std::lround(hard.bg[0] * 255)),
                           uint8_t(std::lround(hard.bg[1] * 255)),
                           uint8_t(std::lround(hard.bg[2] * 255))};
    std::fill_n(b.px.begin(), size_t(b.width) * rows * SS, pack(bg));
    b.y0 = row0 * SS;
    int ylo = b.y0, yhi = (row0 + rows) * SS;
    double x[MAXVERT], y[MAXVERT];
    for (const HardPoly &p : hard.polys) {
        if (p.bottom < row0 - 1 || p.top > row0 + rows) continue;
        // Vertex at pixel centre c covers sample (c + 0.5) * SS - 0.5.
        for (int i = 0; i < p.n; i++) {
            x[i] = (p.x[i] + 0.5) * SS - 0.5;
            y[i] = (p.y[i] + 0.5) * SS - 0.5;
        }
        b.colour = pack(p.rgb);
        polyfill(p.n, x, y, b.width, ylo, yhi, bandspan, &b);
    }
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < hard.xres; c++) {
            uint32_t sr = 0, sg = 0, sb = 0;
            for (int sy = 0; sy < SS; sy++) {
                const uint32_t *s = &b.px[(size_t(r) * SS + sy) * b.width + size_t(c) * SS];
                for (int sx = 0; sx < SS; sx++) {
                    sr += s[sx] >> 16;
                    sg += (s[sx] >> 8) & 0xFF;
                    sb += s[sx] & 0xFF;
                }
            }
            uint8_t *o = out + (size_t(r) * hard.xres + c) * 3;
            o[0] = uint8_t((sr + SS * SS / 2) / (SS * SS));
            o[1] = uint8_t((sg + SS * SS / 2) / (SS * SS));
            o[2] = uint8_t((sb + SS * SS / 2) / (SS * SS));
        }
}

static int writepng(const std::string &path)
{
    std::vector<uint8_t> image(size_t(hard.xres) * hard.yres * 3);
    Band b;
    b.width = hard.xres * SS;
    b.px.resize(size_t(b.width) * BAND * SS);
    for (int row = 0; row < hard.yres; row += BAND) {
        int rows = std::min(BAND, hard.yres - row);
        rasterband(b, row, rows, &image[size_t(row) * hard.xres * 3]);
    }
    return pngwrite(path.c_str(), hard.xres, hard.yres, image.data());
}

// ---- SVG: one path per polygon, in drawing order ----

static void hex(std::string &s, const uint8_t rgb[3])
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    s += buf;
}

static int writesvg(const std::string &path)
{
    std::string s;
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\">\n",
                  hard.xres, hard.yres, hard.xres, hard.yres);
    s += buf;
    const uint8_t bg[3] = {uint8_t(std::lround(hard.bg[0] * 255)),
                           uint8_t(std::lround(hard.bg[1] * 255)),
                           uint8_t(std::lround(hard.bg[2] * 255))};
    s += "<rect width=\"100%\" height=\"100%\" fill=\"";
    hex(s, bg);
    s += "\"/>\n";
    // A hairline stroke of the fill colour closes the seams viewers leave between neighbours.
    for (const HardPoly &p : hard.polys) {
        s += "<path d=\"";
        for (int i = 0; i < p.n; i++) {
            std::snprintf(buf, sizeof buf, "%c%g %g ", i ? 'L' : 'M', p.x[i] + 0.5, p.y[i] + 0.5);
            s += buf;
        }
        s += "Z\" fill=\"";
        hex(s, p.rgb);
        s += "\" stroke=\"";
        hex(s, p.rgb);
        s += "\" stroke-width=\"0.5\" stroke-linejoin=\"round\"/>\n";
    }
    s += "</svg>\n";
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) return 0;
    bool ok = platwrite(fp, s.data(), s.size()) == s.size();
    ok = (platclose(fp) == 0) && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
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

static void announce(const std::string &text)
{
    if (batch) {
        sprompt(text.c_str());
        return;
    }
    if (hard.shown) ctxpop();
    ctxpush(text.c_str());
    hard.shown = true;
}

static void finish()
{
    if (!hard.started) return;
    hard.started = false;
    std::string path = hard.name.empty() ? freename() : hard.name;
    hard.name.clear();
    int ok = extension(path) == ".svg" ? writesvg(path) : writepng(path);
    if (!ok) {
        message(("Cannot write the picture file " + path + ".").c_str());
        return;
    }
    hard.last = path;
    announce("Picture written to " + path);
}

void rhardentry(DeviceRequest *r)
{
    switch (r->code) {
    case REQ_INIT: answerinit(r); break;
    case REQ_FNAME: answerfname(r); break;
    case REQ_START:
        newpicture();
        hard.started = false;
        break;
    case REQ_CLEAR:
        newpicture();
        hard.started = true;
        break;
    case REQ_CRANGE: setrange(r); break;
    case REQ_CPOLY: addpoly(r); break;
    case REQ_END: finish(); break;
    case REQ_TERM:
        hard.polys.clear();
        hard.polys.shrink_to_fit();
        break;
    default: break;   // colour maps are not for a direct-colour device
    }
}

}
