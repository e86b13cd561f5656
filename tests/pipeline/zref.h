// zref.h -- a small reference rasteriser for the hidden-surface tests: puts view-space
// triangles into the face store as the pass would leave them, and compares the picture painted
// in handle order with a depth-buffer picture of the same triangles, edge pixels aside.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/pngout.h"
#include "geometry/trans3d.h"
#include "pipeline/trinormal.h"
#include "pipeline/hidden.h"
#include "pipeline/pager.h"
#include "pipeline/pass_int.h"
#include "pipeline/project.h"
#include "testpass.h"

namespace zref {

using namespace facet;

struct RefTri {
    double v[3][3];   // view-space corners
    int16_t id;       // colour code, from 1
};

inline void project_corner(const double v[3], double &x, double &y)
{
    x = v[0];
    y = v[1];
    double z = v[2];
    if (viewing.perspective_on)
        perspective_transform(&x, &y, &z);
}

inline double zsizetol;   // the crossing tolerance of the store store() filled
inline HsCounts zcounts;  // figures of zoption and zfinal since the caller cleared them

// The view state the stages read: perspective with the eye at (0, 0, zc), or parallel.
inline void setview(bool persp, double zc)
{
    viewing.perspective_on = persp ? 1 : 0;
    viewing.cop_view[0] = viewing.cop_view[1] = 0;
    viewing.cop_view[2] = persp ? zc : 0;
    pass.stereomode = 0;
}

// Fills the (initialised, empty) store with the triangles, projected and boxed.
inline bool store(const std::vector<RefTri> &tris)
{
    pass.ntris = 0;
    pass.vxmin = pass.vymin = pass.vzmin = 1e300;
    pass.vxmax = pass.vymax = pass.vzmax = -1e300;
    for (const RefTri &r : tris) {
        TriItem *t = getatritem(pass);
        if (!t)
            return false;
        std::memset(t, 0, sizeof *t);
        for (int k = 0; k < 3; k++) {
            double x, y;
            project_corner(r.v[k], x, y);
            t->proj[k][0] = float(x);
            t->proj[k][1] = float(y);
            t->proj[k][2] = float(r.v[k][2]);
            for (int a = 0; a < 3; a++)
                t->viewpts[k][a] = float(r.v[k][a]);
            pass.vxmin = std::min(pass.vxmin, x), pass.vxmax = std::max(pass.vxmax, x);
            pass.vymin = std::min(pass.vymin, y), pass.vymax = std::max(pass.vymax, y);
            pass.vzmin = std::min(pass.vzmin, r.v[k][2]), pass.vzmax = std::max(pass.vzmax, r.v[k][2]);
        }
        t->colcode = r.id;
        t->colour = r.id;
        t->triflags = TRI_VIEWCOPY;
        compute_plane_normal(t);
    }
    for (int32_t h = 0; h < tricount(pass); h++)
        triextents(pass, gettaddr(pass, h, 1));
    zsizetol = std::max(pass.vxmax - pass.vxmin, pass.vymax - pass.vymin) / 4096;   // as the pass sets it
    return pass.ioerror == 0;
}

// What the pass hands the cutting stages for the view of setview and the store of store().
inline HsInput zinput() { return {viewing.perspective_on, viewing.cop_view[2], zsizetol, 0}; }

// The cutting stages on that input, their figures added to zcounts.
inline void zoption()
{
    HsCounts c = optionstage(pass, zinput());
    zcounts.tested += c.tested, zcounts.cut += c.cut;
}
inline void zfinal()
{
    HsCounts c = finalstage(pass, zinput());
    zcounts.tested += c.tested, zcounts.cut += c.cut;
}

struct Flat {
    double x[3], y[3];
    int16_t id;
};

// The store's triangles in handle order (the painter's order).
inline std::vector<Flat> painted()
{
    std::vector<Flat> out;
    for (int32_t h = 0; h < tricount(pass); h++) {
        TriItem *t = gettaddr(pass, h, 0);
        if (!t)
            continue;
        Flat f;
        for (int k = 0; k < 3; k++)
            f.x[k] = t->proj[k][0], f.y[k] = t->proj[k][1];
        f.id = t->colcode;
        out.push_back(f);
    }
    return out;
}

struct Frame {
    int w, h;
    double x0, y0, scale;   // pixel (i, j) centre is x0 + (i + 0.5) / scale, y0 + (j + 0.5) / scale
    double px(int i) const { return x0 + (i + 0.5) / scale; }
    double py(int j) const { return y0 + (j + 0.5) / scale; }
};

inline Frame frame(int size)
{
    double s = std::max(pass.vxmax - pass.vxmin, pass.vymax - pass.vymin);
    return {size, size, pass.vxmin, pass.vymin, size / s};
}

inline double edgefn(double ax, double ay, double bx, double by, double px, double py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

inline bool inside(const Flat &f, double px, double py)
{
    double e0 = edgefn(f.x[0], f.y[0], f.x[1], f.y[1], px, py);
    double e1 = edgefn(f.x[1], f.y[1], f.x[2], f.y[2], px, py);
    double e2 = edgefn(f.x[2], f.y[2], f.x[0], f.y[0], px, py);
    return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
}

inline Flat flat(const RefTri &r)
{
    Flat f;
    for (int k = 0; k < 3; k++)
        project_corner(r.v[k], f.x[k], f.y[k]);
    f.id = r.id;
    return f;
}

// Depth of the triangle's plane seen through screen point (px, py); larger is nearer.
inline double depth(const RefTri &r, double px, double py)
{
    double e1[3], e2[3], n[3];
    for (int a = 0; a < 3; a++)
        e1[a] = r.v[1][a] - r.v[0][a], e2[a] = r.v[2][a] - r.v[0][a];
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    double d = n[0] * r.v[0][0] + n[1] * r.v[0][1] + n[2] * r.v[0][2];
    if (!viewing.perspective_on)
        return (d - n[0] * px - n[1] * py) / n[2];
    double zc = viewing.cop_view[2];   // ray from (0, 0, zc) through (px, py, 0)
    double t = (d - n[2] * zc) / (n[0] * px + n[1] * py - n[2] * zc);
    return zc * (1 - t);
}

inline std::vector<int16_t> paint(const Frame &fr, const std::vector<Flat> &order)
{
    std::vector<int16_t> img(size_t(fr.w) * fr.h, 0);
    for (const Flat &f : order)
        for (int j = 0; j < fr.h; j++)
            for (int i = 0; i < fr.w; i++)
                if (inside(f, fr.px(i), fr.py(j)))
                    img[size_t(j) * fr.w + i] = f.id;
    return img;
}

inline std::vector<int16_t> zbuffer(const Frame &fr, const std::vector<RefTri> &tris)
{
    std::vector<int16_t> img(size_t(fr.w) * fr.h, 0);
    std::vector<double> zb(img.size(), -1e300);
    for (const RefTri &r : tris) {
        Flat f = flat(r);
        for (int j = 0; j < fr.h; j++)
            for (int i = 0; i < fr.w; i++) {
                double px = fr.px(i), py = fr.py(j);
                if (!inside(f, px, py))
                    continue;
                double z = depth(r, px, py);
                size_t k = size_t(j) * fr.w + i;
                if (z > zb[k])
                    zb[k] = z, img[k] = r.id;
            }
    }
    return img;
}

inline double segdist(double ax, double ay, double bx, double by, double px, double py)
{
    double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Pixels within 1.5 pixels of an edge of any of the triangles.
inline std::vector<char> edges(const Frame &fr, const std::vector<Flat> &a)
{
    std::vector<char> m(size_t(fr.w) * fr.h, 0);
    double lim = 1.5 / fr.scale;
    for (const Flat &f : a)
        for (int e = 0; e < 3; e++) {
            int g = (e + 1) % 3;
            int i0 = std::max(0, int((std::min(f.x[e], f.x[g]) - fr.x0) * fr.scale) - 2);
            int i1 = std::min(fr.w - 1, int((std::max(f.x[e], f.x[g]) - fr.x0) * fr.scale) + 2);
            int j0 = std::max(0, int((std::min(f.y[e], f.y[g]) - fr.y0) * fr.scale) - 2);
            int j1 = std::min(fr.h - 1, int((std::max(f.y[e], f.y[g]) - fr.y0) * fr.scale) + 2);
            for (int j = j0; j <= j1; j++)
                for (int i = i0; i <= i1; i++)
                    if (segdist(f.x[e], f.y[e], f.x[g], f.y[g], fr.px(i), fr.py(j)) < lim)
                        m[size_t(j) * fr.w + i] = 1;
        }
    return m;
}

// Number of pixels off every edge where the two pictures differ.
inline int differences(const std::vector<int16_t> &a, const std::vector<int16_t> &b, const std::vector<char> &mask)
{
    int n = 0;
    for (size_t k = 0; k < a.size(); k++)
        n += !mask[k] && a[k] != b[k];
    return n;
}

// Saves a picture (one colour per code) for a person to look at.
inline void save(const std::string &path, const Frame &fr, const std::vector<int16_t> &img)
{
    std::vector<uint8_t> rgb(img.size() * 3);
    for (size_t k = 0; k < img.size(); k++) {
        uint32_t c = img[k] ? 0x404040u + uint32_t(img[k]) * 2654435761u : 0;
        rgb[3 * k] = uint8_t(c >> 16), rgb[3 * k + 1] = uint8_t(c >> 8), rgb[3 * k + 2] = uint8_t(c);
    }
    // Rows top down: flip so that view y points up.
    std::vector<uint8_t> flip(rgb.size());
    for (int j = 0; j < fr.h; j++)
        std::memcpy(&flip[size_t(fr.h - 1 - j) * fr.w * 3], &rgb[size_t(j) * fr.w * 3], size_t(fr.w) * 3);
    pngwrite(path.c_str(), fr.w, fr.h, flip.data());
}

}  // namespace zref
