// passkit.h -- helpers of the pipeline tests: a private work directory, a scene work file of
// faces written from the file layout, a capturing render device, a camera, and two small
// rasterisers (the painter's picture from the captured polygons, and a depth-tested
// reference made by casting a ray per pixel through the view-space triangles).
#pragma once
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "geometry/trans3d.h"
#include "pipeline/project.h"
#include "pipeline/colour.h"
#include "render/render.h"
#include "base/binio.h"
#include "platform/platio.h"
#include "shell/globals.h"
#include "testkit.h"

namespace passkit {
using namespace facet;

struct Tri {
    int16_t colour;
    double p[3][3];
};

// Writes faces only (no header): each entry a length, colour, count and the vertices.
inline void writefaces(const std::string &path, const std::vector<std::vector<float>> &faces,
                       const std::vector<int16_t> &colours) {
    FILE *fp = std::fopen(path.c_str(), "wb");
    for (size_t f = 0; f < faces.size(); f++) {
        Binbuf b;
        int16_t n = int16_t(faces[f].size() / 3);
        binput16(b, int16_t(4 + 12 * n));
        binput16(b, colours[f]);
        binput16(b, n);
        for (float v : faces[f]) binputf(b, v);
        binwrite(fp, b);
    }
    std::fclose(fp);
}

inline void writetris(const std::string &path, const std::vector<Tri> &tris) {
    std::vector<std::vector<float>> faces;
    std::vector<int16_t> colours;
    for (const Tri &t : tris) {
        std::vector<float> f;
        for (auto &p : t.p)
            for (double v : p) f.push_back(float(v));
        faces.push_back(f);
        colours.push_back(t.colour);
    }
    writefaces(path, faces, colours);
}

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

// Selects the capturing device: cmapsize 0 is a direct-colour device.
inline void usedevice(int16_t xres, int16_t yres, int16_t cmapsize, int16_t shades = 8) {
    cap = Capture{};
    capdev = DeviceInfo{};
    capdev.xres = xres;
    capdev.yres = yres;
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

// Work-file paths in a fresh folder of the running test; returns it, ending in '/'.
inline std::string usedir() {
    std::string d = testkit::testdir("pass") + "/";
    std::snprintf(scenepath, sizeof scenepath, "%sfacet.scn", d.c_str());
    std::snprintf(pagepath, sizeof pagepath, "%sfacet.pag", d.c_str());
    return d;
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
// `idof` gives its last polygon.
template <class Poly, class Id>
inline Image painter(const std::vector<Poly> &polys, int w, int h, Id idof) {
    Image im;
    im.w = w;
    im.h = h;
    im.id.assign(size_t(w) * h, -1);
    for (const Poly &p : polys) {
        int id = idof(p);
        for (int k = 1; k + 1 < p.n; k++) {
            double ax = p.x[0], ay = p.y[0], bx = p.x[k], by = p.y[k], cx = p.x[k + 1], cy = p.y[k + 1];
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
    double W = picxmax - picxmin, H = picymax - picymin;
    double big = std::fmax(H, W / d.aspect);
    Fit f;
    f.sy = (d.yres - 1) / big * fill;
    f.sx = f.sy / ((double(d.yres) / d.xres) * d.aspect);
    f.offx = (d.xres - W * f.sx) / 2;
    f.offy = (d.yres - H * f.sy) / 2;
    return f;
}

// Reference: a ray per pixel centre through the view-space triangles (world triangles
// transformed with the viewing state the pass left), nearest hit wins (the first triangle on
// a tie). Each triangle is tried only on the pixels of its box on the view plane.
inline Image raycast(const std::vector<Tri> &world, const DeviceInfo &d, double fill,
                     std::vector<int> ids) {
    std::vector<Tri> view = world;
    for (Tri &t : view)
        for (auto &p : t.p) view_plane_transform(&p[0], &p[1], &p[2]);
    Fit f = fitof(d, fill);
    Image im;
    im.w = d.xres;
    im.h = d.yres;
    im.id.assign(size_t(im.w) * im.h, -1);
    std::vector<double> near(im.id.size(), 1e300);
    double zc = cop_view[2];
    for (size_t i = 0; i < view.size(); i++) {
        const auto &P = view[i].p;
        // The triangle's box in pixels; all of the picture when a corner is not before the eye.
        double ulo = 1e300, uhi = -1e300, vlo = 1e300, vhi = -1e300;
        bool whole = false;
        for (const auto &c : P) {
            double g = 1;
            if (perspective_on) {
                if (!(zc - c[2] > 0)) whole = true;
                else g = zc / (zc - c[2]);
            }
            ulo = std::fmin(ulo, c[0] * g), uhi = std::fmax(uhi, c[0] * g);
            vlo = std::fmin(vlo, c[1] * g), vhi = std::fmax(vhi, c[1] * g);
        }
        int x0 = 0, x1 = im.w - 1, y0 = 0, y1 = im.h - 1;
        if (!whole) {
            pixelrange((ulo - picxmin) * f.sx + f.offx, (uhi - picxmin) * f.sx + f.offx, im.w, x0, x1);
            pixelrange((vlo - picymin) * f.sy + f.offy, (vhi - picymin) * f.sy + f.offy, im.h, y0, y1);
        }
        double e1[3], e2[3];
        for (int k = 0; k < 3; k++) e1[k] = P[1][k] - P[0][k], e2[k] = P[2][k] - P[0][k];
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++) {
                double u = (x + 0.5 - f.offx) / f.sx + picxmin, v = (y + 0.5 - f.offy) / f.sy + picymin;
                // ray origin o and direction r in view space
                double o[3], r[3];
                if (perspective_on) {
                    o[0] = 0, o[1] = 0, o[2] = zc;
                    r[0] = u, r[1] = v, r[2] = -zc;
                } else {
                    o[0] = u, o[1] = v, o[2] = 1e6;
                    r[0] = 0, r[1] = 0, r[2] = -1;
                }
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
                size_t at = size_t(y) * im.w + x;
                if (t > 0 && t < near[at]) near[at] = t, im.id[at] = ids[i];
            }
    }
    return im;
}

// Pixels that differ, leaving out those within `margin` of an edge of either picture.
inline int differing(const Image &a, const Image &b, int margin) {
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
    int n = 0;
    for (int y = 0; y < a.h; y++)
        for (int x = 0; x < a.w; x++)
            if (a.at(x, y) != b.at(x, y) && !edge(a, x, y) && !edge(b, x, y)) n++;
    return n;
}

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

}  // namespace passkit

namespace passkit {
// Writes an id picture as a PNG-viewable PPM (for looking at a failing case by hand).
inline void dumpppm(const Image &im, const std::string &path) {
    FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) return;
    std::fprintf(fp, "P6 %d %d 255\n", im.w, im.h);
    for (int y = im.h - 1; y >= 0; y--)
        for (int x = 0; x < im.w; x++) {
            int id = im.at(x, y);
            unsigned char c[3] = {uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
            if (id < 0) c[0] = c[1] = c[2] = 0;
            std::fwrite(c, 1, 3, fp);
        }
    std::fclose(fp);
}
}
