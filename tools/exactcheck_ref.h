// exactcheck_ref.h -- the depth-tested reference that the exactness tool and the pipeline
// tests share: a capturing render device, a camera, the painter's picture of the captured
// polygons, a reference made by casting a ray per pixel through the view-space triangles,
// and the comparison of the two, edge pixels aside.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "drivers/pngout.h"
#include "drivers/vecpic.h"
#include "geometry/clip3d_int.h"
#include "geometry/trans3d.h"
#include "pipeline/colour.h"
#include "outputs/picture.h"
#include "pipeline/project.h"
#include "render/render.h"
#include "pipeline/scenefile.h"
#include "shell/globals.h"

namespace exactref {
using namespace facet;

// A triangle of the scene in world space, with its colour number.
struct Tri {
    int16_t colour;
    double p[3][3];
};

// ---- Capturing device ----------------------------------------------------------------

struct Capture {
    std::vector<PolyRecord> polys;
    std::vector<ColourPolyRecord> cpolys;
    std::vector<int> cmap;        // index, r, g, b per entry, flattened
    int starts = 0, ends = 0, names = 0;
    int refuse = 0;               // answer the name negotiation with a refusal
};
inline Capture cap;
inline DeviceInfo capdev;

inline void capentry(DeviceRequest *r) {
    switch (r->code) {
    case REQ_START: cap.starts++; break;
    case REQ_END: cap.ends++; break;
    case REQ_POLY: {
        PolyRecord p;
        polyget(r, &p);
        cap.polys.push_back(p);
        break;
    }
    case REQ_CPOLY: {
        ColourPolyRecord p;
        cpolyget(r, &p);
        cap.cpolys.push_back(p);
        break;
    }
    case REQ_CMAP:
        for (int k = 0; k < 4; k++) cap.cmap.push_back(reqget16(r, 2 * k));
        break;
    case REQ_FNAME:
        cap.names++;
        reqput16(r, 0, int16_t(cap.refuse ? FN_REFUSE : 0));
        break;
    default: break;
    }
}

// Selects the capturing device: cmapsize 0 is a direct-colour device; grid device units a pixel.
inline void usedevice(int16_t xres, int16_t yres, int16_t cmapsize, int16_t shades = 8, int16_t grid = 1) {
    cap = Capture{};
    capdev = DeviceInfo{};
    capdev.xres = xres;
    capdev.yres = yres;
    capdev.grid = grid;
    capdev.aspnum = capdev.aspden = 1;
    capdev.aspect = double(xres) / yres;
    capdev.cmapsize = cmapsize;
    capdev.maxint = 255;
    capdev.shades = shades;
    std::strcpy(capdev.devname, "capture");
    curentry = capentry;
    curdev = &capdev;
    hardcopy = 0;
    tofile = 0;
    rendconsole = 0;
    rendrestore = 0;
}

// Puts the work files (scene and page file) of the pass into dir, which ends in '/'.
inline void useworkdir(const std::string &dir) {
    std::snprintf(scenepath, sizeof scenepath, "%sfacet.scn", dir.c_str());
    std::snprintf(pagepath, sizeof pagepath, "%sfacet.pag", dir.c_str());
}

// Camera at eye looking at target; parallel or perspective; no clipping; proj_limit 0.9.
inline void usecamera(const double *target, const double *eye, int16_t perspective) {
    ViewParameters &v = current_view;
    for (int i = 0; i < 3; i++) v.target[i] = target[i], v.camera[i] = eye[i];
    v.perspective = perspective;
    v.clip_left_on = v.clip_right_on = v.clip_top_on = v.clip_bottom_on = 0;
    v.clip_front_on = v.clip_back_on = 0;
    v.auto_front = 0;
    v.twist = 0;
    v.proj_mode_a = 0;
    v.proj_limit = 0.9;
    v.option_flag = 0;
    compute_rotation_angles(&v);
    compute_view_distance(&v);
    compute_window(&v);
    if (!perspective) {
        v.window_left = -10;
        v.window_right = 10;
        v.window_bottom = -10;
        v.window_top = 10;
    }
}

// ---- Rasterisers ---------------------------------------------------------------------

struct Image {
    int w = 0, h = 0;
    std::vector<int> id;   // -1 background
    std::vector<char> tie; // the reference's: another colour as near, to single precision
    std::vector<int> alt;  // the reference's: at a tie, the nearest of the other colours
    std::vector<char> step; // the reference's: the surface seen steps in depth to a neighbour
                            // (a silhouette against a farther part of the same face or faces)
    int at(int x, int y) const { return id[size_t(y) * w + x]; }
};

inline double edgef(double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Pixel rows or columns whose centres may lie in [lo, hi], clamped to 0 .. n - 1.
inline void pixelrange(double lo, double hi, int n, int &from, int &to) {
    from = lo > 0 ? int(std::floor(lo)) - 1 : 0;
    to = hi < n ? int(std::ceil(hi)) + 1 : n - 1;
    if (from < 0) from = 0;
    if (to > n - 1) to = n - 1;
}

// Paints the polygons in order (each a fan from its first corner); the id of a pixel is what
// `idof` gives its last polygon. Vertices are in units of 1/grid pixel.
template <class Poly, class Id>
inline Image painter(const std::vector<Poly> &polys, int w, int h, Id idof, int grid = 1) {
    Image im;
    im.w = w;
    im.h = h;
    im.id.assign(size_t(w) * h, -1);
    for (const Poly &p : polys) {
        int id = idof(p);
        for (int k = 1; k + 1 < p.n; k++) {
            const double g = grid;
            double ax = p.x[0] / g, ay = p.y[0] / g, bx = p.x[k] / g, by = p.y[k] / g;
            double cx = p.x[k + 1] / g, cy = p.y[k + 1] / g;
            if (edgef(ax, ay, bx, by, cx, cy) == 0) continue;  // no area
            int x0, x1, y0, y1;
            pixelrange(std::fmin(ax, std::fmin(bx, cx)), std::fmax(ax, std::fmax(bx, cx)), w, x0, x1);
            pixelrange(std::fmin(ay, std::fmin(by, cy)), std::fmax(ay, std::fmax(by, cy)), h, y0, y1);
            for (int y = y0; y <= y1; y++)
                for (int x = x0; x <= x1; x++) {
                    double px = x + 0.5, py = y + 0.5;
                    double e0 = edgef(ax, ay, bx, by, px, py);
                    double e1 = edgef(bx, by, cx, cy, px, py);
                    double e2 = edgef(cx, cy, ax, ay, px, py);
                    if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                        im.id[size_t(y) * w + x] = id;
                }
        }
    }
    return im;
}

// Device pixel -> view-plane point, undoing the pass's fitting (same formulas).
struct Fit {
    double sx, sy, offx, offy;
};
inline Fit fitof(const DeviceInfo &d, double fill) {
    double W = lastpass.picxmax - lastpass.picxmin, H = lastpass.picymax - lastpass.picymin;
    double big = std::fmax(H, W / d.aspect);
    Fit f;
    f.sy = (d.yres - 1) / big * fill;
    f.sx = f.sy / ((double(d.yres) / d.xres) * d.aspect);
    f.offx = (d.xres - W * f.sx) / 2;
    f.offy = (d.yres - H * f.sy) / 2;
    return f;
}

// Depths this many single-precision steps apart (steps of the hit's largest view-space
// coordinate, in perspective also of its distance from the eye) are one depth: which of two
// such faces shows is rounding, in any renderer.
constexpr double tie_steps = 2;

// The width of the tie band at a point this far out: tie_steps single-precision steps.
inline double tieband(double scale) {
    float f = float(std::fabs(scale));
    return tie_steps * (double(std::nextafter(f, HUGE_VALF)) - double(f));
}

// Reference: a ray per pixel centre through the view-space triangles (world triangles
// transformed with the viewing state the pass left), nearest hit wins (the first triangle on
// a tie). Each triangle is tried only on the pixels of its box on the view plane. One picture
// for each set of ids (an id per triangle), from one casting.
inline std::vector<Image> raycastall(const std::vector<Tri> &world, const DeviceInfo &d, double fill,
                                     const std::vector<std::vector<int>> &idsets) {
    std::vector<Tri> view = world;
    for (Tri &t : view)
        for (auto &p : t.p) view_plane_transform(&p[0], &p[1], &p[2]);
    Fit f = fitof(d, fill);
    const size_t npix = size_t(d.xres) * d.yres;
    std::vector<Image> ims(idsets.size());
    for (Image &im : ims) {
        im.w = d.xres;
        im.h = d.yres;
        im.id.assign(npix, -1);
    }
    const int W = d.xres, H = d.yres;
    // The nearest depth, and for each set the nearest of another id than the one shown.
    std::vector<double> near(npix, 1e300);
    std::vector<int32_t> hit(npix, -1);   // the nearest triangle
    std::vector<std::vector<double>> second(idsets.size(), std::vector<double>(npix, 1e300));
    std::vector<std::vector<int>> secondid(idsets.size(), std::vector<int>(npix, -1));
    double zc = viewing.cop_view[2];
    // In perspective nothing nearer than the clipper's front stage shows (a renderer's near
    // plane): hits before this ray parameter are left out.
    double tnear = viewing.perspective_on && clipplanes.near_on && zc > 0 ? (zc - clipplanes.near_z) / zc : 0;
    // The ray through a pixel centre in view space: origin o, direction r.
    auto ray = [&](int x, int y, double o[3], double r[3]) {
        double u = (x + 0.5 - f.offx) / f.sx + lastpass.picxmin, v = (y + 0.5 - f.offy) / f.sy + lastpass.picymin;
        if (viewing.perspective_on) {
            o[0] = 0, o[1] = 0, o[2] = zc;
            r[0] = u, r[1] = v, r[2] = -zc;
        } else {
            o[0] = u, o[1] = v, o[2] = 1e6;
            r[0] = 0, r[1] = 0, r[2] = -1;
        }
    };
    for (size_t i = 0; i < view.size(); i++) {
        const auto &P = view[i].p;
        // The triangle's box in pixels; all of the picture when a corner is not before the eye.
        double ulo = 1e300, uhi = -1e300, vlo = 1e300, vhi = -1e300;
        bool whole = false;
        for (const auto &c : P) {
            double g = 1;
            if (viewing.perspective_on) {
                if (!(zc - c[2] > 0)) whole = true;
                else g = zc / (zc - c[2]);
            }
            ulo = std::fmin(ulo, c[0] * g), uhi = std::fmax(uhi, c[0] * g);
            vlo = std::fmin(vlo, c[1] * g), vhi = std::fmax(vhi, c[1] * g);
        }
        int x0 = 0, x1 = W - 1, y0 = 0, y1 = H - 1;
        if (!whole) {
            pixelrange((ulo - lastpass.picxmin) * f.sx + f.offx, (uhi - lastpass.picxmin) * f.sx + f.offx, W, x0, x1);
            pixelrange((vlo - lastpass.picymin) * f.sy + f.offy, (vhi - lastpass.picymin) * f.sy + f.offy, H, y0, y1);
        }
        double e1[3], e2[3];
        for (int k = 0; k < 3; k++) e1[k] = P[1][k] - P[0][k], e2[k] = P[2][k] - P[0][k];
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                double o[3], r[3];
                ray(x, y, o, r);
                double s[3], q[3], pv[3];
                pv[0] = r[1] * e2[2] - r[2] * e2[1];
                pv[1] = r[2] * e2[0] - r[0] * e2[2];
                pv[2] = r[0] * e2[1] - r[1] * e2[0];
                double det = e1[0] * pv[0] + e1[1] * pv[1] + e1[2] * pv[2];
                if (std::fabs(det) < 1e-15) continue;
                for (int k = 0; k < 3; k++) s[k] = o[k] - P[0][k];
                double a = (s[0] * pv[0] + s[1] * pv[1] + s[2] * pv[2]) / det;
                q[0] = s[1] * e1[2] - s[2] * e1[1];
                q[1] = s[2] * e1[0] - s[0] * e1[2];
                q[2] = s[0] * e1[1] - s[1] * e1[0];
                double b = (r[0] * q[0] + r[1] * q[1] + r[2] * q[2]) / det;
                if (a < 0 || b < 0 || a + b > 1) continue;
                double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
                size_t at = size_t(y) * W + x;
                if (!(t > tnear)) continue;
                for (size_t set = 0; set < idsets.size(); set++) {
                    int id = idsets[set][i], &shown = ims[set].id[at];
                    double &other = second[set][at];
                    if (t < near[at]) {
                        if (id != shown) other = near[at], secondid[set][at] = shown;
                        shown = id;
                    } else if (t < other && id != shown) {
                        other = t, secondid[set][at] = id;
                    }
                }
                if (t < near[at]) hit[at] = int32_t(i);
                near[at] = std::fmin(near[at], t);
            }
    }
    // Faces of other ids within the tie band of the nearest are one surface drawn twice.
    std::vector<double> band(npix, 0);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            size_t at = size_t(y) * W + x;
            if (!(near[at] < 1e300)) continue;
            double o[3], r[3], p[3];
            ray(x, y, o, r);
            for (int k = 0; k < 3; k++) p[k] = o[k] + near[at] * r[k];
            double scale = std::fmax(std::fabs(p[0]), std::fmax(std::fabs(p[1]), std::fabs(p[2])));
            double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            if (viewing.perspective_on) scale = std::fmax(scale, near[at] * len);
            band[at] = tieband(scale) / len;   // along the ray, in its parameter
        }
    // Depth steps: neighbours whose nearest triangles' planes, carried over to the other's ray,
    // both miss the other's hit by more than a fiftieth of the scene.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const Tri &t : view)
        for (const auto &c : t.p)
            for (int k = 0; k < 3; k++) lo[k] = std::fmin(lo[k], c[k]), hi[k] = std::fmax(hi[k], c[k]);
    const double gapmin = 0.02 * std::fmax(hi[0] - lo[0], std::fmax(hi[1] - lo[1], hi[2] - lo[2]));
    auto misses = [&](int32_t tri, int x, int y, size_t at) {   // tri's plane against pixel x, y
        const auto &P = view[size_t(tri)].p;
        double e1[3], e2[3], n[3], o[3], r[3];
        for (int k = 0; k < 3; k++) e1[k] = P[1][k] - P[0][k], e2[k] = P[2][k] - P[0][k];
        n[0] = e1[1] * e2[2] - e1[2] * e2[1], n[1] = e1[2] * e2[0] - e1[0] * e2[2], n[2] = e1[0] * e2[1] - e1[1] * e2[0];
        ray(x, y, o, r);
        double nr = n[0] * r[0] + n[1] * r[1] + n[2] * r[2];
        double len = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        if (!(std::fabs(nr) > 1e-300)) return true;
        double t = (n[0] * (P[0][0] - o[0]) + n[1] * (P[0][1] - o[1]) + n[2] * (P[0][2] - o[2])) / nr;
        return !(std::fabs(t - near[at]) * len <= gapmin);
    };
    std::vector<char> step(npix, 0);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            size_t at = size_t(y) * W + x;
            if (hit[at] < 0) continue;
            for (int d = 0; d < 2; d++) {
                int qx = x + (d == 0), qy = y + (d == 1);
                if (qx >= W || qy >= H) continue;
                size_t q = size_t(qy) * W + qx;
                if (hit[q] < 0 || hit[q] == hit[at]) continue;
                if (misses(hit[at], qx, qy, q) && misses(hit[q], x, y, at)) step[at] = step[q] = 1;
            }
        }
    for (size_t set = 0; set < ims.size(); set++) {
        ims[set].step = step;
        ims[set].tie.assign(npix, 0);
        ims[set].alt.assign(npix, -1);
        for (size_t k = 0; k < npix; k++)
            if (second[set][k] - near[k] <= band[k]) {
                ims[set].tie[k] = 1;
                ims[set].alt[k] = secondid[set][k];
            }
    }
    return ims;
}

inline Image raycast(const std::vector<Tri> &world, const DeviceInfo &d, double fill, std::vector<int> ids) {
    return std::move(raycastall(world, d, fill, {std::move(ids)})[0]);
}

// Pixels off every edge of both pictures (farther than `margin` from a change of id) and
// covered in either, and those of them that differ; a pixel where b (the reference) has a tie
// and a shows one of the two tied faces is left out (a tie); a shows a third: wrong.
struct Tally {
    long interior = 0, wrong = 0, ties = 0;
};
inline Tally compare(const Image &a, const Image &b, int margin) {
    auto edge = [&](const Image &im, int x, int y) {
        int c = im.at(x, y);
        for (int dy = -margin; dy <= margin; dy++)
            for (int dx = -margin; dx <= margin; dx++) {
                int xx = x + dx, yy = y + dy;
                if (xx < 0 || yy < 0 || xx >= im.w || yy >= im.h) continue;
                if (im.at(xx, yy) != c) return true;
            }
        return false;
    };
    Tally t;
    for (int y = 0; y < a.h; y++)
        for (int x = 0; x < a.w; x++) {
            if ((a.at(x, y) < 0 && b.at(x, y) < 0) || edge(a, x, y) || edge(b, x, y)) continue;
            size_t at = size_t(y) * b.w + x;
            if (!b.tie.empty() && b.tie[at] && (a.id[at] == b.id[at] || a.id[at] == b.alt[at])) {
                t.ties++;
                continue;
            }
            t.interior++;
            t.wrong += a.at(x, y) != b.at(x, y);
        }
    return t;
}

// Pixels that differ, leaving out those within `margin` of an edge of either picture.
inline int differing(const Image &a, const Image &b, int margin) { return int(compare(a, b, margin).wrong); }

// Id of a direct-colour polygon: its colour triple packed (faces use distinct colours).
inline int cpolyid(const ColourPolyRecord &p) {
    return int(std::lround(p.red * 255)) * 65536 + int(std::lround(p.green * 255)) * 256 +
           int(std::lround(p.blue * 255));
}
inline int colourid(int16_t colour) {
    ColourSpec s;
    hsvtorgb(colour, &s);
    ColourPolyRecord p{};
    p.red = s.red * s.value;
    p.green = s.green * s.value;
    p.blue = s.blue * s.value;
    return cpolyid(p);
}

// Writes an id picture as a PNG (ids are colours; the background black). false on failure.
inline bool dumppng(const Image &im, const std::string &path) {
    std::vector<uint32_t> rgb(im.id.size());
    for (int y = 0; y < im.h; y++)
        for (int x = 0; x < im.w; x++) {
            int id = im.at(x, y);
            rgb[size_t(im.h - 1 - y) * im.w + x] = id < 0 ? 0 : uint32_t(id);
        }
    return pngwrite32(path.c_str(), im.w, im.h, rgb.data()) == 1;
}

// ---- Scenes and views ----------------------------------------------------------------

// Distinct colours: saturated hues at the brightest variant, then the paler ones.
inline int16_t distinctcolour(uint32_t i) { return int16_t(10 + (i % 24) * 10 + (i / 24) % 2 + 8); }

// Each face a colour of its own as far as the colours go, scattered so that neighbours
// differ: a triangle drawn in the wrong place shows.
inline void scattercolours(Scene &s) {
    for (size_t f = 0; f < s.colours.size(); f++)
        s.colours[f] = distinctcolour(uint32_t(f) * 2654435761u >> 20);
}

// Every coordinate written with `digits` significant digits and read back, as a drawing
// exported as text carries it.
inline void roundscene(Scene &s, int digits) {
    char buf[64];
    for (float &v : s.verts) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        v = std::strtof(buf, nullptr);
    }
}

// The faces of a scene as triangles (fans from each face's first corner).
inline std::vector<Tri> scenetris(const Scene &s) {
    std::vector<Tri> tris;
    for (size_t f = 0; f + 1 < s.starts.size(); f++) {
        const float *v = &s.verts[3 * size_t(s.starts[f])];
        int n = s.starts[f + 1] - s.starts[f];
        for (int k = 1; k + 1 < n; k++) {
            Tri t{s.colours[f], {}};
            for (int a = 0; a < 3; a++) {
                t.p[0][a] = v[a];
                t.p[1][a] = v[3 * k + a];
                t.p[2][a] = v[3 * (k + 1) + a];
            }
            tris.push_back(t);
        }
    }
    return tris;
}

// ---- Line drawings ------------------------------------------------------------------

// The line drawing of the captured polygons (vertices in units of 1/grid pixel): the face
// edges they tell, cut where nearer ones hide them, in pixels.
inline VecLines linesof(const std::vector<ColourPolyRecord> &polys, int w, int h, int grid, bool hidden) {
    std::vector<VecPoly> vp;
    for (const ColourPolyRecord &p : polys) {
        VecPoly v;
        v.face = p.face;
        for (int k = 0; k < p.n; k++) {
            v.p.push_back({double(p.x[k]) / grid, double(p.y[k]) / grid});
            v.edge.push_back((p.edges & CPOLY_EDGESKNOWN) && ((p.edges >> k) & 1));
        }
        vp.push_back(std::move(v));
    }
    VecPicture pic;
    pic.w = w, pic.h = h;
    vecbuild(pic, vp, false, true, hidden);
    return std::move(pic.lines);
}

// Points every quarter pixel along polylines.
inline std::vector<VecPt> linepoints(const std::vector<std::vector<VecPt>> &lines) {
    std::vector<VecPt> pts;
    for (const auto &l : lines)
        for (size_t k = 0; k + 1 < l.size(); k++) {
            double dx = l[k + 1].x - l[k].x, dy = l[k + 1].y - l[k].y;
            int n = std::max(1, int(std::ceil(std::hypot(dx, dy) * 4)));
            for (int i = 0; i <= n; i++) pts.push_back({l[k].x + dx * i / n, l[k].y + dy * i / n});
        }
    return pts;
}

// A line drawing against the reference of face numbers: pixels of drawn lines farther than
// `reach` pixels from every boundary between two faces (or a face and the background, or a
// step in depth: a silhouette) show an edge where none is seen (or a face too small for the
// reference's rays); boundary pixels
// that far from every drawn pixel are edges left out (but for the outlines of ties: where two
// faces lie at one depth, which shows is rounding).
struct LineTally {
    long drawn = 0, off = 0, boundary = 0, missed = 0;
    std::vector<uint32_t> picture;   // boundaries grey, lines black, points off every edge red
};
inline LineTally checklines(const std::vector<VecPt> &pts, const Image &ref, int reach) {
    const int w = ref.w, h = ref.h;
    auto grow = [&](const std::vector<char> &m, int reach) {
        std::vector<char> g(m.size(), 0);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                if (!m[size_t(y) * w + x]) continue;
                for (int yy = std::max(0, y - reach); yy <= std::min(h - 1, y + reach); yy++)
                    for (int xx = std::max(0, x - reach); xx <= std::min(w - 1, x + reach); xx++)
                        g[size_t(yy) * w + xx] = 1;
            }
        return g;
    };
    std::vector<char> edge(size_t(w) * h, 0), drawn(edge.size(), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            int c = ref.at(x, y);
            if (!ref.step.empty() && ref.step[size_t(y) * w + x]) edge[size_t(y) * w + x] = 1;
            if (x + 1 < w && ref.at(x + 1, y) != c) edge[size_t(y) * w + x] = edge[size_t(y) * w + x + 1] = 1;
            if (y + 1 < h && ref.at(x, y + 1) != c) edge[size_t(y) * w + x] = edge[size_t(y + 1) * w + x] = 1;
        }
    auto pixel = [&](const VecPt &p, size_t *at) {
        int x = int(std::floor(p.x)), y = int(std::floor(p.y));
        if (x < 0 || y < 0 || x >= w || y >= h) return false;
        *at = size_t(y) * w + x;
        return true;
    };
    LineTally t;
    size_t at;
    for (const VecPt &p : pts)
        if (pixel(p, &at)) drawn[at] = 1;
    std::vector<char> nearedge = grow(edge, reach), neardrawn = grow(drawn, reach);
    std::vector<char> neartie = ref.tie.empty() ? std::vector<char>(edge.size(), 0) : grow(ref.tie, 1);
    t.picture.assign(edge.size(), 0xffffff);
    for (size_t k = 0; k < edge.size(); k++) {
        if (edge[k]) t.picture[k] = 0xc0c0c0;
        if (drawn[k]) t.picture[k] = 0;
    }
    for (size_t k = 0; k < drawn.size(); k++) {
        if (!drawn[k]) continue;
        t.drawn++;
        if (nearedge[k]) continue;
        t.off++;
        t.picture[k] = 0xff0000;
    }
    for (size_t k = 0; k < edge.size(); k++) {
        if (!edge[k] || neartie[k]) continue;
        t.boundary++;
        if (neardrawn[k]) continue;
        t.missed++;
        t.picture[k] = 0x0080ff;
    }
    return t;
}

// The faces' numbers of a scene's triangles, in the order scenetris gives them.
inline std::vector<int> scenefaceids(const Scene &s) {
    std::vector<int> ids;
    for (size_t f = 0; f + 1 < s.starts.size(); f++)
        for (int k = 1; k + 1 < s.starts[f + 1] - s.starts[f]; k++) ids.push_back(int(f));
    return ids;
}

// The same, with the faces a line drawing does not part taken as one: two faces sharing a
// side are one where their colours agree and their planes meet at no more than crease degrees
// off flat (the side is no edge but where one turns away from the viewer: a silhouette, left
// to the check's slack). Where three or more faces share a side, each is taken with the one
// its surface runs on into (the least turn across the side); sides that lie along each other
// without matching corner to corner (T-junctions) are shared sides too.
inline std::vector<int> sceneedgeids(const Scene &s, double crease) {
    size_t nf = s.starts.size() > 0 ? s.starts.size() - 1 : 0;
    std::vector<int> up(nf);
    for (size_t f = 0; f < nf; f++) up[f] = int(f);
    auto root = [&](int f) {
        while (up[f] != f) f = up[f] = up[up[f]];
        return f;
    };
    using Corner = std::array<float, 3>;
    auto corner = [&](int v) { return Corner{s.verts[3 * v], s.verts[3 * v + 1], s.verts[3 * v + 2]}; };
    std::vector<std::array<double, 3>> normal(nf), middle(nf);
    struct Side { Corner lo, hi; int face; bool forward; };
    std::vector<Side> sides;
    for (size_t f = 0; f < nf; f++) {
        int a = s.starts[f], n = s.starts[f + 1] - a;
        std::array<double, 3> nn{0, 0, 0};
        for (int k = 0; k < n; k++) {
            Corner p = corner(a + k), q = corner(a + (k + 1) % n);
            nn[0] += (double(p[1]) - q[1]) * (double(p[2]) + q[2]);
            nn[1] += (double(p[2]) - q[2]) * (double(p[0]) + q[0]);
            nn[2] += (double(p[0]) - q[0]) * (double(p[1]) + q[1]);
            if (p != q) sides.push_back({std::min(p, q), std::max(p, q), int(f), p < q});
        }
        double l = std::sqrt(nn[0] * nn[0] + nn[1] * nn[1] + nn[2] * nn[2]);
        for (double &c : nn) c = l > 0 ? c / l : 0;
        normal[f] = nn;
        for (int k = 0; k < n; k++)
            for (int c = 0; c < 3; c++) middle[f][c] += double(corner(a + k)[c]) / n;
    }
    std::sort(sides.begin(), sides.end(), [](const Side &a, const Side &b) {
        return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi;
    });
    double cosmax = std::cos(crease * M_PI / 180);
    auto join = [&](const Side &a, const Side &b) {
        const auto &na = normal[size_t(a.face)], &nb = normal[size_t(b.face)];
        double c = na[0] * nb[0] + na[1] * nb[1] + na[2] * nb[2];
        if (a.forward == b.forward) c = -c;
        if (s.colours[size_t(a.face)] == s.colours[size_t(b.face)] && c >= cosmax) up[size_t(root(a.face))] = root(b.face);
    };
    auto into = [&](const Side &a) {   // from the side towards the middle of its face
        std::array<double, 3> d, e, u;
        double dd = 0, de = 0, l = 0;
        for (int c = 0; c < 3; c++) d[c] = double(a.hi[c]) - a.lo[c], e[c] = middle[size_t(a.face)][c] - a.lo[c];
        for (int c = 0; c < 3; c++) dd += d[c] * d[c], de += d[c] * e[c];
        for (int c = 0; c < 3; c++) u[c] = e[c] - (dd > 0 ? de / dd : 0) * d[c], l += u[c] * u[c];
        for (double &c : u) c = l > 0 ? c / std::sqrt(l) : 0;
        return u;
    };
    std::vector<size_t> loose;   // sides of no match
    for (size_t i = 0; i < sides.size();) {
        size_t j = i + 1;
        while (j < sides.size() && sides[j].lo == sides[i].lo && sides[j].hi == sides[i].hi) j++;
        if (j - i == 2) join(sides[i], sides[i + 1]);
        if (j - i == 1) loose.push_back(i);
        if (j - i > 2)
            for (size_t m = i; m < j; m++) {
                auto um = into(sides[m]);
                size_t best = m;
                double least = 2;
                for (size_t k = i; k < j; k++) {
                    if (k == m || sides[k].face == sides[m].face) continue;
                    auto uk = into(sides[k]);
                    double c = um[0] * uk[0] + um[1] * uk[1] + um[2] * uk[2];
                    if (c < least) least = c, best = k;
                }
                if (best != m) join(sides[m], sides[best]);
            }
        i = j;
    }
    // Loose sides by the line they lie on (direction and nearest point to the origin, rounded),
    // those overlapping along it taken as shared.
    double size = 0;
    for (float v : s.verts) size = std::max(size, double(std::fabs(v)));
    std::map<std::array<int64_t, 6>, std::vector<size_t>> lines;
    for (size_t i : loose) {
        const Side &a = sides[i];
        std::array<double, 3> d;
        double l = 0, t = 0;
        for (int c = 0; c < 3; c++) d[c] = double(a.hi[c]) - a.lo[c], l += d[c] * d[c];
        if (!(l > 0)) continue;
        for (double &c : d) c /= std::sqrt(l);
        for (int c = 0; c < 3; c++) t += double(a.lo[c]) * d[c];
        std::array<int64_t, 6> key;
        for (int c = 0; c < 3; c++) {
            key[c] = std::llround(d[c] * 1e4);
            key[3 + c] = std::llround((a.lo[c] - t * d[c]) / (size > 0 ? size : 1) * 1e4);
        }
        lines[key].push_back(i);
    }
    for (const auto &[key, on] : lines)
        for (size_t x = 0; x < on.size(); x++)
            for (size_t y = x + 1; y < on.size(); y++) {
                const Side &a = sides[on[x]], &b = sides[on[y]];
                auto along = [&](const Corner &p) {
                    double t = 0;
                    for (int c = 0; c < 3; c++) t += double(p[c]) * (double(key[c]) / 1e4);
                    return t;
                };
                double overlap = std::min(along(a.hi), along(b.hi)) - std::max(along(a.lo), along(b.lo));
                if (overlap > 1e-6 * size) join(a, b);
            }
    std::vector<int> ids;
    for (size_t f = 0; f < nf; f++)
        for (int k = 1; k + 1 < s.starts[f + 1] - s.starts[f]; k++) ids.push_back(root(int(f)));
    return ids;
}

// A camera: where it looks from and at.
struct View {
    std::string name;
    double target[3], eye[3];
};

// Eight directions around at 30 degrees elevation, then from above and from below (a little
// off the vertical, so that the picture has an up direction), at twice the scene's extent.
inline std::vector<View> ringviews(const Scene &s) {
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30}, reach = 0;
    for (size_t i = 0; i < s.verts.size(); i++) {
        lo[i % 3] = std::fmin(lo[i % 3], s.verts[i]);
        hi[i % 3] = std::fmax(hi[i % 3], s.verts[i]);
    }
    double c[3];
    for (int k = 0; k < 3; k++)
        c[k] = (lo[k] + hi[k]) / 2, reach = std::fmax(reach, hi[k] - lo[k]);
    std::vector<View> out;
    auto add = [&](std::string name, double azim, double elev) {
        double a = azim * M_PI / 180, e = elev * M_PI / 180, d = 2 * reach;
        View v{std::move(name), {c[0], c[1], c[2]}, {}};
        v.eye[0] = c[0] + d * std::cos(e) * std::cos(a);
        v.eye[1] = c[1] + d * std::cos(e) * std::sin(a);
        v.eye[2] = c[2] + d * std::sin(e);
        out.push_back(v);
    };
    for (int k = 0; k < 8; k++)
        add("around" + std::to_string(45 * k), 45.0 * k - 90, 30);
    add("above", -80, 85);
    add("below", -80, -85);
    return out;
}

// The result of one view: the full render's picture, the reference, their comparison.
struct Check {
    bool rendered = false;
    Image got, ref;
    Tally tally;
    LineTally lines;               // when faceids were given
};

// Full render of the scene work file from eye towards target on the capturing device (w x h,
// perspective, grid units a pixel), compared with the reference of tris (the same faces)
// outside 2 pixels of every edge.
// With faceids (each triangle's face), the line drawing is checked too.
inline Check checkview(const std::vector<Tri> &tris, const double *target, const double *eye, int16_t w,
                       int16_t h, int16_t grid = 1, const std::vector<int> *faceids = nullptr) {
    Check c;
    usedevice(w, h, 0, 8, grid);
    usecamera(target, eye, 1);
    c.rendered = project(mode_full) == 1;
    std::vector<int> ids;
    ids.reserve(tris.size());
    for (const Tri &t : tris) ids.push_back(colourid(t.colour));
    std::vector<std::vector<int>> idsets{std::move(ids)};
    if (faceids) idsets.push_back(*faceids);
    std::vector<Image> refs = raycastall(tris, capdev, current_view.proj_limit, idsets);
    c.ref = std::move(refs[0]);
    c.got = painter(cap.cpolys, capdev.xres, capdev.yres, cpolyid, grid);
    c.tally = compare(c.got, c.ref, 2);
    if (faceids) c.lines = checklines(linepoints(linesof(cap.cpolys, w, h, grid, false).shown), refs[1], 2);
    return c;
}

}  // namespace exactref
