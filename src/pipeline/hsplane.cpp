// hsplane.cpp -- HIDDEN: the plane tests of two triangles (screen overlap, side of a plane,
// order in depth, passing through each other) and the cut of a triangle by a plane.
#include "pipeline/hidden_int.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "pipeline/pager.h"
#include "pipeline/project.h"

namespace facet::hs {

// Pieces with less area than this share of the squared scene size are dropped.
constexpr double sliver_share = 1e-12;

// ---- Tests ---------------------------------------------------------------------------

void hsscreen(const Tri &t, Screen &e)
{
    const double x[3] = {t.sx[0], t.sx[1], t.sx[2]}, y[3] = {t.sy[0], t.sy[1], t.sy[2]};
    for (int k = 0; k < 3; k++) {
        // Both ends of the edge lie at one place along its normal, the third corner at another.
        int f = k == 2 ? 0 : k + 1, g = f == 2 ? 0 : f + 1;
        double nx = y[k] - y[f], ny = x[f] - x[k];
        double pk = nx * x[k] + ny * y[k], pg = nx * x[g] + ny * y[g];
        e.nx[k] = nx, e.ny[k] = ny, e.len2[k] = nx * nx + ny * ny;
        e.lo[k] = std::min(pk, pg), e.hi[k] = std::max(pk, pg);
    }
}

// True when the corners of b lie beyond an edge of a triangle whose edges are ea (or touch
// it: within seps of it).
static bool separated(const Set &s, const Screen &ea, const Tri &b)
{
    const double x[3] = {b.sx[0], b.sx[1], b.sx[2]}, y[3] = {b.sy[0], b.sy[1], b.sy[2]};
    for (int e = 0; e < 3; e++) {
        if (!(ea.len2[e] > 0))
            continue;
        double nx = ea.nx[e], ny = ea.ny[e];
        double p0 = nx * x[0] + ny * y[0], p1 = nx * x[1] + ny * y[1], p2 = nx * x[2] + ny * y[2];
        // The gap between them along the normal, not of unit length: touching when it is more
        // than -seps times that length.
        double gap = std::max(std::min({p0, p1, p2}) - ea.hi[e], ea.lo[e] - std::max({p0, p1, p2}));
        if (gap >= 0 || gap * gap <= s.seps * s.seps * ea.len2[e])
            return true;
    }
    return false;
}

// The screen boxes of a and b overlap (and the triangles may).
static bool boxesmeet(const Tri &a, const Tri &b)
{
    return !a.flat && !b.flat && a.image == b.image && !(a.xhi <= b.xlo || b.xhi <= a.xlo || a.yhi <= b.ylo ||
                                                         b.yhi <= a.ylo);
}

bool hsoverlapby(const Set &s, const Tri &a, const Screen &ea, const Tri &b)
{
    if (!boxesmeet(a, b) || separated(s, ea, b))
        return false;
    Screen eb;
    hsscreen(b, eb);
    return !separated(s, eb, a);
}

bool hsoverlapeach(const Set &s, const Tri &a, const Screen &ea, const Tri &b, const Screen &eb)
{
    return boxesmeet(a, b) && !separated(s, ea, b) && !separated(s, eb, a);
}

bool hsoverlap(const Set &s, const Tri &a, const Tri &b)
{
    if (!boxesmeet(a, b))
        return false;
    Screen ea;
    hsscreen(a, ea);
    return hsoverlapby(s, a, ea, b);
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

// 1 all of t's corners lie in front of p's plane by more than the tolerance, -1 all behind
// it by more, else 0.
static int wholly(const Set &s, const Tri &p, const Tri &t)
{
    int pos = 0, neg = 0;
    for (int k = 0; k < 3; k++) {
        double dist = dot(p.n, t.v[k]) - p.d;
        pos += dist > s.veps;
        neg += dist < -s.veps;
    }
    return pos == 3 ? 1 : neg == 3 ? -1 : 0;
}

// The order of a and b (as hsorder) where one lies wholly on a side of the other's plane and
// the other plane does not say otherwise; 0 when the planes do not settle it.
static int planeorder(const Set &s, const Tri &a, const Tri &b)
{
    // b in front of a's plane: b is nearer, a goes first; a in front of b's: b goes first.
    int byb = -wholly(s, a, b), bya = wholly(s, b, a);
    return !byb ? bya : !bya || byb == bya ? byb : 0;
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
    // Clipped from one buffer into the other, edge after edge; the last lands in x, y.
    double px[9], py[9], qx[9], qy[9], side[9];
    double *fx = px, *fy = py, *tx = qx, *ty = qy;
    int n = 3;
    for (int k = 0; k < 3; k++)
        fx[k] = a.sx[k], fy[k] = a.sy[k];
    for (int e = 0; e < 3 && n > 0; e++) {
        const int f = e == 2 ? 0 : e + 1;
        const double ex = bx[f] - bx[e], ey = by[f] - by[e], ox = bx[e], oy = by[e];
        if (e == 2)
            tx = x, ty = y;
        for (int i = 0; i < n; i++)
            side[i] = (ex * (fy[i] - oy) - ey * (fx[i] - ox)) * turn;
        int m = 0;
        for (int i = 0; i < n; i++) {
            const int j = i + 1 == n ? 0 : i + 1;
            const double di = side[i], dj = side[j];
            if (di >= 0)
                tx[m] = fx[i], ty[m] = fy[i], m++;
            if ((di > 0 && dj < 0) || (di < 0 && dj > 0)) {
                double f2 = di / (di - dj);
                tx[m] = fx[i] + f2 * (fx[j] - fx[i]), ty[m] = fy[i] + f2 * (fy[j] - fy[i]), m++;
            }
        }
        n = m;
        std::swap(fx, tx), std::swap(fy, ty);
    }
    if (fx != x)
        for (int i = 0; i < n; i++)
            x[i] = fx[i], y[i] = fy[i];
    return n;
}

// The centroid of an overlap (x, y, n corners, as clipoverlap gives it). false when it has no
// interior: narrower than seps (triangles touching along an edge or at a corner).
static bool centroid(const Set &s, const double x[9], const double y[9], int n, double &px, double &py)
{
    double area = 0, cx = 0, cy = 0, rim = 0, x0 = n ? x[0] : 0, y0 = n ? y[0] : 0;
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n;
        double xi = x[i] - x0, yi = y[i] - y0, xj = x[j] - x0, yj = y[j] - y0;
        double c = xi * yj - xj * yi;
        area += c;
        cx += (xi + xj) * c;
        cy += (yi + yj) * c;
        double dx = xj - xi, dy = yj - yi, len = std::sqrt(dx * dx + dy * dy);
        rim += std::isfinite(len) ? len : std::hypot(dx, dy);
    }
    // Twice the area over the rim is about the width of the overlap.
    if (!(std::fabs(area) > rim * s.seps))
        return false;
    px = x0 + cx / (3 * area);
    py = y0 + cy / (3 * area);
    return std::isfinite(px) && std::isfinite(py);
}

// A point well inside the screen overlap of a and b; false as centroid.
static bool overlappoint(const Set &s, const Tri &a, const Tri &b, double &px, double &py)
{
    double x[9], y[9];
    int n = clipoverlap(a, b, x, y);
    return centroid(s, x, y, n, px, py);
}

// What reading the depth of t's plane at screen points needs of t: its first corner, its other
// two less the first, twice its screen area and its corners' depth keys with their least and
// largest.
struct DepthOf {
    double x0, y0, x1, y1, x2, y2, d, k[3], klo, khi;
};

static DepthOf depthof(const Set &s, const Tri &t)
{
    DepthOf o;
    o.x0 = t.sx[0], o.y0 = t.sy[0];
    o.x1 = t.sx[1] - o.x0, o.y1 = t.sy[1] - o.y0, o.x2 = t.sx[2] - o.x0, o.y2 = t.sy[2] - o.y0;
    o.d = o.x1 * o.y2 - o.y1 * o.x2;
    for (int k = 0; k < 3; k++)
        o.k[k] = depthkey(s, t, k);
    o.klo = std::min({o.k[0], o.k[1], o.k[2]});
    o.khi = std::max({o.k[0], o.k[1], o.k[2]});
    return o;
}

// The depth (view-space z, larger is nearer) of t's plane (o of t) along the ray through
// screen point (px, py), from t's screen barycentrics; a point on or inside t's screen
// triangle gives a depth inside t's own depth range, so a plane that float corners tilt (long
// thin triangles) is never read far from where it is.
static double depthat(const Set &s, const DepthOf &o, double px, double py)
{
    double l1 = ((px - o.x0) * o.y2 - (py - o.y0) * o.x2) / o.d;
    double l2 = (o.x1 * (py - o.y0) - o.y1 * (px - o.x0)) / o.d;
    double k = (1 - l1 - l2) * o.k[0] + l1 * o.k[1] + l2 * o.k[2];
    k = std::clamp(std::isfinite(k) ? k : o.klo, o.klo, o.khi);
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
    if (n < 3 || !centroid(s, x, y, n, px, py))
        return false;
    const DepthOf da = depthof(s, a), db = depthof(s, b);
    lo = HUGE_VAL;
    hi = -HUGE_VAL;
    for (int k = 0; k < n; k++) {
        double d = depthat(s, db, x[k], y[k]) - depthat(s, da, x[k], y[k]);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    return lo <= hi;
}

bool hstested(const Tri &a, const Tri &b) { return !a.flat && !b.flat && !(a.zhi < b.zlo) && !(b.zhi < a.zlo); }

int hsrelation(Set &s, const Tri &a, const Tri &b)
{
    s.tested += hstested(a, b);
    return hsorder(s, a, b);
}

int hsorder(const Set &s, const Tri &a, const Tri &b)
{
    if (a.flat || b.flat)
        return 0;
    // At one screen point the larger depth is nearer: disjoint depth ranges settle it (ranges
    // that only touch may be one plane).
    if (a.zhi < b.zlo)
        return -1;
    if (b.zhi < a.zlo)
        return 1;
    // One wholly on a side of the other's plane, by more than the tolerance, is on that side
    // wherever they overlap; the two planes must not say otherwise.
    int byplane = planeorder(s, a, b);
    if (byplane)
        return byplane;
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

int hsnearer(const Set &s, const Tri &a, const Tri &b)
{
    double px, py;
    if (a.flat || b.flat || !overlappoint(s, a, b, px, py))
        return 0;
    double d = depthat(s, depthof(s, b), px, py) - depthat(s, depthof(s, a), px, py);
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
                q[a] = t.v[k][a] + f * (double(t.v[j][a]) - t.v[k][a]);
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
    cross3(dir, a.n, b.n);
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

template <typename T>
static void toscreen(const Set &s, const T p[3], double &x, double &y)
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
                q[a] = t.v[k][a] + f * (double(t.v[j][a]) - t.v[k][a]);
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
    uint8_t edges;    // bit k: side k lies on an edge of the face (on a side of the parent that does),
                      // bit k + 3 its kind, as Tri::edges
};

static Corner lerp(const float a[3], const float b[3], double f)
{
    return {a[0] + f * (double(b[0]) - a[0]), a[1] + f * (double(b[1]) - a[1]), a[2] + f * (double(b[2]) - a[2])};
}

static Corner at(const float a[3]) { return {a[0], a[1], a[2]}; }

static double area2(const Piece &p)
{
    double e1[3], e2[3], r[3];
    for (int a = 0; a < 3; a++) {
        e1[a] = p.c[1][a] - p.c[0][a];
        e2[a] = p.c[2][a] - p.c[0][a];
    }
    cross3(r, e1, e2);
    return std::sqrt(dot(r, r));
}

// Side k of out[at] made an edge two faces share where it runs from lo to hi along dir (as dot
// products with dir): that stretch becomes a side of its own, the piece fanned from the corner
// across from it where the stretch leaves some of the side out.
static void markmeet(const Set &s, std::vector<Piece> &out, size_t at, int k, const double dir[3], double lo,
                     double hi)
{
    const Piece q = out[at];
    const Corner a = q.c[k], b = q.c[(k + 1) % 3], o = q.c[(k + 2) % 3];
    double ua = dot(dir, a.data()), ub = dot(dir, b.data());
    if (!(std::fabs(ub - ua) > s.veps))
        return;
    double f0 = std::clamp((lo - ua) / (ub - ua), 0.0, 1.0), f1 = std::clamp((hi - ua) / (ub - ua), 0.0, 1.0);
    if (f0 > f1)
        std::swap(f0, f1);
    const double tol = s.veps / std::fabs(ub - ua);
    if (f1 - f0 <= tol)
        return;
    f0 = f0 <= tol ? 0 : f0;
    f1 = f1 >= 1 - tol ? 1 : f1;
    auto bits = [&](int side) { return uint8_t((q.edges >> side & 1) | (q.edges >> (side + 3) & 1) << 3); };
    const uint8_t meet = 1 | 1 << 3;
    auto along = [&](double f) { return Corner{a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1]), a[2] + f * (b[2] - a[2])}; };
    const Corner m0 = along(f0), m1 = along(f1);
    std::vector<Piece> fan;
    if (f0 > 0)
        fan.push_back({{a, m0, o}, uint8_t(bits(k) | bits((k + 2) % 3) << 2)});
    fan.push_back({{m0, m1, o}, uint8_t(meet | (f1 == 1 ? bits((k + 1) % 3) << 1 : 0) | (f0 == 0 ? bits((k + 2) % 3) << 2 : 0))});
    if (f1 < 1)
        fan.push_back({{m1, b, o}, uint8_t(bits(k) | bits((k + 1) % 3) << 1)});
    out[at] = fan[0];
    out.insert(out.end(), fan.begin() + 1, fan.end());
}

// Pieces of t on either side of the plane of p, in t's winding; empty when t does not cross it.
// Where p passes through t (p crosses t's plane too), the stretch of the cut inside p is where
// the two meet: on the piece in front of p's plane it is an edge two faces share.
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
    auto on = [&](int side) { return (t.edges >> side & 1) | (t.edges >> (side + 3) & 1) << 3; };
    size_t front = 0;   // the piece in front of p's plane with a side on the cut, and that side
    int frontside = -1;
    for (int i = 0; i < 3; i++) {
        int j = (i + 1) % 3, k = (i + 2) % 3;
        const float *vi = t.v[i], *vj = t.v[j], *vk = t.v[k];
        if (dist[i] == 0) {
            // The plane runs through corner i and across the opposite edge.
            Corner q = lerp(vj, vk, dist[j] / (dist[j] - dist[k]));
            out.push_back({{at(vi), at(vj), q}, uint8_t(on(i) | on(j) << 1)});
            out.push_back({{at(vi), q, at(vk)}, uint8_t(on(j) << 1 | on(k) << 2)});
            front = dist[j] > 0 ? 0 : 1;
            frontside = dist[j] > 0 ? 2 : 0;
            break;
        }
        if ((dist[i] > 0) != (dist[j] > 0) && (dist[i] > 0) != (dist[k] > 0) && dist[j] != 0 && dist[k] != 0) {
            // Corner i alone on its side: a triangle there and a quadrilateral (two) beyond.
            Corner qij = lerp(vi, vj, dist[i] / (dist[i] - dist[j]));
            Corner qik = lerp(vi, vk, dist[i] / (dist[i] - dist[k]));
            out.push_back({{at(vi), qij, qik}, uint8_t(on(i) | on(k) << 2)});
            out.push_back({{qij, at(vj), at(vk)}, uint8_t(on(i) | on(j) << 1)});
            out.push_back({{qij, at(vk), qik}, uint8_t(on(k) << 1)});
            front = dist[i] > 0 ? 0 : 2;
            frontside = dist[i] > 0 ? 1 : 2;
            break;
        }
    }
    if (frontside >= 0 && hsside(s, t, p) == 2) {
        double dir[3], alo, ahi, blo, bhi;
        cross3(dir, t.n, p.n);
        double len = std::sqrt(dot(dir, dir));
        for (double &c : dir)
            c /= len;
        if (len > 1e-12 && span(s, t, p, dir, alo, ahi) && span(s, p, t, dir, blo, bhi) &&
            std::min(ahi, bhi) - std::max(alo, blo) > s.veps)
            markmeet(s, out, front, frontside, dir, std::max(alo, blo), std::min(ahi, bhi));
    }
    double tiny = sliver_share * s.size * s.size;
    std::erase_if(out, [tiny](const Piece &q) { return !(area2(q) > tiny); });
    return out;
}

int hscut(PassRecord &pass, Set &s, int32_t vi, const Tri &p, std::vector<int32_t> &made)
{
    std::vector<Piece> ps = pieces(s, s.tris[vi], p);
    if (ps.size() < 2)
        return 0;
    if (int64_t(tricount(pass)) + int64_t(ps.size()) - 1 >= trilimit()) {
        s.full = true;
        return 0;
    }
    int32_t h = s.tris[vi].handle, rank = s.tris[vi].rank;
    for (size_t i = 0; i < ps.size(); i++) {
        const Piece &q = ps[i];
        if (!triout(pass, h, i == 0 ? 1 : 0, 0, q.c[0].data(), q.c[1].data(), q.c[2].data(), s.shift,
                    q.edges) || pass.ioerror) {
            pass.ioerror = 1;
            return -1;
        }
        Tri t;
        int32_t nh = i == 0 ? h : tricount(pass) - 1;
        if (!hsloadtri(pass, s, nh, t)) {
            pass.ioerror = 1;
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

}  // namespace facet::hs
