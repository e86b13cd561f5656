// polysplit.cpp -- POLYSPLIT: model polygons cut into planar convex pieces.
// Sections: the polygon at work; the fan test; dropping corners; ear clipping; joining.
#include "services/polysplit.h"
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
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
    double flat;            // corner tolerance of the whole polygon (a length)
};

// The size of the loop's box (its diagonal).
double loopsize(const Work &w, const Loop &loop)
{
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300}, d2 = 0;
    for (int32_t i : loop)
        for (int a = 0; a < 3; a++) lo[a] = std::min(lo[a], w.p[i][a]), hi[a] = std::max(hi[a], w.p[i][a]);
    for (int a = 0; a < 3; a++) d2 += loop.empty() ? 0 : (hi[a] - lo[a]) * (hi[a] - lo[a]);
    return std::sqrt(d2);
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
    subvec(u, w.p[b].data(), w.p[a].data(), 3);
    subvec(v, w.p[c].data(), w.p[b].data(), 3);
    subvec(s, w.p[c].data(), w.p[a].data(), 3);
    cross(x, u, v, 3);
    double side = std::max({absv(u, 3), absv(v, 3), absv(s, 3)});
    if (side <= 0) return 0;
    return (n ? dotp(x, n, 3) : absv(x, 3)) / side;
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

// Unit normal n of the loop, about which it turns left (Newell's); for a loop whose turns
// cancel (a figure of eight) that of its sharpest corner. False when the loop has no area.
bool normalof(const Work &w, const Loop &loop, double *n)
{
    size_t m = loop.size();
    double best[3] = {0, 0, 0}, bestlen = 0;
    n[0] = n[1] = n[2] = 0;
    for (size_t i = 0; i < m; i++) {
        const double *p = w.p[loop[i]].data(), *q = w.p[loop[(i + 1) % m]].data();
        n[0] += (p[1] - q[1]) * (p[2] + q[2]);
        n[1] += (p[2] - q[2]) * (p[0] + q[0]);
        n[2] += (p[0] - q[0]) * (p[1] + q[1]);
        double u[3], v[3], x[3];
        subvec(u, q, p, 3);
        subvec(v, w.p[loop[(i + 2) % m]].data(), q, 3);
        cross(x, u, v, 3);
        if (absv(x, 3) > bestlen) bestlen = absv(x, 3), std::copy(x, x + 3, best);
    }
    double len = absv(n, 3), least = w.flat * w.flat;
    if (len <= least) {
        if (bestlen <= least) return false;
        std::copy(best, best + 3, n);
        len = bestlen;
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
        subvec(e, w.p[b].data(), c, 3);
        if (std::fabs(dotp(e, n, 3)) > planar || corner(w, a, b, d, n) <= flat) return false;
        if (m < 5) continue;   // four left turns, each less than a half turn, turn round once
        subvec(u, w.p[b].data(), w.p[a].data(), 3);
        subvec(v, w.p[d].data(), w.p[b].data(), 3);
        cross(x, u, v, 3);
        turned += std::atan2(dotp(x, n, 3), dotp(u, v, 3));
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
};

double turnat(const Ears &e, int32_t k) { return turn2(e.q[e.prev[k]], e.q[k], e.q[e.next[k]]); }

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

// How often the loop winds round point p (counter-clockwise counts up); p lies on no side.
int winding(const Ears &e, int32_t from, const Flat &p)
{
    int wn = 0;
    for (int32_t i = from, n = 0; n < e.left; i = e.next[i], n++) {
        const Flat &a = e.q[i], &b = e.q[e.next[i]];
        if (a[1] <= p[1]) wn += b[1] > p[1] && turn2(a, b, p) > 0 ? 1 : 0;
        else wn -= b[1] <= p[1] && turn2(a, b, p) < 0 ? 1 : 0;
    }
    return wn;
}

// A convex corner whose triangle holds no other corner of the loop, inside or on its sides
// (so that no cut runs through a corner), and where the loop touches itself at a corner of the
// triangle, no side of the other visit enters it and the triangle lies inside the loop (the
// loop may run along both sides of the triangle there, round a thin gap as round a thin part).
bool isear(const Ears &e, int32_t k)
{
    if (turnat(e, k) <= 0) return false;
    const int32_t c3[3] = {e.prev[k], k, e.next[k]};
    const Flat &a = e.q[c3[0]], &b = e.q[k], &c = e.q[c3[2]];
    double lo[2], hi[2];
    for (int i = 0; i < 2; i++) lo[i] = std::min({a[i], b[i], c[i]}), hi[i] = std::max({a[i], b[i], c[i]});
    for (int32_t r = e.next[c3[2]]; r != c3[0]; r = e.next[r]) {
        const Flat &p = e.q[r];
        if (p[0] < lo[0] || p[0] > hi[0] || p[1] < lo[1] || p[1] > hi[1]) continue;
        if (p != a && p != b && p != c && within(a, b, c, p)) return false;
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
        todo.push_back(a), todo.push_back(c);
        if (x == after) after = c;
    }
    while (e.gone[after]) after = e.next[after];
    return after;
}

// Triangles covering the loop, starting at its second corner so that a convex loop is cut
// into its fan from the first. Corners without area go without a triangle.
std::vector<Tri> earclip(const Work &w, const Loop &loop, const double *n)
{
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

// The two pieces joined across their shared side (the first runs from -> to, the second
// to -> from), or empty when they do not hold it.
Loop joinpieces(const Loop &a, const Loop &b, const std::vector<int32_t> &place, int32_t from, int32_t to)
{
    size_t na = a.size(), nb = b.size(), i = 0, j = 0;
    while (i < na && !(place[a[i]] == from && place[a[(i + 1) % na]] == to)) i++;
    while (j < nb && !(place[b[j]] == to && place[b[(j + 1) % nb]] == from)) j++;
    if (i == na || j == nb) return {};
    Loop joined;
    for (size_t s = 0; s < na; s++) joined.push_back(a[(i + 1 + s) % na]);
    for (size_t s = 0; s + 2 < nb; s++) joined.push_back(b[(j + 2 + s) % nb]);
    return joined;
}

// Drops the loop's k-th corner when it lies on the line of its neighbours, between them (within
// the loop's own corner tolerance): the end of a cut in the middle of a straight side of the
// joined piece.
void dropflat(const Work &w, Loop &loop, size_t k)
{
    size_t m = loop.size();
    if (m <= 3) return;
    const double *a = w.p[loop[(k + m - 1) % m]].data(), *b = w.p[loop[k]].data(), *c = w.p[loop[(k + 1) % m]].data();
    double u[3], v[3];
    subvec(u, b, a, 3);
    subvec(v, c, b, 3);
    if (dotp(u, v, 3) > 0 &&
        corner(w, loop[(k + m - 1) % m], loop[k], loop[(k + 1) % m], nullptr) <= tolerance(w, loopsize(w, loop), kPolyFlat))
        loop.erase(loop.begin() + (long)k);
}

// The place number of each point: points at the same place share one.
std::vector<int32_t> placesof(const Work &w)
{
    std::vector<int32_t> order(w.p.size()), place(w.p.size(), 0);
    for (size_t i = 0; i < order.size(); i++) order[i] = (int32_t)i;
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return w.p[a] < w.p[b]; });
    for (size_t i = 1; i < order.size(); i++)
        place[order[i]] = w.p[order[i]] == w.p[order[i - 1]] ? place[order[i - 1]] : place[order[i - 1]] + 1;
    return place;
}

// The sides that exactly two pieces hold, in opposite directions, longest first. Points at
// the same place count as one, so that the cut of a polygon that touches itself (a hole
// joined to its outline) is shared too, as is the side of two faces that each have their own
// vertices.
std::vector<Shared> sharedsides(const Work &w, const std::vector<Loop> &pieces, const std::vector<int32_t> &place)
{
    struct Side {
        int32_t lo, hi, piece;   // place numbers of its ends, lower first
        int32_t p, q;            // the points it runs from and to in its piece
    };
    std::vector<Side> sides;
    for (size_t t = 0; t < pieces.size(); t++)
        for (size_t k = 0, m = pieces[t].size(); k < m; k++) {
            int32_t p = pieces[t][k], q = pieces[t][(k + 1) % m];
            sides.push_back({std::min(place[p], place[q]), std::max(place[p], place[q]), (int32_t)t, p, q});
        }
    std::sort(sides.begin(), sides.end(), [](const Side &x, const Side &y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : x.piece < y.piece;
    });
    std::vector<Shared> shared;
    for (size_t i = 0; i < sides.size();) {
        size_t j = i;
        while (j < sides.size() && sides[j].lo == sides[i].lo && sides[j].hi == sides[i].hi) j++;
        const Side &s = sides[i], &t = sides[j - 1];
        if (j - i == 2 && s.lo != s.hi && place[s.p] == place[t.q] && place[s.q] == place[t.p])
            shared.push_back({dist(w.p[s.p].data(), w.p[s.q].data(), 3), s.piece, t.piece, place[s.p], place[s.q]});
        i = j;
    }
    std::stable_sort(shared.begin(), shared.end(), [](const Shared &x, const Shared &y) { return x.length > y.length; });
    return shared;
}

// Whether the two pieces turn the same way (their normals point to the same side); a piece
// without area turns either way.
bool samefacing(const Work &w, const Loop &a, const Loop &b)
{
    double na[3], nb[3];
    return !normalof(w, a, na) || !normalof(w, b, nb) || dotp(na, nb, 3) > 0;
}

// Neighbouring pieces joined into planar convex pieces of at most `most` corners where they
// can be: each pair of pieces across one shared side at a time, longest first, over and over
// until no more join.
std::vector<Loop> joined(const Work &w, std::vector<Loop> pieces, int32_t most)
{
    std::vector<int32_t> place = placesof(w), owner;
    for (bool again = true; again;) {
        again = false;
        owner.resize(pieces.size());
        for (size_t t = 0; t < pieces.size(); t++) owner[t] = (int32_t)t;
        auto find = [&](int32_t t) {
            while (owner[t] != t) t = owner[t] = owner[owner[t]];
            return t;
        };
        for (const Shared &s : sharedsides(w, pieces, place)) {
            int32_t a = find(s.first), b = find(s.second);
            // joined, they have the corners of both but the cut's ends once, two of which may go
            if (a == b || (int64_t)pieces[a].size() + (int64_t)pieces[b].size() - 4 > most) continue;
            Loop both = joinpieces(pieces[a], pieces[b], place, s.from, s.to);
            if (both.empty()) continue;
            dropflat(w, both, pieces[a].size() - 1);   // the cut's two ends: from, then to
            dropflat(w, both, 0);
            if ((int64_t)both.size() > most || !fannable(w, both) || !samefacing(w, pieces[a], pieces[b])) continue;
            pieces[a] = std::move(both);
            pieces[b].clear();
            owner[b] = a;
            again = true;
        }
        std::erase_if(pieces, [](const Loop &l) { return l.empty(); });
    }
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
