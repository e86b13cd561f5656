// rhard.cpp -- the hard-copy render device. It keeps the shapes of a picture (polygons, lines
// of two vertices, pixels of one) in drawing order with their final colours, and at the end of
// the picture writes them to its file: a PNG rasterised in bands at 4 x 4 samples a pixel (the
// edges antialiased), or an SVG with one element per shape. It names its own file in the output-name negotiation; a picture started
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
#include "platform/platfile.h"
#include "platform/platio.h"
#include "drivers/devices.h"
#include "base/strutil.h"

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
    bool started = false;        // a picture was started and has something to write
} hard;

const char *rhardlast() { return hard.last.c_str(); }

// ---- request answers ----

static void answerinit(DeviceRequest *r)
{
    const RhardConfig *c = static_cast<const RhardConfig *>(reqgetptr(r, INITOFF_PARAM));
    hard.xres = (c && c->xres > 1) ? c->xres : DEFXRES;
    hard.yres = (c && c->yres > 1) ? c->yres : DEFYRES;
    reqputinit(r, INIT_OWNOUT | INIT_NAME | INIT_HARD, hard.xres, hard.yres, 0, 255, 256, HARDNAME);
}

static bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Checks that a file of this name can be written (its temporary file can be made beside it),
// touching nothing of that name. The reason in why when not.
static bool creatable(const std::string &path, std::string &why)
{
    PlatOut o;
    bool ok = platoutopen(o, path.c_str());
    if (!ok) why = platreason(o);
    platabandon(o);
    return ok;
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
    std::string ext = lowerext(name);
    if (ext.empty()) name += ".png";
    else if (ext != ".png" && ext != ".svg")
        return refuse(r, "A picture file name ends in .png or .svg: " + name);
    std::string why;
    if (!creatable(name, why)) return refuse(r, "Cannot create the picture file " + name + ": " + why + ".");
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

static int16_t clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

// A pixel cell directly below (or above) the last run of cells, in its column and colour,
// lengthens that run: a picture sent pixel by pixel becomes a few thousand runs.
static bool extendrun(int16_t x, int16_t row, const uint8_t rgb[3])
{
    if (hard.shapes.empty()) return false;
    Shape &s = hard.shapes.back();
    if (s.kind != SHAPE_CELLS || hard.coords[s.at] != x || std::memcmp(s.rgb, rgb, 3) != 0)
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
    hard.started = true;
    Shape s{};
    s.kind = p.n == 1 ? SHAPE_CELLS : p.n == 2 ? SHAPE_LINE : SHAPE_POLY;
    s.n = uint8_t(p.n);
    polycolour(p, s.rgb);
    s.top = s.bottom = clamp16(hard.yres - 1 - p.y[0]);   // device y runs up; image rows run down
    if (s.kind == SHAPE_CELLS && extendrun(p.x[0], s.top, s.rgb)) return;
    s.at = uint32_t(hard.coords.size());
    for (int i = 0; i < p.n; i++) {
        int16_t row = clamp16(hard.yres - 1 - p.y[i]);
        hard.coords.push_back(p.x[i]);
        if (s.kind != SHAPE_CELLS) hard.coords.push_back(row);
        s.top = std::min(s.top, row);
        s.bottom = std::max(s.bottom, row);
    }
    hard.shapes.push_back(s);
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
    hard.shapes.clear();
    hard.coords.clear();
    hard.bg[0] = hard.bg[1] = hard.bg[2] = 0;
    hard.smin = 0;
    hard.smax = 1;
    hard.amb = 0;
    hard.normalise = 0;
}

static void background(uint8_t rgb[3])
{
    for (int i = 0; i < 3; i++) rgb[i] = uint8_t(std::lround(hard.bg[i] * 255));
}

// ---- PNG: bands of samples, averaged down ----

struct Band {
    std::vector<uint32_t> px;    // (xres * SS) x (BAND * SS) samples as 0xRRGGBB
    int width;                   // samples in a row
    int y0, y1;                  // sample rows of the band: y0 .. y1 - 1
    uint32_t colour;
};

static uint32_t pack(const uint8_t rgb[3]) { return uint32_t(rgb[0]) << 16 | rgb[1] << 8 | rgb[2]; }

static void bandspan(void *ctx, int y, int x1, int x2)
{
    Band *b = static_cast<Band *>(ctx);
    std::fill_n(b->px.begin() + (ptrdiff_t(y - b->y0) * b->width + x1), x2 - x1 + 1, b->colour);
}

// Pixel centre c of the image covers sample (c + 0.5) * SS - 0.5.
static double sample(int c) { return (c + 0.5) * SS - 0.5; }

static void bandpoly(Band &b, const Shape &s)
{
    double x[MAXVERT], y[MAXVERT];
    const int16_t *c = &hard.coords[s.at];
    for (int i = 0; i < s.n; i++) {
        x[i] = sample(c[2 * i]);
        y[i] = sample(c[2 * i + 1]);
    }
    polyfill(s.n, x, y, b.width, b.y0, b.y1, bandspan, &b);
}

// A run of whole pixel cells: every sample of each cell, so neighbouring cells meet exactly.
static void bandcells(Band &b, const Shape &s)
{
    int x = hard.coords[s.at];
    if (x < 0 || x >= hard.xres) return;
    int r0 = std::max(b.y0, s.top * SS), r1 = std::min(b.y1, (s.bottom + 1) * SS);
    for (int y = r0; y < r1; y++) bandspan(&b, y, x * SS, x * SS + SS - 1);
}

// A line one pixel wide with square ends: a thin quadrilateral around the two ends.
static void bandline(Band &b, const Shape &s)
{
    const int16_t *c = &hard.coords[s.at];
    double x0 = sample(c[0]), y0 = sample(c[1]), x1 = sample(c[2]), y1 = sample(c[3]);
    double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    if (len == 0) {
        dx = 1;
        dy = 0;
    } else {
        dx /= len;
        dy /= len;
    }
    double h = SS / 2.0;   // half a pixel along and across the line
    double ax = dx * h, ay = dy * h, nx = -dy * h, ny = dx * h;
    double x[4] = {x0 - ax + nx, x1 + ax + nx, x1 + ax - nx, x0 - ax - nx};
    double y[4] = {y0 - ay + ny, y1 + ay + ny, y1 + ay - ny, y0 - ay - ny};
    polyfill(4, x, y, b.width, b.y0, b.y1, bandspan, &b);
}

static void rasterband(Band &b, const uint32_t *items, size_t count, int row0, int rows,
                       uint8_t *out)
{
    uint8_t bg[3];
    background(bg);
    std::fill_n(b.px.begin(), size_t(b.width) * rows * SS, pack(bg));
    b.y0 = row0 * SS;
    b.y1 = (row0 + rows) * SS;
    for (size_t k = 0; k < count; k++) {
        const Shape &s = hard.shapes[items[k]];
        b.colour = pack(s.rgb);
        if (s.kind == SHAPE_CELLS) bandcells(b, s);
        else if (s.kind == SHAPE_LINE) bandline(b, s);
        else bandpoly(b, s);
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

// The bands a shape can touch (a row of margin each side for antialiased edges).
static void bandrange(const Shape &s, int nbands, int *first, int *last)
{
    *first = std::clamp((s.top - 1) / BAND, 0, nbands - 1);
    *last = std::clamp((s.bottom + 1) / BAND, 0, nbands - 1);
    if (s.bottom < -1 || s.top > hard.yres) *last = *first - 1;   // wholly outside
}

static int writepng(const std::string &path, PlatOut &out)
{
    // Each band's shapes, in drawing order: counted, then placed (a counting sort).
    const int nbands = (hard.yres + BAND - 1) / BAND;
    std::vector<uint32_t> start(size_t(nbands) + 1, 0);
    int first, last;
    for (const Shape &s : hard.shapes) {
        bandrange(s, nbands, &first, &last);
        for (int k = first; k <= last; k++) start[size_t(k) + 1]++;
    }
    for (int k = 0; k < nbands; k++) start[size_t(k) + 1] += start[size_t(k)];
    std::vector<uint32_t> items(start.back()), fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < hard.shapes.size(); i++) {
        bandrange(hard.shapes[i], nbands, &first, &last);
        for (int k = first; k <= last; k++) items[fill[size_t(k)]++] = uint32_t(i);
    }

    std::vector<uint8_t> image(size_t(hard.xres) * hard.yres * 3);
    Band b;
    b.width = hard.xres * SS;
    b.px.resize(size_t(b.width) * BAND * SS);
    for (int k = 0; k < nbands; k++) {
        int row = k * BAND, rows = std::min(BAND, hard.yres - row);
        rasterband(b, items.data() + start[size_t(k)], start[size_t(k) + 1] - start[size_t(k)], row,
                   rows, &image[size_t(row) * hard.xres * 3]);
    }
    return pngwrite(path.c_str(), hard.xres, hard.yres, image.data(), &out);
}

// ---- SVG: one element per shape, in drawing order ----

static void hex(std::string &s, const uint8_t rgb[3])
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    s += buf;
}

// A hairline stroke of the fill colour closes the seams viewers leave between neighbours.
static void svgpoly(std::string &s, const Shape &p)
{
    char buf[48];
    const int16_t *c = &hard.coords[p.at];
    s += "<path d=\"";
    for (int i = 0; i < p.n; i++) {
        std::snprintf(buf, sizeof buf, "%c%g %g ", i ? 'L' : 'M', c[2 * i] + 0.5,
                      c[2 * i + 1] + 0.5);
        s += buf;
    }
    s += "Z\" fill=\"";
    hex(s, p.rgb);
    s += "\" stroke=\"";
    hex(s, p.rgb);
    s += "\" stroke-width=\"0.5\" stroke-linejoin=\"round\"/>\n";
}

static void svgcells(std::string &s, const Shape &p)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "<rect x=\"%d\" y=\"%d\" width=\"1\" height=\"%d\" fill=\"",
                  hard.coords[p.at], p.top, p.bottom - p.top + 1);
    s += buf;
    hex(s, p.rgb);
    s += "\"/>\n";
}

static void svgline(std::string &s, const Shape &p)
{
    char buf[96];
    const int16_t *c = &hard.coords[p.at];
    std::snprintf(buf, sizeof buf, "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"",
                  c[0] + 0.5, c[1] + 0.5, c[2] + 0.5, c[3] + 0.5);
    s += buf;
    hex(s, p.rgb);
    s += "\" stroke-width=\"1\" stroke-linecap=\"square\"/>\n";
}

static int writesvg(const std::string &path, PlatOut &out)
{
    std::string s;
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\">\n",
                  hard.xres, hard.yres, hard.xres, hard.yres);
    s += buf;
    uint8_t bg[3];
    background(bg);
    s += "<rect width=\"100%\" height=\"100%\" fill=\"";
    hex(s, bg);
    s += "\"/>\n";
    // Consecutive cell runs share one group drawn with crisp edges, so cells meet seamlessly.
    bool ingroup = false;
    for (const Shape &p : hard.shapes) {
        bool cells = p.kind == SHAPE_CELLS;
        if (cells != ingroup) s += cells ? "<g shape-rendering=\"crispEdges\">\n" : "</g>\n";
        ingroup = cells;
        if (cells) svgcells(s, p);
        else if (p.kind == SHAPE_LINE) svgline(s, p);
        else svgpoly(s, p);
    }
    if (ingroup) s += "</g>\n";
    s += "</svg>\n";
    int ok = platoutopen(out, path.c_str()) && platwrite(out.fp, s.data(), s.size()) == s.size() &&
             platcommit(out);
    if (!ok) platabandon(out);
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


// Writes the picture; 0 when it could not be written.
static int finish()
{
    if (!hard.started) return 1;
    hard.started = false;
    std::string path = hard.name.empty() ? freename() : hard.name;
    hard.name.clear();
    // Both writers go through a temporary file, so a failure leaves an older file as it was.
    PlatOut out;
    int ok = lowerext(path) == ".svg" ? writesvg(path, out) : writepng(path, out);
    if (!ok) {
        devreport(DEVREP_FAILED, platnotwritten(out, "picture").c_str());
        return 0;
    }
    hard.last = path;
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
        hard.started = false;
        break;
    case REQ_CLEAR:
        newpicture();
        hard.started = true;
        break;
    case REQ_CRANGE: setrange(r); break;
    case REQ_CPOLY: addpoly(r); break;
    case REQ_END: reqput16(r, 0, finish() ? 0 : END_FAILED); break;
    case REQ_TERM:
        newpicture();
        hard.shapes.shrink_to_fit();
        hard.coords.shrink_to_fit();
        break;
    default: break;   // colour maps are not for a direct-colour device
    }
}

}
