// rhardsvg.cpp -- the hard-copy device's SVG writer: one element per shape, in drawing order.
#include "drivers/rhard_int.h"

#include <cstdio>

#include "platform/platio.h"

namespace facet {

// Turns the picture being made into SVG text and saves it. writesvg builds the whole document in
// memory, header and background first, then an element for each shape of rhardpic in drawing
// order, so later shapes cover earlier ones. The shape functions append to the same string and
// take their colours through hex. The output is opened only once the text is complete.
static void hex(std::string &s, const uint8_t rgb[3])
{
    // Seven characters and the terminator fill this exactly; %02x keeps leading zeros, so 0, 10,
    // 255 gives #000aff.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    s += buf;
}

// A hairline stroke of the fill colour closes the seams viewers leave between neighbours.
static void svgpoly(std::string &s, const Shape &p)
{
    char buf[48];
    const int16_t *c = &rhardpic.coords[p.at];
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

// Rows top to bottom are inclusive, so 3 to 5 gives height 3. No half is added to x, as a cell
// fills its column from x to x + 1.
static void svgcells(std::string &s, const Shape &p)
{
    char buf[80];
    std::snprintf(buf, sizeof buf, "<rect x=\"%d\" y=\"%d\" width=\"1\" height=\"%d\" fill=\"",
                  rhardpic.coords[p.at], p.top, p.bottom - p.top + 1);
    s += buf;
    hex(s, p.rgb);
    s += "\"/>\n";
}

static void svgline(std::string &s, const Shape &p)
{
    char buf[96];
    const int16_t *c = &rhardpic.coords[p.at];
    std::snprintf(buf, sizeof buf, "<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"",
                  c[0] + 0.5, c[1] + 0.5, c[2] + 0.5, c[3] + 0.5);
    s += buf;
    hex(s, p.rgb);
    s += "\" stroke-width=\"1\" stroke-linecap=\"square\"/>\n";
}

int writesvg(const std::string &path, PlatOut &out)
{
    std::string s;
    char buf[160];
    std::snprintf(buf, sizeof buf,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\">\n",
                  rhardpic.xres, rhardpic.yres, rhardpic.xres, rhardpic.yres);
    s += buf;
    uint8_t bg[3];
    rhardbackground(bg);
    s += "<rect width=\"100%\" height=\"100%\" fill=\"";
    hex(s, bg);
    s += "\"/>\n";
    // Consecutive cell runs share one group drawn with crisp edges, so cells meet seamlessly.
    bool ingroup = false;
    for (const Shape &p : rhardpic.shapes) {
        bool cells = p.kind == SHAPE_CELLS;
        // A tag is written only where the kind changes: polygon, cells, cells, line opens the
        // group before the first cells and closes it before the line.
        if (cells != ingroup) s += cells ? "<g shape-rendering=\"crispEdges\">\n" : "</g>\n";
        ingroup = cells;
        if (cells) svgcells(s, p);
        else if (p.kind == SHAPE_LINE) svgline(s, p);
        else svgpoly(s, p);
    }
    if (ingroup) s += "</g>\n";
    s += "</svg>\n";
    // Each step runs only if the one before succeeded, so a short write is not committed.
    int ok = platoutopen(out, path.c_str()) && platwrite(out.fp, s.data(), s.size()) == s.size() &&
             platcommit(out);
    if (!ok) platabandon(out);
    return ok;
}

}
