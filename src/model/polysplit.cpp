// polysplit.cpp -- POLYSPLIT: model polygons cut into planar convex pieces.
// Sections: the polygon at work; the fan test; dropping corners; ear clipping; joining (of a
// polygon's triangles, or of a mesh's faces).
#include "model/polysplit.h"
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>
#include "geometry/vgeom.h"

namespace facet {

namespace {

// ---- The polygon at work ------------------------------------------------------------------

using Point = std::array<double, 3>;
using Loop = std::vector<int32_t>;   // indices into Work::p, in order round a polygon
using Tri = std::array<int32_t, 3>;

struct Work {
    std::vector<Point> p;   // the points, moved so that their box is centred on the origin
    double noise;           // what single-precision coordinates may be off by (a length)
    double flat;            // corner tolerance of the whole polygon or mesh (a length)
};

// The box of the loop's points, lo and hi (empty: lo above hi).
void loopbox(const Work &w, const Loop &loop, double *lo, double *hi)
{
    for (int a = 0; a < 3; a++) lo[a] = 1e300, hi[a] = -1e300;
    for (int32_t i : loop)
        for (int a = 0; a < 3; a++) lo[a] = std::min(lo[a], w.p[i][a]), hi[a] = std::max(hi[a], w.p[i][a]);
}

// The size of a box (its diagonal; 0 when empty).
double boxsize(const double *lo, const double *hi)
{
    double d2 = 0;
    for (int a = 0; a < 3; a++) d2 += lo[a] > hi[a] ? 0 : (hi[a] - lo[a]) * (hi[a] - lo[a]);
    return std::sqrt(d2);
}

// The size of the loop's box.
double loopsize(const Work &w, const Loop &loop)
{
    double lo[3], hi[3];
    loopbox(w, loop, lo, hi);
    return boxsize(lo, hi);
}

// A tolerance: the factor f times a size, at least the points' noise.
double tolerance(const Work &w, double size, double f) { return std::max(f * size, w.noise); }

Work workof(const double *xyz, int32_t n)
{
    Work w;
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300}, reach = 0;
    for (int32_t i = 0; i < n; i++)
        for (int a = 0; a < 3; a++) {
            double v = xyz[3 * i + a];
            lo[a] = std::min(lo[a], v), hi[a] = std::max(hi[a], v), reach = std::max(reach, std::fabs(v));
        }
    w.p.resize((size_t)n);
    for (int32_t i = 0; i < n; i++)
        for (int a = 0; a < 3; a++) w.p[i][a] = xyz[3 * i + a] - (lo[a] + hi[a]) / 2;
    double d2 = 0;
    for (int a = 0; a < 3 && n > 0; a++) d2 += (hi[a] - lo[a]) * (hi[a] - lo[a]);
    w.noise = 4 * FLT_EPSILON * reach;
    w.flat = tolerance(w, std::sqrt(d2), kPolyFlat);
    return w;
}

// How far corner b stands out of the line from a to c (a length: twice the area of the
// triangle over its longest side). With a normal n it is signed: above 0 when a, b, c turn
// left about n.
double corner(const Work &w, int32_t a, int32_t b, int32_t c, const double *n)
{
    double u[3], v[3], s[3], x[3];
    subvec3(u, w.p[b].data(), w.p[a].data());
    subvec3(v, w.p[c].data(), w.p[b].data());
    subvec3(s, w.p[c].data(), w.p[a].data());
    cross3(x, u, v);
    double side = std::sqrt(std::max({dotp3(u, u), dotp3(v, v), dotp3(s, s)}));
    if (side <= 0) return 0;
    return (n ? dotp3(x, n) : std::sqrt(dotp3(x, x))) / side;
}

// A triangle whose corners lie on one line (to the precision of the arithmetic). Thin ones are
// kept: a fan of them may cover a wide part of the polygon.
bool noarea(const Work &w, const Tri &t)
{
    double u[3], v[3], x[3];
    subvec(u, w.p[t[1]].data(), w.p[t[0]].data(), 3);
    subvec(v, w.p[t[2]].data(), w.p[t[0]].data(), 3);
    cross(x, u, v, 3);
    return absv(x, 3) <= 1e-12 * std::max(dotp(u, u, 3), dotp(v, v, 3));
}

// Newell's normal of the loop in n, about which it turns left, as long as twice its area.
void newell(const Work &w, const Loop &loop, double *n)
{
    size_t m = loop.size();
    n[0] = n[1] = n[2] = 0;
    for (size_t i = 0; i < m; i++) {
        const double *p = w.p[loop[i]].data(), *q = w.p[loop[(i + 1) % m]].data();
        n[0] += (p[1] - q[1]) * (p[2] + q[2]);
        n[1] += (p[2] - q[2]) * (p[0] + q[0]);
        n[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
}

// Unit normal n of the loop, about which it turns left (Newell's); for a loop whose turns
// cancel (a figure of eight) that of its sharpest corner. False when the loop has no area.
bool normalof(const Work &w, const Loop &loop, double *n)
{
    size_t m = loop.size();
    newell(w, loop, n);
    double len = absv(n, 3), least = w.flat * w.flat;
    if (len <= least) {
        double bestlen2 = 0;   // the sharpest corner's cross product, its length squared, in n
        for (size_t i = 0; i < m; i++) {
            double u[3], v[3], x[3];
            subvec(u, w.p[loop[(i + 1) % m]].data(), w.p[loop[i]].data(), 3);
            subvec(v, w.p[loop[(i + 2) % m]].data(), w.p[loop[(i + 1) % m]].data(), 3);
            cross(x, u, v, 3);
            if (dotp(x, x, 3) > bestlen2) bestlen2 = dotp(x, x, 3), std::copy(x, x + 3, n);
        }
        if (bestlen2 <= least * least) return false;
        len = std::sqrt(bestlen2);
    }
    scal(n, 1 / len, n, 3);
    return true;
}

// ---- The fan test --------------------------------------------------------------------------

// True when the loop is planar and strictly convex about its normal and turns round once,
// each judged against the loop's own size.
bool fannable(const Work &w, const Loop &loop)
{
    size_t m = loop.size();
    double n[3], c[3] = {0, 0, 0};
    if (m < 3 || !normalof(w, loop, n)) return false;
    double size = loopsize(w, loop), flat = tolerance(w, size, kPolyFlat), planar = tolerance(w, size, kPolyPlanar);
    for (int32_t i : loop) addvec(c, c, w.p[i].data(), 3);
    scal(c, 1.0 / (double)m, c, 3);
    double turned = 0;
    for (size_t i = 0; i < m; i++) {
        int32_t a = loop[(i + m - 1) % m], b = loop[i], d = loop[(i + 1) % m];
        double e[3], u[3], v[3], x[3];
        subvec3(e, w.p[b].data(), c);
        if (std::fabs(dotp3(e, n)) > planar || corner(w, a, b, d, n) <= flat) return false;
        if (m < 5) continue;   // four left turns, each less than a half turn, turn round once
        subvec3(u, w.p[b].data(), w.p[a].data());
        subvec3(v, w.p[d].data(), w.p[b].data());
        cross3(x, u, v);
        turned += std::atan2(dotp3(x, n), dotp3(u, v));
    }
    return turned < 3 * std::numbers::pi;
}

// ---- Dropping corners ------------------------------------------------------------------------

// The polygon's loop without the points that are no corners: repeats, points on their
// neighbours' line, tips of spikes. Each dropped point has its neighbours looked at again.
// Starts at the first point kept. Empty when fewer than three are left.
Loop cleaned(const Work &w)
{
    int32_t n = (int32_t)w.p.size(), left = n, first = 0, k = 0;
    while (k < n && corner(w, (k + n - 1) % n, k, (k + 1) % n, nullptr) > w.flat) k++;
    if (k == n) {   // every point a corner, as nearly always
        Loop all((size_t)n);
        for (int32_t i = 0; i < n; i++) all[i] = i;
        return all;
    }
    std::vector<int32_t> next((size_t)n), prev((size_t)n), todo((size_t)n);
    std::vector<uint8_t> gone((size_t)n, 0);
    for (int32_t i = 0; i < n; i++) next[i] = (i + 1) % n, prev[i] = (i + n - 1) % n, todo[i] = n - 1 - i;
    while (!todo.empty() && left >= 3) {
        int32_t b = todo.back();
        todo.pop_back();
        if (gone[b] || corner(w, prev[b], b, next[b], nullptr) > w.flat) continue;
        gone[b] = 1, left--;
        next[prev[b]] = next[b], prev[next[b]] = prev[b];
        todo.push_back(next[b]), todo.push_back(prev[b]);
        if (b == first) first = next[b];
    }
    Loop loop;
    for (int32_t i = first, j = 0; left >= 3 && j < left; i = next[i], j++) loop.push_back(i);
    return loop;
}

// ---- Ear clipping ----------------------------------------------------------------------------
// In the plane of the loop's two coordinates other than its normal's largest, ordered so that
// the loop turns counter-clockwise there: exact for faces square to an axis, and a shadow that
// keeps every turn of a planar loop.

using Flat = std::array<double, 2>;

double turn2(const Flat &a, const Flat &b, const Flat &c)
{
    return (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0]);
}

// p inside the counter-clockwise triangle a, b, c or on its sides.
bool within(const Flat &a, const Flat &b, const Flat &c, const Flat &p)
{
    return turn2(a, b, p) >= 0 && turn2(b, c, p) >= 0 && turn2(c, a, p) >= 0;
}

Flat towards(const Flat &from, const Flat &to) { return {to[0] - from[0], to[1] - from[1]}; }
double crossd(const Flat &u, const Flat &v) { return u[0] * v[1] - u[1] * v[0]; }

// Direction d strictly inside the wedge turning counter-clockwise from s to e.
bool inwedge(const Flat &s, const Flat &e, const Flat &d)
{
    double se = crossd(s, e);
    if (se > 0) return crossd(s, d) > 0 && crossd(d, e) > 0;
    if (se < 0 || s[0] * e[0] + s[1] * e[1] < 0) return !(crossd(e, d) >= 0 && crossd(d, s) >= 0);
    return false;
}

struct Ears {
    std::vector<Flat> q;                // the loop's corners in the plane
    std::vector<int32_t> next, prev;    // neighbours still in the loop
    std::vector<int32_t> twin;          // the next corner at the same place (round a ring)
    std::vector<uint8_t> gone;          // taken off the loop
    std::vector<int32_t> todo;          // corners to look at again (clip)
    int32_t left;                       // corners still in the loop
    // A grid over the corners' box, so that an ear's test looks only at the corners near it.
    double gx, gy, cell;                // the grid's lower corner and cell size
    int32_t gw, gh;                     // cells across and up
    std::vector<int32_t> cellstart;     // first entry of each cell in cellitems, and one past
    std::vector<int32_t> cellitems;     // the corners of each cell
    // Made at the first winding test: the sides of the loop by the grid's bands across
    // coordinate `across` (its columns or rows, whichever are more), each side as the corner
    // it starts from and that corner's version (which grows when its next corner changes);
    // sides that reach over many bands are kept apart in `longs`.
    int across = -1;
    std::vector<std::vector<std::array<int32_t, 2>>> bands;
    std::vector<std::array<int32_t, 2>> longs;
    std::vector<int32_t> version;
};

// The grid's cell of a coordinate, clamped to the grid.
int32_t cellof(double v, double lo, double size, int32_t cells)
{
    double c = std::floor((v - lo) / size);
    return c < 0 ? 0 : c >= cells ? cells - 1 : (int32_t)c;
}

// About one corner a cell, each corner in the cell of its place (a counting sort).
void makegrid(Ears &e)
{
    int32_t m = (int32_t)e.q.size();
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (const Flat &p : e.q)
        for (int a = 0; a < 2; a++) lo[a] = std::min(lo[a], p[a]), hi[a] = std::max(hi[a], p[a]);
    double w = std::max(hi[0] - lo[0], 1e-300), h = std::max(hi[1] - lo[1], 1e-300);
    e.cell = std::max(std::sqrt(w * h / std::max(m, 1)), std::max(w, h) / 4096);
    e.gx = lo[0], e.gy = lo[1];
    e.gw = std::clamp((int32_t)(w / e.cell) + 1, 1, 4096), e.gh = std::clamp((int32_t)(h / e.cell) + 1, 1, 4096);
    int64_t most = 4 * (int64_t)m + 16;     // cells: a few a corner, however flat the box
    if ((int64_t)e.gw * e.gh > most) e.gh = (int32_t)std::max<int64_t>(1, most / e.gw);
    if ((int64_t)e.gw * e.gh > most) e.gw = (int32_t)std::max<int64_t>(1, most / e.gh);
    e.cellstart.assign((size_t)e.gw * e.gh + 1, 0);
    std::vector<int32_t> at((size_t)m);
    for (int32_t k = 0; k < m; k++) {
        at[k] = cellof(e.q[k][1], e.gy, e.cell, e.gh) * e.gw + cellof(e.q[k][0], e.gx, e.cell, e.gw);
        e.cellstart[(size_t)at[k] + 1]++;
    }
    for (size_t c = 0; c + 1 < e.cellstart.size(); c++) e.cellstart[c + 1] += e.cellstart[c];
    std::vector<int32_t> fill(e.cellstart.begin(), e.cellstart.end() - 1);
    e.cellitems.resize((size_t)m);
    for (int32_t k = 0; k < m; k++) e.cellitems[(size_t)fill[(size_t)at[k]]++] = k;
}

double turnat(const Ears &e, int32_t k) { return turn2(e.q[e.prev[k]], e.q[k], e.q[e.next[k]]); }

// The x-extent, widened by `margin`, of triangle t within the band ylo <= y <= yhi; false when
// the triangle misses the band.
bool bandspan(const Flat *t, double ylo, double yhi, double margin, double &xlo, double &xhi)
{
    xlo = 1e300, xhi = -1e300;
    for (int i = 0; i < 3; i++) {
        const Flat &p = t[i], &q = t[(i + 1) % 3];
        double y0 = std::max(std::min(p[1], q[1]), ylo), y1 = std::min(std::max(p[1], q[1]), yhi);
        if (y0 > y1) continue;
        for (double y : {y0, y1}) {
            double x = p[1] == q[1] ? (y == y0 ? p[0] : q[0]) : p[0] + (q[0] - p[0]) * ((y - p[1]) / (q[1] - p[1]));
            xlo = std::min(xlo, x), xhi = std::max(xhi, x);
        }
    }
    xlo -= margin, xhi += margin;
    return xlo <= xhi;
}

// Where the loop touches itself at corner x of a triangle, whose wedge there turns from
// `from` to `to`: false when a side of another visit to that place runs into the wedge.
bool wedgeclear(const Ears &e, int32_t x, const Flat &from, const Flat &to, const int32_t *corners)
{
    for (int32_t t = e.twin[x]; t != x; t = e.twin[t]) {
        if (e.gone[t] || t == corners[0] || t == corners[1] || t == corners[2]) continue;
        if (inwedge(from, to, towards(e.q[t], e.q[e.next[t]])) || inwedge(from, to, towards(e.q[t], e.q[e.prev[t]])))
            return false;
    }
    return true;
}

// Whether another corner still in the loop lies at the place of corner x.
bool touched(const Ears &e, int32_t x)
{
    for (int32_t t = e.twin[x]; t != x; t = e.twin[t])
        if (!e.gone[t]) return true;
    return false;
}

// The band of coordinate v across the grid's coordinate `across`.
int32_t bandof(const Ears &e, int across, double v)
{
    return across == 0 ? cellof(v, e.gx, e.cell, e.gw) : cellof(v, e.gy, e.cell, e.gh);
}

// Files the side from corner k to the next under each band it reaches into, or among the long
// ones.
void fileside(Ears &e, int32_t k)
{
    constexpr int32_t most = 16;   // bands a side is filed under
    double u = e.q[k][e.across], v = e.q[e.next[k]][e.across];
    int32_t first = bandof(e, e.across, std::min(u, v)), last = bandof(e, e.across, std::max(u, v));
    if (last - first >= most) {
        e.longs.push_back({k, e.version[k]});
        return;
    }
    for (int32_t b = first; b <= last; b++) e.bands[(size_t)b].push_back({k, e.version[k]});
}

// How often the loop winds round point p (counter-clockwise counts up); p lies on no side.
// Counted on a ray from p along the bands, over the sides filed under p's band: only those
// can straddle it.
int winding(Ears &e, int32_t from, const Flat &p)
{
    if (e.across < 0) {
        e.across = e.gw >= e.gh ? 0 : 1;
        e.bands.assign((size_t)(e.across == 0 ? e.gw : e.gh), {});
        e.version.assign(e.q.size(), 0);
        for (int32_t i = from, n = 0; n < e.left; i = e.next[i], n++) fileside(e, i);
    }
    auto stale = [&e](const std::array<int32_t, 2> &f) { return e.gone[f[0]] || f[1] != e.version[f[0]]; };
    std::erase_if(e.longs, stale);
    int s = e.across, wn = 0;
    for (const auto *list : {&e.bands[(size_t)bandof(e, s, p[s])], &e.longs})
        for (const auto &f : *list) {
            if (stale(f)) continue;
            const Flat &a = e.q[f[0]], &b = e.q[e.next[f[0]]];
            double t = s == 1 ? turn2(a, b, p) : -turn2(a, b, p);   // across x: the plane mirrored
            int c = a[s] <= p[s] ? (b[s] > p[s] && t > 0 ? 1 : 0) : (b[s] <= p[s] && t < 0 ? -1 : 0);
            wn += s == 1 ? c : -c;
        }
    return wn;
}

// A convex corner whose triangle holds no other corner of the loop, inside or on its sides
// (so that no cut runs through a corner), and where the loop touches itself at a corner of the
// triangle, no side of the other visit enters it and the triangle lies inside the loop (the
// loop may run along both sides of the triangle there, round a thin gap as round a thin part).
bool isear(Ears &e, int32_t k)
{
    if (turnat(e, k) <= 0) return false;
    const int32_t c3[3] = {e.prev[k], k, e.next[k]};
    const Flat &a = e.q[c3[0]], &b = e.q[k], &c = e.q[c3[2]];
    double lo[2], hi[2];
    for (int i = 0; i < 2; i++) lo[i] = std::min({a[i], b[i], c[i]}), hi[i] = std::max({a[i], b[i], c[i]});
    // Every other corner still in the loop whose place lies in the triangle's box, looked for in
    // the cells of each row of the grid that the triangle crosses (the last row and column also
    // hold the corners beyond the grid).
    const Flat t[3] = {a, b, c};
    double margin = 1e-9 * e.cell;
    int32_t y0 = cellof(lo[1], e.gy, e.cell, e.gh), y1 = cellof(hi[1], e.gy, e.cell, e.gh);
    for (int32_t cy = y0; cy <= y1; cy++) {
        double ylo = cy == 0 ? -1e300 : e.gy + cy * e.cell - margin;
        double yhi = cy == e.gh - 1 ? 1e300 : e.gy + (cy + 1) * e.cell + margin, xlo, xhi;
        if (!bandspan(t, ylo, yhi, margin, xlo, xhi)) continue;
        int32_t x0 = cellof(xlo, e.gx, e.cell, e.gw), x1 = cellof(xhi, e.gx, e.cell, e.gw);
        for (int32_t cx = x0; cx <= x1; cx++) {
            size_t cellno = (size_t)cy * e.gw + cx;
            for (int32_t i = e.cellstart[cellno]; i < e.cellstart[cellno + 1]; i++) {
                int32_t r = e.cellitems[(size_t)i];
                if (e.gone[r] || r == c3[0] || r == k || r == c3[2]) continue;
                const Flat &p = e.q[r];
                if (p[0] < lo[0] || p[0] > hi[0] || p[1] < lo[1] || p[1] > hi[1]) continue;
                if (p != a && p != b && p != c && within(a, b, c, p)) return false;
            }
        }
    }
    if (!touched(e, c3[0]) && !touched(e, k) && !touched(e, c3[2])) return true;
    Flat mid = {(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3};
    return wedgeclear(e, c3[0], towards(a, b), towards(a, c), c3) &&
           wedgeclear(e, k, towards(b, c), towards(b, a), c3) &&
           wedgeclear(e, c3[2], towards(c, a), towards(c, b), c3) && winding(e, k, mid) == 1;
}

// Where no ear is found (a loop that runs along or across itself): a corner flat in the
// plane, else the most convex one.
int32_t fallback(const Ears &e, int32_t from)
{
    int32_t best = from;
    double bestturn = -1e300;
    for (int32_t k = from, i = 0; i < e.left; k = e.next[k], i++) {
        double t = turnat(e, k), side = std::max({std::hypot(e.q[k][0] - e.q[e.prev[k]][0], e.q[k][1] - e.q[e.prev[k]][1]),
                                                  std::hypot(e.q[e.next[k]][0] - e.q[k][0], e.q[e.next[k]][1] - e.q[k][1])});
        if (std::fabs(t) <= 1e-12 * side * side) return k;
        if (t > bestturn) bestturn = t, best = k;
    }
    return best;
}

// Takes corner k off the loop, and then every corner that is left without area (a spike, a
// point where the rest of the loop touches it, a side doubled back); the others next to those
// taken are looked at again. A corner still in the loop, the one after k where it can.
int32_t clip(const Work &w, const Loop &loop, Ears &e, int32_t k)
{
    std::vector<int32_t> &todo = e.todo;
    todo.assign(1, k);
    int32_t after = e.next[k];
    for (bool first = true; !todo.empty() && e.left > 2; first = false) {
        int32_t x = todo.back();
        todo.pop_back();
        if (e.gone[x]) continue;
        int32_t a = e.prev[x], c = e.next[x];
        if (!first && !noarea(w, {loop[a], loop[x], loop[c]})) continue;
        e.gone[x] = 1, e.left--;
        e.next[a] = c, e.prev[c] = a;
        if (e.across >= 0) e.version[a]++, fileside(e, a);
        todo.push_back(a), todo.push_back(c);
        if (x == after) after = c;
    }
    while (e.gone[after]) after = e.next[after];
    return after;
}

// Triangles covering the loop, starting at its second corner so that a convex loop of up to
// fanmost corners is cut into its fan from the first, as the pass fans a face. Round a longer
// loop every other ear is taken, so that the triangles stay near their corners instead of
// fanning across the loop (whose long sides each test would have to look along). Corners
// without area go without a triangle.
std::vector<Tri> earclip(const Work &w, const Loop &loop, const double *n)
{
    constexpr int32_t fanmost = 64;
    int32_t m = (int32_t)loop.size();
    int a0 = 0;
    for (int a = 1; a < 3; a++)
        if (std::fabs(n[a]) > std::fabs(n[a0])) a0 = a;
    int a1 = (a0 + 1) % 3, a2 = (a0 + 2) % 3;
    if (n[a0] < 0) std::swap(a1, a2);
    Ears e;
    e.left = m;
    e.q.resize((size_t)m), e.next.resize((size_t)m), e.prev.resize((size_t)m);
    e.gone.assign((size_t)m, 0);
    for (int32_t k = 0; k < m; k++) {
        e.q[k] = {w.p[loop[k]][a1], w.p[loop[k]][a2]};
        e.next[k] = (k + 1) % m, e.prev[k] = (k + m - 1) % m;
    }
    makegrid(e);
    std::vector<int32_t> order((size_t)m);
    for (int32_t k = 0; k < m; k++) order[k] = k;
    std::sort(order.begin(), order.end(), [&](int32_t x, int32_t y) { return e.q[x] < e.q[y]; });
    e.twin.resize((size_t)m);
    for (int32_t i = 0, j; i < m; i = j) {
        for (j = i + 1; j < m && e.q[order[j]] == e.q[order[i]]; j++) e.twin[order[j - 1]] = order[j];
        e.twin[order[j - 1]] = order[i];
    }
    std::vector<Tri> tris;
    auto emit = [&](int32_t k) {
        Tri t = {loop[e.prev[k]], loop[k], loop[e.next[k]]};
        if (!noarea(w, t)) tris.push_back(t);
    };
    int32_t k = 1 % m, stop = k;
    while (e.left > 3) {
        if (noarea(w, {loop[e.prev[k]], loop[k], loop[e.next[k]]})) {
            k = stop = clip(w, loop, e, k);
            continue;
        }
        if (isear(e, k)) {
            emit(k);
            k = stop = clip(w, loop, e, k);
            if (m > fanmost) k = stop = e.next[k];
            continue;
        }
        k = e.next[k];
        if (k != stop) continue;
        k = fallback(e, k);
        emit(k);
        k = stop = clip(w, loop, e, k);
    }
    if (e.left == 3) emit(k);
    return tris;
}

// ---- Joining -----------------------------------------------------------------------------------

// One side shared by two pieces, running from `from` to `to` in the first (place numbers).
struct Shared {
    double length;
    int32_t first, second, from, to;
};

// Where two pieces hold their shared side (the first runs from -> to, the second to -> from),
// and the corners round it once they are joined across it.
struct Cut {
    size_t i, j;               // the side starts at a[i] and at b[j]
    size_t m;                  // corners of the joined piece
    int32_t ring[6];           // in the joined piece's order: the corner of b before `to`, `to`,
                               // the corner of a after it; the one of a before `from`, `from`,
                               // the one of b after it
};

bool cutof(const Loop &a, const Loop &b, const std::vector<int32_t> &place, int32_t from, int32_t to, Cut &cut)
{
    size_t na = a.size(), nb = b.size(), i = 0, j = 0;
    while (i < na && !(place[a[i]] == from && place[a[(i + 1) % na]] == to)) i++;
    while (j < nb && !(place[b[j]] == to && place[b[(j + 1) % nb]] == from)) j++;
    if (i == na || j == nb) return false;
    cut = {i, j, na + nb - 2, {b[(j + nb - 1) % nb], a[(i + 1) % na], a[(i + 2) % na], a[(i + na - 1) % na], a[i], b[(j + 2) % nb]}};
    return true;
}

// The two pieces joined across the cut: to, the rest of a, from, the rest of b.
void joinpieces(const Loop &a, const Loop &b, const Cut &cut, Loop &joined)
{
    size_t na = a.size(), nb = b.size();
    joined.clear();
    for (size_t s = 0; s < na; s++) joined.push_back(a[(cut.i + 1 + s) % na]);
    for (size_t s = 0; s + 2 < nb; s++) joined.push_back(b[(cut.j + 2 + s) % nb]);
}

// Drops the loop's k-th corner when it lies within `flat` of the line of its neighbours, between
// them: the end of a cut in the middle of a straight side of the joined piece.
void dropflat(const Work &w, Loop &loop, size_t k, double flat)
{
    size_t m = loop.size();
    if (m <= 3) return;
    const double *a = w.p[loop[(k + m - 1) % m]].data(), *b = w.p[loop[k]].data(), *c = w.p[loop[(k + 1) % m]].data();
    double u[3], v[3];
    subvec(u, b, a, 3);
    subvec(v, c, b, 3);
    if (dotp(u, v, 3) > 0 && corner(w, loop[(k + m - 1) % m], loop[k], loop[(k + 1) % m], nullptr) <= flat)
        loop.erase(loop.begin() + (long)k);
}

// A hash table of open addressing: the slot for an entry of hash h, either empty (-1) or
// holding an entry for which same(entry) holds. The table has a power of two slots, more than
// it will hold.
template <class Same>
int32_t &slotof(std::vector<int32_t> &table, uint64_t h, Same same)
{
    h ^= h >> 33, h *= 0xff51afd7ed558ccdull, h ^= h >> 33, h *= 0xc4ceb9fe1a85ec53ull, h ^= h >> 33;
    size_t mask = table.size() - 1, k = (size_t)h & mask;
    while (table[k] >= 0 && !same(table[k])) k = (k + 1) & mask;
    return table[k];
}

std::vector<int32_t> tablefor(size_t n)
{
    size_t size = 16;
    while (size < 2 * n) size *= 2;
    return std::vector<int32_t>(size, -1);
}

// The place number of each point: points at the same place share one.
std::vector<int32_t> placesof(const Work &w)
{
    std::vector<int32_t> table = tablefor(w.p.size()), place(w.p.size());   // table: a point of each place
    int32_t places = 0;
    for (size_t i = 0; i < w.p.size(); i++) {
        const Point &p = w.p[i];
        uint64_t h = 0;
        for (double v : p) {
            uint64_t bits;
            v += 0.0;   // -0 and 0 are one place
            std::memcpy(&bits, &v, sizeof bits);
            h = (h ^ bits) * 0x100000001b3ull;
        }
        int32_t &at = slotof(table, h, [&](int32_t q) { return w.p[q] == p; });
        if (at < 0) at = (int32_t)i, place[i] = places++;
        else place[i] = place[at];
    }
    return place;
}

// The sides that exactly two pieces hold, in opposite directions, longest first. Points at
// the same place count as one, so that the cut of a polygon that touches itself (a hole
// joined to its outline) is shared too, as is the side of two faces that each have their own
// vertices.
std::vector<Shared> sharedsides(const Work &w, const std::vector<Loop> &pieces, const std::vector<int32_t> &place)
{
    struct Side {
        uint64_t ends;    // the place numbers of its ends, lower one first
        int32_t piece;
        int32_t p, q;     // the points it runs from and to in its piece
        int32_t count;    // of the first side at its place: the sides there; else -1
        int32_t other;    // of the first: the second side there
    };
    std::vector<Side> sides;
    size_t all = 0;
    for (const Loop &l : pieces) all += l.size();
    std::vector<int32_t> table = tablefor(all);   // the first side at each place
    for (size_t t = 0; t < pieces.size(); t++)
        for (size_t k = 0, m = pieces[t].size(); k < m; k++) {
            int32_t p = pieces[t][k], q = pieces[t][(k + 1) % m];
            uint64_t lo = (uint32_t)std::min(place[p], place[q]), hi = (uint32_t)std::max(place[p], place[q]);
            uint64_t ends = lo << 32 | hi;
            int32_t &first = slotof(table, ends, [&](int32_t x) { return sides[x].ends == ends; });
            if (first < 0) first = (int32_t)sides.size();
            else if (++sides[first].count == 2) sides[first].other = (int32_t)sides.size();
            sides.push_back({ends, (int32_t)t, p, q, first == (int32_t)sides.size() ? 1 : -1, -1});
        }
    std::vector<Shared> shared;
    for (const Side &s : sides) {
        if (s.count != 2) continue;
        const Side &t = sides[s.other];
        if (place[s.p] != place[s.q] && place[s.p] == place[t.q] && place[s.q] == place[t.p])
            shared.push_back({dist(w.p[s.p].data(), w.p[s.q].data(), 3), s.piece, t.piece, place[s.p], place[s.q]});
    }
    std::stable_sort(shared.begin(), shared.end(), [](const Shared &x, const Shared &y) { return x.length > y.length; });
    return shared;
}

// What the joining keeps of each piece for its quick test.
struct Shape {
    double normal[3];       // Newell's normal, as long as twice the area
    double sum[3];          // the sum of its corners
    double lo[3], hi[3];    // its box
};

Shape shapeof(const Work &w, const Loop &loop)
{
    Shape s{};
    newell(w, loop, s.normal);
    for (int32_t i : loop) addvec(s.sum, s.sum, w.p[i].data(), 3);
    loopbox(w, loop, s.lo, s.hi);
    return s;
}

// False when pieces a and b, joined across the cut (into a piece whose box has the size
// `size`), plainly turn opposite ways or fail fannable's test at the corners round the cut: the
// joined piece's normal is the sum of theirs (the cut cancels) and its centre comes from
// theirs, so that the test costs the same for pieces of any size. Where an end of the cut may
// be dropped off a straight side, fannable judges.
bool mayjoin(const Work &w, const Shape &sa, const Shape &sb, const Cut &cut, double size)
{
    if (dotp(sa.normal, sb.normal, 3) < 0) return false;
    double n[3], c[3];
    addvec(n, sa.normal, sb.normal, 3);
    double len = absv(n, 3);
    if (len <= w.flat * w.flat) return true;
    scal(n, 1 / len, n, 3);
    // a little short of fannable's tolerances, for the sums' rounding
    double planar = 1.01 * tolerance(w, size, kPolyPlanar), flat = tolerance(w, size, kPolyFlat);
    for (const int32_t *k : {cut.ring, cut.ring + 3}) {
        if (corner(w, k[0], k[1], k[2], nullptr) <= 1.01 * flat) return true;
        if (corner(w, k[0], k[1], k[2], n) <= 0.99 * flat) return false;
    }
    addvec(c, sa.sum, sb.sum, 3);
    subvec(c, c, w.p[cut.ring[1]].data(), 3);
    subvec(c, c, w.p[cut.ring[4]].data(), 3);
    scal(c, 1.0 / (double)cut.m, c, 3);
    for (int32_t k : cut.ring) {
        double e[3];
        subvec3(e, w.p[k].data(), c);
        if (std::fabs(dotp3(e, n)) > planar) return false;
    }
    return true;
}

// Neighbouring pieces joined into planar convex pieces of at most `most` corners where they
// can be: each pair of pieces across one shared side at a time, longest first, and again
// over the sides of pieces that grew until no more join (with the sides found anew where a
// join dropped a corner, which makes a new side: the pieces of a fan round a centre).
std::vector<Loop> joined(const Work &w, std::vector<Loop> pieces, int32_t most)
{
    std::vector<int32_t> place = placesof(w), owner(pieces.size());
    std::vector<Shared> shared = sharedsides(w, pieces, place);
    std::vector<int32_t> grew(pieces.size(), 0);   // the last round in which each piece grew
    std::vector<Shape> shape(pieces.size());
    for (size_t t = 0; t < pieces.size(); t++) owner[t] = (int32_t)t, shape[t] = shapeof(w, pieces[t]);
    auto find = [&](int32_t t) {
        while (owner[t] != t) t = owner[t] = owner[owner[t]];
        return t;
    };
    Loop both;
    for (int32_t round = 1, again = 1; again; round++) {
        bool dropped = false;
        again = 0;
        for (const Shared &s : shared) {
            int32_t a = find(s.first), b = find(s.second);
            // joined, they have the corners of both but the cut's ends once, two of which may go
            if (a == b || (grew[a] < round - 1 && grew[b] < round - 1) ||
                (int64_t)pieces[a].size() + (int64_t)pieces[b].size() - 4 > most)
                continue;
            size_t na = pieces[a].size();
            double lo[3], hi[3];
            for (int k = 0; k < 3; k++) lo[k] = std::min(shape[a].lo[k], shape[b].lo[k]), hi[k] = std::max(shape[a].hi[k], shape[b].hi[k]);
            double size = boxsize(lo, hi);   // the joined piece's, whose box is theirs
            Cut cut;
            if (!cutof(pieces[a], pieces[b], place, s.from, s.to, cut) || !mayjoin(w, shape[a], shape[b], cut, size)) continue;
            joinpieces(pieces[a], pieces[b], cut, both);
            dropflat(w, both, na - 1, tolerance(w, size, kPolyFlat));   // the cut's two ends: from, then to
            dropflat(w, both, 0, tolerance(w, size, kPolyFlat));
            if ((int64_t)both.size() > most || !fannable(w, both)) continue;
            dropped = dropped || both.size() < cut.m;
            std::swap(pieces[a], both);
            shape[a] = shapeof(w, pieces[a]);
            pieces[b].clear();
            owner[b] = a;
            grew[a] = round;
            again = 1;
        }
        if (dropped) shared = sharedsides(w, pieces, place);
    }
    std::erase_if(pieces, [](const Loop &l) { return l.empty(); });
    return pieces;
}

void addpiece(PolyPieces &out, const Loop &loop)
{
    out.corners.insert(out.corners.end(), loop.begin(), loop.end());
    out.starts.push_back((int32_t)out.corners.size());
}

}  // namespace

void polysplit(const double *xyz, int32_t n, PolyPieces &out)
{
    out.corners.clear();
    out.starts.assign(1, 0);
    Work w = workof(xyz, n);
    Loop loop = cleaned(w);
    double normal[3];
    if (loop.size() < 3 || !normalof(w, loop, normal)) return;
    if (fannable(w, loop)) {
        addpiece(out, loop);
        return;
    }
    std::vector<Loop> tris;
    for (const Tri &t : earclip(w, loop, normal)) tris.push_back({t[0], t[1], t[2]});
    for (const Loop &piece : joined(w, std::move(tris), INT32_MAX)) addpiece(out, piece);
}

void polyjoin(const double *xyz, int32_t n, PolyPieces &pieces, int32_t most)
{
    Work w = workof(xyz, n);
    std::vector<Loop> loops;
    for (size_t p = 0; p + 1 < pieces.starts.size(); p++)
        loops.emplace_back(pieces.corners.begin() + pieces.starts[p], pieces.corners.begin() + pieces.starts[p + 1]);
    pieces.corners.clear();
    pieces.starts.assign(1, 0);
    for (const Loop &piece : joined(w, std::move(loops), most)) addpiece(pieces, piece);
}

bool polyfannable(const double *xyz, int32_t n)
{
    Work w = workof(xyz, n);
    Loop all((size_t)n);
    for (int32_t i = 0; i < n; i++) all[i] = i;
    return fannable(w, all);
}

}
