// hidden.cpp -- HIDDEN: what the hidden-surface stages share: the working copy of the face
// store, the screen grid, the plane tests, the cut of a triangle by a plane, and the worklist
// that visits every overlapping pair once (also pairs with pieces made on the way).
#include "pipeline/hidden.h"
#include "pipeline/hidden_int.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

#include "geometry/trans3d.h"
#include "pipeline/pager.h"
#include "pipeline/progress.h"
#include "pipeline/project.h"
#include "drivers/display.h"
#include "shell/globals.h"
#include "drivers/keyboard.h"

namespace facet::hs {

// A corner this share of the largest view-space coordinate from a plane lies in it: some
// ulps of the single-precision corners the store keeps (layers of a model closer than a
// millionth of its size apart stay apart), far below anything a picture shows.
constexpr double plane_share = 5e-7;
// Screen overlaps narrower than this share of the picture are edges that touch.
constexpr double screen_share = 1e-6;
// Pieces with less area than this share of the squared scene size are dropped.
constexpr double sliver_share = 1e-12;
// The break key is polled once in this many calls of hsbreak.
constexpr int break_every = 256;
// Cells of the screen grid along each axis at most.
constexpr double max_cells = 2048;
// Stages over fewer triangles than this finish too fast to need the progress window.
constexpr int32_t progress_from = 20000;

// ---- Loading -------------------------------------------------------------------------

static void cross(const double a[3], const double b[3], double r[3])
{
    r[0] = a[1] * b[2] - a[2] * b[1];
    r[1] = a[2] * b[0] - a[0] * b[2];
    r[2] = a[0] * b[1] - a[1] * b[0];
}

static double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Plane, bounds and area from the corners already in t.
static void derive(const Set &s, Tri &t)
{
    double e1[3], e2[3];
    for (int k = 0; k < 3; k++) {
        e1[k] = t.v[1][k] - t.v[0][k];
        e2[k] = t.v[2][k] - t.v[0][k];
    }
    cross(e1, e2, t.n);
    double len = std::sqrt(dot(t.n, t.n));
    t.flat = !(len > 0) || !std::isfinite(len);
    if (!t.flat) {
        for (double &c : t.n)
            c /= len;
        t.d = dot(t.n, t.v[0]);
        double eye = s.persp ? t.n[2] * s.zc - t.d : t.n[2];
        if (eye < 0) {
            for (double &c : t.n)
                c = -c;
            t.d = -t.d;
        }
    }
    t.xlo = std::min({t.sx[0], t.sx[1], t.sx[2]});
    t.xhi = std::max({t.sx[0], t.sx[1], t.sx[2]});
    t.ylo = std::min({t.sy[0], t.sy[1], t.sy[2]});
    t.yhi = std::max({t.sy[0], t.sy[1], t.sy[2]});
    t.zlo = std::min({t.v[0][2], t.v[1][2], t.v[2][2]});
    t.zhi = std::max({t.v[0][2], t.v[1][2], t.v[2][2]});
    t.area = 0.5 * std::fabs((t.sx[1] - t.sx[0]) * (t.sy[2] - t.sy[0]) -
                             (t.sy[1] - t.sy[0]) * (t.sx[2] - t.sx[0]));
    if (!std::isfinite(t.area))
        t.flat = true;
    for (int e = 0; e < 3; e++) {
        int f = (e + 1) % 3;
        double nx = t.sy[e] - t.sy[f], ny = t.sx[f] - t.sx[e], len = std::hypot(nx, ny);
        t.en[e][0] = len > 0 ? nx / len : 0;
        t.en[e][1] = len > 0 ? ny / len : 0;
        double p[3];
        for (int k = 0; k < 3; k++)
            p[k] = t.en[e][0] * t.sx[k] + t.en[e][1] * t.sy[k];
        // An edge with no direction separates nothing: an extent no test can pass.
        t.elo[e] = len > 0 ? std::min({p[0], p[1], p[2]}) : -HUGE_VAL;
        t.ehi[e] = len > 0 ? std::max({p[0], p[1], p[2]}) : HUGE_VAL;
    }
}

bool hsloadtri(Set &s, int32_t handle, Tri &t)
{
    TriItem *it = gettaddr(int16_t(handle), 0);
    if (!it || ioerror)
        return false;
    if (!(it->triflags & TRI_VIEWCOPY)) {
        it = gettaddr(int16_t(handle), 1);
        if (!it)
            return false;
        back_transform(it);
    }
    t.handle = handle;
    t.word = gethandle(int16_t(handle));
    t.image = it->triflags & TRI_SECOND;
    for (int k = 0; k < 3; k++) {
        t.sx[k] = it->proj[k][0];
        t.sy[k] = it->proj[k][1];
        for (int a = 0; a < 3; a++)
            t.v[k][a] = it->viewpts[k][a];
    }
    derive(s, t);
    return true;
}

bool hsload(Set &s)
{
    int32_t n = tricount();
    s.tris.clear();
    s.empty.clear();
    s.persp = perspective_on;
    s.zc = cop_view[2];
    // Fetch items in item order, so that a paged store reads each page once.
    std::vector<std::pair<uint16_t, int32_t>> byitem;
    byitem.reserve(n);
    for (int32_t h = 0; h < n; h++) {
        uint16_t w = gethandle(int16_t(h));
        if (w == 0)
            s.empty.push_back(h);
        else
            byitem.push_back({w, h});
    }
    std::sort(byitem.begin(), byitem.end());
    std::vector<int32_t> rank(n, 0);
    s.tris.resize(byitem.size());
    for (size_t i = 0; i < byitem.size(); i++) {
        Tri &t = s.tris[i];
        if (!hsloadtri(s, byitem[i].second, t)) {
            ioerror = 1;
            return false;
        }
        t.rank = byitem[i].second;
    }
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    double slo = 1e300, shi = -1e300, far = 0;
    for (const Tri &t : s.tris)
        for (int k = 0; k < 3; k++) {
            for (int a = 0; a < 3; a++) {
                lo[a] = std::min(lo[a], t.v[k][a]);
                hi[a] = std::max(hi[a], t.v[k][a]);
                far = std::max(far, std::fabs(t.v[k][a]));
            }
            slo = std::min({slo, t.sx[k], t.sy[k]});
            shi = std::max({shi, t.sx[k], t.sy[k]});
        }
    s.size = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-30});
    s.veps = std::max(far, s.size) * plane_share;
    s.seps = std::max(shi - slo, 1e-30) * screen_share;
    s.stol = sizetol > 0 && std::isfinite(sizetol) ? sizetol : 0;
    return true;
}

// n / span, or 0 when that is not a finite positive number (huge or broken coordinates).
static double finitescale(double n, double span)
{
    double f = n / span;
    return std::isfinite(f) && f > 0 ? f : 0;
}

// v clamped into [0, hi]; 0 for NaN.
static double unitclamp(double v, double hi)
{
    return v > 0 ? (v < hi ? v : hi) : 0;
}

// Spreads the low 16 bits of v over the even bits.
static uint32_t spread(uint32_t v)
{
    v &= 0xffff;
    v = (v | (v << 8)) & 0x00ff00ff;
    v = (v | (v << 4)) & 0x0f0f0f0f;
    v = (v | (v << 2)) & 0x33333333;
    v = (v | (v << 1)) & 0x55555555;
    return v;
}

void hsspatial(Set &s)
{
    double xlo = 1e300, xhi = -1e300, ylo = 1e300, yhi = -1e300;
    for (const Tri &t : s.tris) {
        if (t.flat)
            continue;
        xlo = std::min(xlo, t.xlo), xhi = std::max(xhi, t.xhi);
        ylo = std::min(ylo, t.ylo), yhi = std::max(yhi, t.yhi);
    }
    double fx = finitescale(65535, xhi - xlo), fy = finitescale(65535, yhi - ylo);
    std::vector<std::pair<uint32_t, int32_t>> key(s.tris.size());
    for (size_t i = 0; i < s.tris.size(); i++) {
        const Tri &t = s.tris[i];
        double cx = unitclamp(((t.xlo + t.xhi) / 2 - xlo) * fx, 65535);
        double cy = unitclamp(((t.ylo + t.yhi) / 2 - ylo) * fy, 65535);
        key[i] = {spread(uint32_t(cx)) | spread(uint32_t(cy)) << 1, int32_t(i)};
    }
    std::sort(key.begin(), key.end());
    std::vector<Tri> sorted;
    sorted.reserve(s.tris.size());
    for (auto &k : key)
        sorted.push_back(s.tris[k.second]);
    s.tris.swap(sorted);
}

void hsstore(const Set &s, const std::vector<int32_t> &order)
{
    int32_t h = 0;
    for (int32_t i : order)
        puthandle(int16_t(h++), s.tris[i].word);
    for (size_t i = 0; i < s.empty.size(); i++)
        puthandle(int16_t(h++), 0);
}

static void addcount(int16_t &c, int32_t v)
{
    c = int16_t(std::min<int32_t>(32767, int32_t(c) + v));
}

void hscounts(const Set &s)
{
    addcount(hscount_a, s.tested);
    addcount(hscount_b, s.cut);
}

bool hsbreak()
{
    static int calls;
    if (++calls < break_every)
        return breakflag != 0;
    calls = 0;
    return passbrk() != 0;
}

// ---- Tests ---------------------------------------------------------------------------

// True when the corners of b lie beyond an edge of a (or touch it).
static bool separated(const Set &s, const Tri &a, const Tri &b)
{
    for (int e = 0; e < 3; e++) {
        double nx = a.en[e][0], ny = a.en[e][1];
        double p0 = nx * b.sx[0] + ny * b.sy[0], p1 = nx * b.sx[1] + ny * b.sy[1],
               p2 = nx * b.sx[2] + ny * b.sy[2];
        if (a.ehi[e] <= std::min({p0, p1, p2}) + s.seps || std::max({p0, p1, p2}) <= a.elo[e] + s.seps)
            return true;
    }
    return false;
}

bool hsoverlap(const Set &s, const Tri &a, const Tri &b)
{
    if (a.flat || b.flat || a.image != b.image)
        return false;
    if (a.xhi <= b.xlo || b.xhi <= a.xlo || a.yhi <= b.ylo || b.yhi <= a.ylo)
        return false;
    return !separated(s, a, b) && !separated(s, b, a);
}

// As hsside; `near` tells whether a corner lies within the tolerance of the plane (then the
// answer may be wrong: that corner may be on either side).
static int sideof(const Set &s, const Tri &p, const Tri &t, bool &near)
{
    bool pos = false, neg = false;
    near = false;
    for (int k = 0; k < 3; k++) {
        double dist = dot(p.n, t.v[k]) - p.d;
        pos |= dist > s.veps;
        neg |= dist < -s.veps;
        near |= !(std::fabs(dist) > s.veps);
    }
    return pos && neg ? 2 : pos ? 1 : neg ? -1 : 0;
}

int hsside(const Set &s, const Tri &p, const Tri &t)
{
    bool near;
    return sideof(s, p, t, near);
}

static bool crossing(const Set &s, const Tri &a, const Tri &b);
static int thinside(const Set &s, const Tri &a, const Tri &b);

// Depth key of corner k: larger is nearer along the ray through its screen point. In
// perspective 1 / (zc - z) is affine across the screen, z itself in a parallel view.
static double depthkey(const Set &s, const Tri &t, int k)
{
    return s.persp ? 1 / (s.zc - t.v[k][2]) : t.v[k][2];
}

// The screen overlap of a and b: a clipped by b's edges, into x, y (at most 9 corners).
// Returns the number of corners, 0 when b has no area.
static int clipoverlap(const Tri &a, const Tri &b, double x[9], double y[9])
{
    double bx[3] = {b.sx[0], b.sx[1], b.sx[2]}, by[3] = {b.sy[0], b.sy[1], b.sy[2]};
    double turn = (bx[1] - bx[0]) * (by[2] - by[0]) - (by[1] - by[0]) * (bx[2] - bx[0]);
    if (!(turn != 0))
        return 0;
    double nx[9], ny[9];
    int n = 3;
    for (int k = 0; k < 3; k++)
        x[k] = a.sx[k], y[k] = a.sy[k];
    for (int e = 0; e < 3 && n > 0; e++) {
        int f = (e + 1) % 3;
        auto inside = [&](double qx, double qy) {
            return ((bx[f] - bx[e]) * (qy - by[e]) - (by[f] - by[e]) * (qx - bx[e])) * turn;
        };
        int m = 0;
        for (int i = 0; i < n; i++) {
            int j = (i + 1) % n;
            double di = inside(x[i], y[i]), dj = inside(x[j], y[j]);
            if (di >= 0)
                nx[m] = x[i], ny[m] = y[i], m++;
            if ((di > 0 && dj < 0) || (di < 0 && dj > 0)) {
                double f2 = di / (di - dj);
                nx[m] = x[i] + f2 * (x[j] - x[i]), ny[m] = y[i] + f2 * (y[j] - y[i]), m++;
            }
        }
        n = m;
        for (int i = 0; i < n; i++)
            x[i] = nx[i], y[i] = ny[i];
    }
    return n;
}

// A point well inside the screen overlap of a and b (the centroid of the overlap). false when
// the overlap has no interior: narrower than seps (triangles touching along an edge or at a
// corner).
static bool overlappoint(const Set &s, const Tri &a, const Tri &b, double &px, double &py)
{
    double x[9], y[9];
    int n = clipoverlap(a, b, x, y);
    double area = 0, cx = 0, cy = 0, rim = 0, x0 = n ? x[0] : 0, y0 = n ? y[0] : 0;
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n;
        double xi = x[i] - x0, yi = y[i] - y0, xj = x[j] - x0, yj = y[j] - y0;
        double c = xi * yj - xj * yi;
        area += c;
        cx += (xi + xj) * c;
        cy += (yi + yj) * c;
        rim += std::hypot(xj - xi, yj - yi);
    }
    // Twice the area over the rim is about the width of the overlap.
    if (!(std::fabs(area) > rim * s.seps))
        return false;
    px = x0 + cx / (3 * area);
    py = y0 + cy / (3 * area);
    return std::isfinite(px) && std::isfinite(py);
}

// The depth key of t's plane at screen point (px, py), through t's screen barycentrics.
static double keyat(const Set &s, const Tri &t, double px, double py)
{
    double d = (t.sx[1] - t.sx[0]) * (t.sy[2] - t.sy[0]) - (t.sy[1] - t.sy[0]) * (t.sx[2] - t.sx[0]);
    double l1 = ((px - t.sx[0]) * (t.sy[2] - t.sy[0]) - (py - t.sy[0]) * (t.sx[2] - t.sx[0])) / d;
    double l2 = ((t.sx[1] - t.sx[0]) * (py - t.sy[0]) - (t.sy[1] - t.sy[0]) * (px - t.sx[0])) / d;
    return (1 - l1 - l2) * depthkey(s, t, 0) + l1 * depthkey(s, t, 1) + l2 * depthkey(s, t, 2);
}

// The depth (view-space z, larger is nearer) of t's plane along the ray through screen point
// (px, py), from t's screen barycentrics; a point on or inside t's screen triangle gives a
// depth inside t's own depth range, so a plane that float corners tilt (long thin
// triangles) is never read far from where it is.
static double depthat(const Set &s, const Tri &t, double px, double py)
{
    double k = keyat(s, t, px, py);
    double klo = std::min({depthkey(s, t, 0), depthkey(s, t, 1), depthkey(s, t, 2)});
    double khi = std::max({depthkey(s, t, 0), depthkey(s, t, 1), depthkey(s, t, 2)});
    k = std::clamp(std::isfinite(k) ? k : klo, klo, khi);
    return s.persp ? s.zc - 1 / k : k;
}

// The least and largest depth difference (b's depth less a's, > 0 where b is nearer) over
// the screen overlap of a and b: the depths of both planes differ affinely (in the depth
// key) across the screen, so the extremes lie at the overlap's corners. false when the
// overlap has no interior.
static bool overlapdepths(const Set &s, const Tri &a, const Tri &b, double &lo, double &hi)
{
    double x[9], y[9];
    int n = clipoverlap(a, b, x, y);
    double px, py;
    if (n < 3 || !overlappoint(s, a, b, px, py))
        return false;
    lo = HUGE_VAL;
    hi = -HUGE_VAL;
    for (int k = 0; k < n; k++) {
        double d = depthat(s, b, x[k], y[k]) - depthat(s, a, x[k], y[k]);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return lo <= hi;
}

int hsrelation(Set &s, const Tri &a, const Tri &b)
{
    if (a.flat || b.flat)
        return 0;
    // At one screen point the larger depth is nearer: disjoint depth ranges settle it (ranges
    // that only touch may be one plane).
    if (a.zhi < b.zlo)
        return -1;
    if (b.zhi < a.zlo)
        return 1;
    s.tested++;
    // The order read at the overlap's corners holds all over it. Differences within the
    // plane tolerance are touching or one plane (no order needed).
    double lo, hi;
    if (!overlapdepths(s, a, b, lo, hi))
        return 0;
    bool bnearer = hi > s.veps, anearer = lo < -s.veps;
    if (bnearer && !anearer)
        return -1;
    if (anearer && !bnearer)
        return 1;
    if (!bnearer)
        return 0;
    // Each is nearer somewhere: they pass through each other inside the overlap.
    int thin = thinside(s, a, b);
    return thin ? thin : 2;
}

double hsgap(const Set &s, const Tri &a, const Tri &b)
{
    if (a.zhi < b.zlo || b.zhi < a.zlo)
        return HUGE_VAL;
    double lo, hi;
    if (a.flat || b.flat || !overlapdepths(s, a, b, lo, hi))
        return 0;
    return std::max(-lo, hi);
}

int hsnearer(Set &s, const Tri &a, const Tri &b)
{
    double px, py;
    if (a.flat || b.flat || !overlappoint(s, a, b, px, py))
        return 0;
    double d = depthat(s, b, px, py) - depthat(s, a, px, py);
    return d > 0 ? -1 : d < 0 ? 1 : 0;
}

// The stretch of line L (as parameters along dir) where t meets the plane of p.
static bool span(const Set &s, const Tri &t, const Tri &p, const double dir[3], double &lo, double &hi)
{
    double dist[3];
    for (int k = 0; k < 3; k++) {
        dist[k] = dot(p.n, t.v[k]) - p.d;
        if (std::fabs(dist[k]) <= s.veps)
            dist[k] = 0;
    }
    lo = 1e300;
    hi = -1e300;
    for (int k = 0; k < 3; k++) {
        int j = (k + 1) % 3;
        if (dist[k] == 0) {
            double u = dot(dir, t.v[k]);
            lo = std::min(lo, u);
            hi = std::max(hi, u);
        }
        if ((dist[k] < 0 && dist[j] > 0) || (dist[k] > 0 && dist[j] < 0)) {
            double f = dist[k] / (dist[k] - dist[j]), q[3];
            for (int a = 0; a < 3; a++)
                q[a] = t.v[k][a] + f * (t.v[j][a] - t.v[k][a]);
            double u = dot(dir, q);
            lo = std::min(lo, u);
            hi = std::max(hi, u);
        }
    }
    return lo <= hi;
}

static bool crossing(const Set &s, const Tri &a, const Tri &b)
{
    double dir[3];
    cross(a.n, b.n, dir);
    double len = std::sqrt(dot(dir, dir));
    if (!(len > 1e-12))
        return false;
    for (double &c : dir)
        c /= len;
    double alo, ahi, blo, bhi;
    if (!span(s, a, b, dir, alo, ahi) || !span(s, b, a, dir, blo, bhi))
        return false;
    return std::min(ahi, bhi) - std::max(alo, blo) > s.veps;
}

static void toscreen(const Set &s, const double p[3], double &x, double &y)
{
    double f = s.persp && s.zc - p[2] > 0 ? s.zc / (s.zc - p[2]) : 1;
    x = p[0] * f;
    y = p[1] * f;
}

// How far the parts of t in front of and behind the plane of p reach on the screen from the
// line where t crosses that plane.
static void caps(const Set &s, const Tri &t, const Tri &p, double &front, double &back)
{
    double dist[3], qx[2], qy[2];
    int nq = 0;
    for (int k = 0; k < 3; k++)
        dist[k] = dot(p.n, t.v[k]) - p.d;
    for (int k = 0; k < 3 && nq < 2; k++) {
        int j = (k + 1) % 3;
        if ((dist[k] < 0 && dist[j] > 0) || (dist[k] > 0 && dist[j] < 0)) {
            double f = dist[k] / (dist[k] - dist[j]), q[3];
            for (int a = 0; a < 3; a++)
                q[a] = t.v[k][a] + f * (t.v[j][a] - t.v[k][a]);
            toscreen(s, q, qx[nq], qy[nq]);
            nq++;
        }
    }
    front = back = 0;
    if (nq < 2)
        return;
    double lx = qx[1] - qx[0], ly = qy[1] - qy[0], len = std::hypot(lx, ly);
    for (int k = 0; k < 3; k++) {
        double x, y;
        toscreen(s, t.v[k], x, y);
        double off = len > 0 ? std::fabs(lx * (y - qy[0]) - ly * (x - qx[0])) / len
                             : std::hypot(x - qx[0], y - qy[0]);
        (dist[k] > 0 ? front : back) = std::max(dist[k] > 0 ? front : back, off);
    }
}

// For two triangles crossing each other: an order that is wrong only on a sliver thinner than
// stol along an edge (-1 a first, 1 b first), or 0 when a cut is needed.
static int thinside(const Set &s, const Tri &a, const Tri &b)
{
    if (!(s.stol > 0))
        return 0;
    double af, ab, bf, bb;
    caps(s, a, b, af, ab);
    caps(s, b, a, bf, bb);
    double least = std::min({af, ab, bf, bb});
    if (!(least < s.stol))
        return 0;
    if (least == ab || least == bf)
        return 1;     // a drawn over b hides b only where a is a sliver behind it
    return -1;
}

bool hsmeet(const Set &s, const Tri &a, const Tri &b)
{
    if (a.flat || b.flat || hsside(s, a, b) != 2 || hsside(s, b, a) != 2)
        return false;
    return crossing(s, a, b) && thinside(s, a, b) == 0;
}

// ---- Cutting -------------------------------------------------------------------------

using Corner = std::array<double, 3>;
struct Piece {
    Corner c[3];
};

static Corner lerp(const double a[3], const double b[3], double f)
{
    return {a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])};
}

static Corner at(const double a[3]) { return {a[0], a[1], a[2]}; }

static double area2(const Piece &p)
{
    double e1[3], e2[3], r[3];
    for (int a = 0; a < 3; a++) {
        e1[a] = p.c[1][a] - p.c[0][a];
        e2[a] = p.c[2][a] - p.c[0][a];
    }
    cross(e1, e2, r);
    return std::sqrt(dot(r, r));
}

// Pieces of t on either side of the plane of p, in t's winding; empty when t does not cross it.
static std::vector<Piece> pieces(const Set &s, const Tri &t, const Tri &p)
{
    double dist[3];
    int pos = 0, neg = 0;
    for (int k = 0; k < 3; k++) {
        dist[k] = dot(p.n, t.v[k]) - p.d;
        if (std::fabs(dist[k]) <= s.veps)
            dist[k] = 0;
        pos += dist[k] > 0;
        neg += dist[k] < 0;
    }
    std::vector<Piece> out;
    if (!pos || !neg)
        return out;
    for (int i = 0; i < 3; i++) {
        int j = (i + 1) % 3, k = (i + 2) % 3;
        const double *vi = t.v[i], *vj = t.v[j], *vk = t.v[k];
        if (dist[i] == 0) {
            // The plane runs through corner i and across the opposite edge.
            Corner q = lerp(vj, vk, dist[j] / (dist[j] - dist[k]));
            out.push_back({{at(vi), at(vj), q}});
            out.push_back({{at(vi), q, at(vk)}});
            break;
        }
        if ((dist[i] > 0) != (dist[j] > 0) && (dist[i] > 0) != (dist[k] > 0) && dist[j] != 0 && dist[k] != 0) {
            // Corner i alone on its side: a triangle there and a quadrilateral (two) beyond.
            Corner qij = lerp(vi, vj, dist[i] / (dist[i] - dist[j]));
            Corner qik = lerp(vi, vk, dist[i] / (dist[i] - dist[k]));
            out.push_back({{at(vi), qij, qik}});
            out.push_back({{qij, at(vj), at(vk)}});
            out.push_back({{qij, at(vk), qik}});
            break;
        }
    }
    double tiny = sliver_share * s.size * s.size;
    std::erase_if(out, [tiny](const Piece &q) { return !(area2(q) > tiny); });
    return out;
}

int hscut(Set &s, int32_t vi, const Tri &p, std::vector<int32_t> &made)
{
    std::vector<Piece> ps = pieces(s, s.tris[vi], p);
    if (ps.size() < 2)
        return 0;
    if (tricount() + int32_t(ps.size()) - 1 >= MAX_TRIS) {
        s.full = true;
        return 0;
    }
    int32_t h = s.tris[vi].handle, rank = s.tris[vi].rank;
    for (size_t i = 0; i < ps.size(); i++) {
        const Piece &q = ps[i];
        if (!triout(uint16_t(h), i == 0 ? 1 : 0, 0, q.c[0].data(), q.c[1].data(), q.c[2].data()) || ioerror) {
            ioerror = 1;
            return -1;
        }
        Tri t;
        int32_t nh = i == 0 ? h : tricount() - 1;
        if (!hsloadtri(s, nh, t)) {
            ioerror = 1;
            return -1;
        }
        t.rank = rank;
        if (i == 0) {
            s.tris[vi] = t;
        } else {
            s.tris.push_back(t);
            made.push_back(int32_t(s.tris.size()) - 1);
        }
    }
    s.cut++;
    return 1;
}

// ---- Grid ----------------------------------------------------------------------------

// Calls fn(cell index) for every cell of the triangle's screen box that the triangle itself
// may touch: a cell lying wholly beyond one of its edges is left out (long thin triangles
// across the screen then sit in few cells). Errs on the side of touching.
template <typename Fn>
static void forcells(const Grid &g, const Tri &t, Fn fn)
{
    int cx0, cx1, cy0, cy1;
    gridspan(g, t, cx0, cx1, cy0, cy1);
    double hw = g.cw / 2, hh = g.ch / 2, tol = 1e-6 * (g.cw + g.ch);
    for (int y = cy0; y <= cy1; y++) {
        double my = g.y0 + (y + 0.5) * g.ch;
        for (int x = cx0; x <= cx1; x++) {
            double mx = g.x0 + (x + 0.5) * g.cw;
            bool off = false;
            for (int e = 0; e < 3 && !off; e++) {
                double nx = t.en[e][0], ny = t.en[e][1];
                double c = nx * mx + ny * my, r = std::fabs(nx) * hw + std::fabs(ny) * hh + tol;
                off = c + r < t.elo[e] || c - r > t.ehi[e];
            }
            // The outer cells stretch to infinity (coordinates are clamped into them).
            if (!off || x == 0 || y == 0 || x == g.nx - 1 || y == g.ny - 1)
                fn(size_t(y) * g.nx + x);
        }
    }
}

static void gridshape(Grid &g, double xlo, double xhi, double ylo, double yhi, double cw, double ch)
{
    g.x0 = xlo;
    g.y0 = ylo;
    g.cw = cw;
    g.ch = ch;
    g.nx = int(unitclamp(std::ceil((xhi - xlo) / cw), max_cells));
    g.ny = int(unitclamp(std::ceil((yhi - ylo) / ch), max_cells));
    g.nx = std::max(g.nx, 1);
    g.ny = std::max(g.ny, 1);
    g.icw = 1 / cw;
    g.ich = 1 / ch;
}

// Work of the worklist's scan over this grid: every triangle reads every entry of its cells,
// so the sum over the cells of their counts squared, plus the entries themselves. Grids
// whose entries would pass `limit` are not counted (infinite cost).
static double gridcost(const Grid &g, const Set &s, std::vector<int32_t> &count, double limit)
{
    double boxes = 0, entries = 0;
    int cx0, cx1, cy0, cy1;
    for (const Tri &t : s.tris) {
        if (t.flat)
            continue;
        gridspan(g, t, cx0, cx1, cy0, cy1);
        boxes += double(cx1 - cx0 + 1) * (cy1 - cy0 + 1);
        if (boxes > limit)
            return HUGE_VAL;
    }
    count.assign(size_t(g.nx) * g.ny, 0);
    for (const Tri &t : s.tris)
        if (!t.flat)
            forcells(g, t, [&](size_t c) { count[c]++, entries++; });
    double sq = 0;
    for (int32_t c : count)
        sq += double(c) * c;
    return sq + entries + boxes + double(count.size());
}

void gridinit(Grid &g, const Set &s)
{
    double xlo = 1e300, xhi = -1e300, ylo = 1e300, yhi = -1e300, w = 0, h = 0;
    for (const Tri &t : s.tris) {
        if (t.flat)
            continue;
        xlo = std::min(xlo, t.xlo);
        xhi = std::max(xhi, t.xhi);
        ylo = std::min(ylo, t.ylo);
        yhi = std::max(yhi, t.yhi);
        w += t.xhi - t.xlo;
        h += t.yhi - t.ylo;
    }
    size_t n = std::max<size_t>(s.tris.size(), 1);
    // A picture without finite extent (huge coordinates) gets one cell: slow but sure.
    if (!(xhi > xlo) || !std::isfinite(xhi - xlo) || !(yhi > ylo) || !std::isfinite(yhi - ylo)) {
        xlo = ylo = 0;
        xhi = yhi = 1;
        w = h = HUGE_VAL;
    }
    // Start from cells about the size of an average triangle, about as many cells as
    // triangles.
    auto cellsize = [n](double sum, double span) {
        double c = std::max(1.5 * sum / double(n), span / max_cells);
        return std::isfinite(c) && c > 0 ? c : span;
    };
    double cw = cellsize(w, xhi - xlo), ch = cellsize(h, yhi - ylo);
    for (int k = 0; k < 64; k++) {
        gridshape(g, xlo, xhi, ylo, yhi, cw, ch);
        if (size_t(g.nx) * size_t(g.ny) <= 2 * n + 16)
            break;
        cw *= 1.25;
        ch *= 1.25;
    }
    // A few big triangles make the average large while most are small (real models): then
    // smaller cells cost far less to scan. Try finer grids and keep the cheapest.
    std::vector<int32_t> count;
    double best = gridcost(g, s, count, HUGE_VAL), bw = cw, bh = ch;
    for (int k = 0; k < 12; k++) {
        cw *= 0.7;
        ch *= 0.7;
        gridshape(g, xlo, xhi, ylo, yhi, cw, ch);
        if (size_t(g.nx) * size_t(g.ny) > 6 * n + 64)
            break;
        double c = gridcost(g, s, count, std::min(best, 24.0 * n));
        if (c < best)
            best = c, bw = cw, bh = ch;
    }
    gridshape(g, xlo, xhi, ylo, yhi, bw, bh);
    g.cells.assign(size_t(g.nx) * g.ny, {});
}

static int gridcell(double v, double o, double inv, int n)
{
    double f = (v - o) * inv;
    return !(f >= 0) ? 0 : f >= n ? n - 1 : int(f);
}

int gridcol(const Grid &g, double x) { return gridcell(x, g.x0, g.icw, g.nx); }
int gridrow(const Grid &g, double y) { return gridcell(y, g.y0, g.ich, g.ny); }

// Bounds as the cells keep them: widened to floats outward.
static Entry entry(const Tri &t, int32_t i)
{
    auto down = [](double v) { float f = float(v); return double(f) > v ? std::nextafter(f, -HUGE_VALF) : f; };
    auto up = [](double v) { float f = float(v); return double(f) < v ? std::nextafter(f, HUGE_VALF) : f; };
    double u[3], w[3];
    for (int k = 0; k < 3; k++)
        u[k] = t.sx[k] + t.sy[k], w[k] = t.sx[k] - t.sy[k];
    return {i, down(t.xlo), up(t.xhi), down(t.ylo), up(t.yhi), down(t.zlo), up(t.zhi),
            down(std::min({u[0], u[1], u[2]})), up(std::max({u[0], u[1], u[2]})),
            down(std::min({w[0], w[1], w[2]})), up(std::max({w[0], w[1], w[2]})), t.image};
}

void gridspan(const Grid &g, const Tri &t, int &cx0, int &cx1, int &cy0, int &cy1)
{
    cx0 = gridcol(g, t.xlo);
    cx1 = gridcol(g, t.xhi);
    cy0 = gridrow(g, t.ylo);
    cy1 = gridrow(g, t.yhi);
}

void gridadd(Grid &g, const Set &s, int32_t i)
{
    const Tri &t = s.tris[i];
    if (t.flat)
        return;
    Entry e = entry(t, i);
    forcells(g, t, [&](size_t c) { g.cells[c].push_back(e); });
}

// ---- Worklist ------------------------------------------------------------------------

bool hsworklist(Set &s, Grid &g, PairFn pair, ApartFn apart, void *ctx, int16_t progfrom, int16_t progto)
{
    std::deque<int32_t> queue;
    // A triangle enters the grid after its first visit, so the first round meets each
    // pair from one side only; pieces enter when they are made.
    std::vector<char> done(s.tris.size(), 0), queued(s.tris.size(), 1), ingrid(s.tris.size(), 0);
    std::vector<int32_t> changed, seen(s.tris.size(), 0);
    bool failed = false;
    for (int32_t i = 0; i < int32_t(s.tris.size()); i++)
        queue.push_back(i);
    size_t first = std::max<size_t>(s.tris.size(), 1), popped = 0;
    auto requeue = [&](int32_t i) {
        if (size_t(i) >= done.size()) {
            done.resize(i + 1, 0);
            queued.resize(i + 1, 0);
            seen.resize(i + 1, 0);
            ingrid.resize(i + 1, 1);
            gridadd(g, s, i);
        }
        done[i] = 0;
        if (!queued[i]) {
            queued[i] = 1;
            queue.push_back(i);
        }
    };
    while (!queue.empty()) {
        int32_t x = queue.front();
        queue.pop_front();
        queued[x] = 0;
        done[x] = 1;
        if (++popped % 1024 == 0)
            hsprogshow(int16_t(progfrom + (progto - progfrom) * std::min(popped, first) / first));
        if (hsbreak())
            return false;
        if (s.tris[x].flat)
            continue;
        Entry ex = entry(s.tris[x], x);
        bool xchanged = false;
        const int32_t stamp = int32_t(popped);
        const Tri tx = s.tris[x];   // the calls below may add triangles, moving s.tris
        forcells(g, tx, [&](size_t c) {
            const std::vector<Entry> &cell = g.cells[c];
            for (size_t k = 0; k < cell.size() && !xchanged; k++) {
                const Entry &ey = cell[k];
                if (ey.xhi <= ex.xlo || ex.xhi <= ey.xlo || ey.yhi <= ex.ylo || ex.yhi <= ey.ylo ||
                    ey.image != ex.image)
                    continue;
                int32_t y = ey.i;
                // Each pair once in this visit of x, though y may share several cells with it.
                if (y == x || !done[y] || seen[y] == stamp)
                    continue;
                seen[y] = stamp;
                // Bounds along the diagonals (an octagon around each triangle) before the
                // exact test.
                if (ey.uhi <= ex.ulo || ex.uhi <= ey.ulo || ey.whi <= ex.wlo || ex.whi <= ey.wlo)
                    continue;
                bool behind = ex.zhi < ey.zlo, front = ey.zhi < ex.zlo;
                if ((behind || front) && !apart)
                    continue;
                if (!hsoverlap(s, s.tris[x], s.tris[y]))
                    continue;
                if (behind || front) {
                    behind ? apart(ctx, x, y) : apart(ctx, y, x);
                    continue;
                }
                changed.clear();
                if (pair(s, ctx, x, y, changed) < 0) {
                    failed = true;
                    xchanged = true;
                    return;
                }
                for (int32_t c : changed) {
                    requeue(c);
                    xchanged |= c == x;
                }
            }
        });
        if (failed)
            return false;
        if (!ingrid[x]) {
            ingrid[x] = 1;
            gridadd(g, s, x);
        }
    }
    return true;
}

// ---- Progress ------------------------------------------------------------------------

static bool progon;

void hsprogstart(const Set &s, const char *title)
{
    progon = s.tris.size() >= size_t(progress_from) && screen && dispon && !batch;
    if (progwatch)
        progwatch(title, 0);
    if (progon)
        progstart(title);
}

void hsprogshow(int16_t n)
{
    if (progwatch)
        progwatch(nullptr, n);
    if (progon)
        progshow(n);
}

void hsprogend()
{
    if (progon)
        progend();
    progon = false;
}

}  // namespace facet::hs
