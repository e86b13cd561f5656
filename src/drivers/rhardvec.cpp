// rhardvec.cpp -- the hard-copy device's vector writers (SVG, PDF): the shapes, taken in
// drawing order, become the visible region of each colour (vecbuild), so that no seam shows
// between the triangles of one face and each colour is stated once.
#include "drivers/rhard_int.h"

#include "drivers/rhard.h"

#include <cmath>

#include "base/notify.h"
#include "drivers/vecout.h"
#include "drivers/vecpic.h"
#include "platform/breaks.h"

namespace facet {

// A shape as a polygon in image units (pixel centres at .5): a polygon as it is, a run of cells
// as its rectangle, a line as a pixel-wide band with square ends.
static VecPoly vecshape(const Shape &s)
{
    VecPoly v;
    v.rgb = rhardpack(s.rgb);
    v.face = 0;   // no face numbers here: one colour is one region, as visible pieces never overlap
    const int16_t *c = &rhardpic.coords[s.at];
    auto at = [](int16_t u) { return rhardpos(u) + 0.5; };
    if (s.kind == SHAPE_CELLS) {
        double x0 = c[0], x1 = c[0] + 1, y0 = s.top, y1 = s.bottom + 1;
        v.p = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    } else if (s.kind == SHAPE_LINE) {
        double x0 = at(c[0]), y0 = at(c[1]), x1 = at(c[2]), y1 = at(c[3]);
        double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
        if (len == 0) dx = 0.5, dy = 0;
        else dx *= 0.5 / len, dy *= 0.5 / len;
        v.p = {{x0 - dx - dy, y0 - dy + dx}, {x1 + dx - dy, y1 + dy + dx},
               {x1 + dx + dy, y1 + dy - dx}, {x0 - dx + dy, y0 - dy - dx}};
    } else {
        for (int i = 0; i < s.n; i++) v.p.push_back({at(c[2 * i]), at(c[2 * i + 1])});
    }
    return v;
}

// The shapes as polygons; with edges, each side flagged as the pass told (a shape it told
// nothing of has no face edges).
static std::vector<VecPoly> vecshapes(bool edges, bool *cells)
{
    std::vector<VecPoly> polys;
    polys.reserve(rhardpic.shapes.size());
    *cells = false;
    for (const Shape &s : rhardpic.shapes) {
        polys.push_back(vecshape(s));
        *cells = *cells || s.kind == SHAPE_CELLS;
        if (!edges) continue;
        VecPoly &v = polys.back();
        v.face = s.face;
        v.edge.assign(v.p.size(), 0);
        if (s.kind == SHAPE_POLY)
            for (size_t k = 0; k < v.p.size(); k++)
                v.edge[k] = !(s.edges >> k & 1) ? 0 : s.creases >> k & 1 ? VEC_CREASE : VEC_OUTLINE;
    }
    return polys;
}

void rhardlinesof(VecLines &lines, int w, int h, bool hidden)
{
    bool cells;
    VecPicture pic;
    pic.w = w;
    pic.h = h;
    vecbuild(pic, vecshapes(true, &cells), false, true, hidden);
    lines = std::move(pic.lines);
}

int16_t rhardshows()
{
    if (rhardlines == RHARD_FILLED) return RHARD_FILLED;
    for (const Shape &s : rhardpic.shapes)
        if (s.face >= 0) return rhardlines;
    if (!rhardpic.shapes.empty())
        notewarn("The picture has no faces to draw the edges of (a replay or the Mandelbrot set): "
                 "it is drawn filled.");
    return RHARD_FILLED;
}

VecStyle rhardstyle(int16_t shows)
{
    VecStyle st;
    st.lines = shows != RHARD_FILLED;
    st.hidden = shows == RHARD_HIDDEN;
    const RhardLook &look = rhardpic.look;
    st.width = look.outline;
    st.crease = look.crease;
    st.unit = 72 / look.dpi;
    static const double sheets[][2] = {{0, 0}, {595.28, 841.89}, {841.89, 1190.55}, {612, 792}};
    st.sheetw = sheets[look.paper][0];
    st.sheeth = sheets[look.paper][1];
    return st;
}

int writevec(const std::string &path, bool pdf, std::string *why)
{
    int16_t shows = rhardshows();
    bool lines = shows != RHARD_FILLED, cells;
    VecPicture pic;
    pic.w = rhardpic.xres;
    pic.h = rhardpic.yres;
    uint8_t bg[3];
    rhardbackground(bg);
    // A line drawing is black ink on white paper.
    pic.background = lines ? 0xffffff : rhardpack(bg);
    vecbuild(pic, vecshapes(lines, &cells), !lines, lines, shows == RHARD_HIDDEN);
    // Whole pixel cells meet on the pixel grid with no seam; a seal would blur their colours.
    VecStyle st = rhardstyle(shows);
    if (cells) st.seal = 0;
    if (platstopped()) return 0;   // a break: no file, and the command says why
    std::string bytes = pdf ? vecpdf(pic, st) : vecsvg(pic, st);
    return vecsave(path.c_str(), bytes, why);
}

}
