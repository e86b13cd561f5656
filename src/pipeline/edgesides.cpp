// edgesides.cpp -- the edge flags of the stored triangles decided among neighbours: every
// flagged side is keyed by its two view-space corners, the sides of one key compared; a side
// no other matches corner to corner is compared with the sides along it.
#include "pipeline/edgesides.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "pipeline/pager.h"
#include "pipeline/pass_int.h"
#include "pipeline/project.h"

namespace facet {

namespace {

using Corner = std::array<float, 3>;

struct Side {
    Corner lo, hi;       // its corners in order
    Corner opp;          // the triangle's third corner
    int32_t tri;
    uint8_t k;           // side k of the triangle
    bool forward;        // the triangle runs lo -> hi along it
    bool facing;
    int16_t colour;
    int32_t face;
    std::array<float, 3> n;
};

// What becomes of a side: no edge, an edge two faces share (light), an outline or silhouette.
enum Kind : uint8_t { NOEDGE, LIGHT, HEAVY };

constexpr double COVERGAP = 1e-6;     // share of a side's length a gap between covers may leave
constexpr double COLLINEAR = 1e-5;    // share of a side's length a collinear corner may stray

bool samekey(const Side &a, const Side &b) { return a.lo == b.lo && a.hi == b.hi; }

double len2of(const Side &s) {
    double l = 0;
    for (int c = 0; c < 3; c++) l += (double(s.hi[c]) - s.lo[c]) * (double(s.hi[c]) - s.lo[c]);
    return l;
}

// Whether the side between a and b is an edge, and on which of them it stays: a silhouette on
// the one the viewer sees (heavy), a crease or a change of colour on both (light).
void decide(const Side &a, const Side &b, Kind &kinda, Kind &kindb, double cosmax) {
    kinda = kindb = NOEDGE;
    if (a.face == b.face) return;   // a face's own pieces
    // Normals of faces wound alike point the same way where they are flat: b runs the
    // shared side the other way round then. Otherwise b's normal and facing turn over.
    bool flip = a.forward == b.forward;
    bool bfacing = b.facing != flip;
    if (a.facing != bfacing) {   // silhouette: drawn by the face the viewer sees
        (a.facing ? kinda : kindb) = HEAVY;
        return;
    }
    double c = double(a.n[0]) * b.n[0] + double(a.n[1]) * b.n[1] + double(a.n[2]) * b.n[2];
    if (flip) c = -c;
    if (a.colour != b.colour || c < cosmax) kinda = kindb = LIGHT;
}

// Where b lies along a, as parameters of a clamped to 0..1; false when b is not on a's line
// or does not overlap it.
bool stretch(const Side &a, const Side &b, double &lo, double &hi) {
    double d[3], len2 = len2of(a);
    for (int c = 0; c < 3; c++) d[c] = double(a.hi[c]) - a.lo[c];
    if (!(len2 > 0)) return false;
    auto along = [&](const Corner &p, double &t) {
        double e[3], off2 = 0;
        t = 0;
        for (int c = 0; c < 3; c++) e[c] = double(p[c]) - a.lo[c], t += e[c] * d[c];
        t /= len2;
        for (int c = 0; c < 3; c++) off2 += (e[c] - t * d[c]) * (e[c] - t * d[c]);
        return off2 <= COLLINEAR * COLLINEAR * len2 * std::max(1.0, t * t);
    };
    double t0, t1;
    if (!along(b.lo, t0) || !along(b.hi, t1)) return false;
    lo = std::max(0.0, std::min(t0, t1));
    hi = std::min(1.0, std::max(t0, t1));
    return hi - lo > COVERGAP;
}

// For each side of `of`, f(n, near) with the sides of `among` that pass near of[n] (found
// through a grid of cells over their box): the candidates for covering it.
template <class F>
void nearsides(const std::vector<Side> &sides, const std::vector<size_t> &of, const std::vector<size_t> &among,
               F &&f) {
    if (of.empty()) return;
    Corner lo = sides[among[0]].lo, hi = lo;
    for (size_t i : among)
        for (const Corner &p : {sides[i].lo, sides[i].hi})
            for (int c = 0; c < 3; c++) lo[c] = std::min(lo[c], p[c]), hi[c] = std::max(hi[c], p[c]);
    double size = 0;
    for (int c = 0; c < 3; c++) size = std::max(size, double(hi[c]) - lo[c]);
    const double cell = size > 0 ? size / 128 : 1;
    // The cells a side passes through, stepped at half a cell.
    auto cells = [&](const Side &s, auto &&to) {
        int steps = int(std::ceil(std::sqrt(len2of(s)) / (cell / 2))) + 1;
        std::array<int64_t, 3> last{INT64_MIN, 0, 0};
        for (int k = 0; k <= steps; k++) {
            double t = double(k) / steps;
            std::array<int64_t, 3> at;
            for (int c = 0; c < 3; c++)
                at[c] = int64_t(std::floor((s.lo[c] + t * (double(s.hi[c]) - s.lo[c]) - lo[c]) / cell));
            if (at == last) continue;
            last = at;
            to(at);
        }
    };
    auto key = [](const std::array<int64_t, 3> &at) {
        return uint64_t(at[0]) * 0x9e3779b97f4a7c15u ^ uint64_t(at[1]) * 0xc2b2ae3d27d4eb4fu ^ uint64_t(at[2]);
    };
    std::unordered_map<uint64_t, std::vector<size_t>> grid;
    for (size_t i : among) cells(sides[i], [&](const auto &at) { grid[key(at)].push_back(i); });
    // Samples half a cell apart on two overlapping sides fall in the same or neighbouring cells.
    std::vector<size_t> seen(sides.size(), SIZE_MAX), near;
    for (size_t n = 0; n < of.size(); n++) {
        near.clear();
        cells(sides[of[n]], [&](const auto &at) {
            for (int64_t dx = -1; dx <= 1; dx++)
                for (int64_t dy = -1; dy <= 1; dy++)
                    for (int64_t dz = -1; dz <= 1; dz++) {
                        auto it = grid.find(key({at[0] + dx, at[1] + dy, at[2] + dz}));
                        if (it == grid.end()) continue;
                        for (size_t m : it->second)
                            if (m != of[n] && seen[m] != n) seen[m] = n, near.push_back(m);
                    }
        });
        f(n, near);
    }
}

// Whether the face of side b stands out of the plane of side a's face on the side the viewer
// sees it from (a wall standing on a floor, a floor running on out of a wall seen from
// outside): a line a shows there even where its surface runs on flat.
bool standsout(const Side &a, const Side &b) {
    double h = 0;
    for (int c = 0; c < 3; c++) h += double(a.n[c]) * (double(b.opp[c]) - a.lo[c]);
    return (a.facing ? h > 0 : h < 0) && h * h > COLLINEAR * COLLINEAR * len2of(a);
}

// A side shared only in part (T-junctions: the corners along it do not match one to one):
// no edge where sides along it, each no edge against it, cover its whole length, however
// their corners fall (but where a crease stands out of its plane towards the viewer: two
// surfaces crossing there); else light where they make it a crease and none a silhouette,
// else an outline. `covered` gets the stretches such sides cover (as parameters from a.lo),
// where they cover some of it.
Kind partshared(const std::vector<Side> &sides, const Side &a, const std::vector<size_t> &near, double cosmax,
                std::vector<std::pair<double, double>> &got, std::vector<std::pair<double, double>> &covered) {
    got.clear();
    covered.clear();
    bool crease = false, outline = false;
    std::vector<std::pair<double, double>> out;   // where creases stand out
    for (size_t j : near) {
        double lo, hi;
        Kind ka, kb;
        if (!stretch(a, sides[j], lo, hi)) continue;
        decide(a, sides[j], ka, kb, cosmax);
        if (ka == NOEDGE) got.push_back({lo, hi});
        if (ka == LIGHT && standsout(a, sides[j])) out.push_back({lo, hi});
        crease = crease || ka == LIGHT;
        outline = outline || ka == HEAVY;
    }
    std::sort(got.begin(), got.end());
    std::sort(out.begin(), out.end());
    for (auto [lo, hi] : got) {
        // Less the stretches where a crease stands out.
        for (auto [olo, ohi] : out) {
            if (ohi <= lo || olo >= hi) continue;
            if (olo > lo + COVERGAP) covered.push_back({lo, olo});
            lo = std::max(lo, ohi);
        }
        if (hi - lo <= COVERGAP) continue;
        if (!covered.empty() && lo <= covered.back().second + COVERGAP)
            covered.back().second = std::max(covered.back().second, hi);
        else
            covered.push_back({lo, hi});
    }
    if (covered.size() == 1 && covered[0].first <= COVERGAP && covered[0].second >= 1 - COVERGAP) {
        covered.clear();
        return NOEDGE;
    }
    return crease && !outline ? LIGHT : HEAVY;
}

// A triangle whose side k is an edge only in part: cut at the ends of the stretches other
// sides cover (parameters along the side from its corner k), fanned from the corner across.
struct Split {
    int32_t tri;
    uint8_t k;
    std::vector<std::pair<double, double>> covered;
};

// Makes the pieces of a split, the stretches covered no edges; the side's other corners keep
// the flags they have. Leaves the triangle whole where the store has no room for the pieces.
void split(PassRecord &pass, const Split &sp) {
    const TriItem *t = gettaddr(pass, sp.tri, 0);
    if (!t) return;
    double c[3][3];
    for (int j = 0; j < 3; j++)
        for (int a = 0; a < 3; a++) c[j][a] = t->viewpts[j][a];
    const uint8_t e = triedgekinds(t);
    const int k = sp.k, k1 = (k + 1) % 3, k2 = (k + 2) % 3;
    auto bits = [&](int side) { return uint8_t((e >> side & 1) | (e >> (side + 3) & 1) << 3); };
    std::vector<std::pair<double, bool>> cuts{{0, false}};   // where each part starts, covered or not
    for (auto [lo, hi] : sp.covered) {
        if (lo > COVERGAP) cuts.push_back({lo, true});
        else cuts[0].second = true;
        if (hi < 1 - COVERGAP) cuts.push_back({hi, false});
    }
    if (cuts.size() < 2) return;
    if (int64_t(tricount(pass)) + int64_t(cuts.size()) - 1 >= trilimit()) return;
    auto at = [&](double f, double *p) {
        for (int a = 0; a < 3; a++) p[a] = c[k][a] + f * (c[k1][a] - c[k][a]);
    };
    for (size_t i = 0; i < cuts.size(); i++) {
        double p[3], q[3];
        at(cuts[i].first, p);
        at(i + 1 < cuts.size() ? cuts[i + 1].first : 1, q);
        bool last = i + 1 == cuts.size();
        uint8_t edges = uint8_t((cuts[i].second ? 0 : bits(k)) | (last ? bits(k1) << 1 : 0) | (i == 0 ? bits(k2) << 2 : 0));
        if (!triout(pass, sp.tri, i == 0 ? 1 : 0, 0, p, q, c[k2], 0, edges) || pass.ioerror) return;
    }
}

// Where three or more faces meet on one side (solids touching along it, a wall standing on a
// floor): the one of sides[i, j) whose face the surface of sides[m]'s continues into, the one
// turning least from flat across the side (a wall's continues into the floor, each half of a
// floor into the other half, inner faces where solids touch into the surface they lie under).
size_t onward(const std::vector<Side> &sides, size_t i, size_t j, size_t m) {
    auto into = [&](const Side &s) {   // unit direction from the side into the triangle
        double d[3], e[3], dd = 0, de = 0, len = 0;
        std::array<double, 3> u;
        for (int c = 0; c < 3; c++) d[c] = double(s.hi[c]) - s.lo[c], e[c] = double(s.opp[c]) - s.lo[c];
        for (int c = 0; c < 3; c++) dd += d[c] * d[c], de += d[c] * e[c];
        for (int c = 0; c < 3; c++) u[c] = e[c] - (dd > 0 ? de / dd : 0) * d[c], len += u[c] * u[c];
        len = std::sqrt(len);
        for (double &c : u) c = len > 0 ? c / len : 0;
        return u;
    };
    std::array<double, 3> um = into(sides[m]);
    size_t best = m == i ? i + 1 : i;
    double least = 2;
    for (size_t k = i; k < j; k++) {
        if (k == m) continue;
        std::array<double, 3> u = into(sides[k]);
        double c = um[0] * u[0] + um[1] * u[1] + um[2] * u[2];
        if (c < least) least = c, best = k;
    }
    return best;
}

// Three or more faces on one side: each judged against the one its surface continues into.
// Where two of them make a flat surface across the side, a face behind that surface as the
// viewer sees it (an inner face where solids touch, a wall under a floor) meets it on a line
// that shows nothing: no edge either; a face standing out of it towards the viewer (a wall on
// a floor, surfaces crossing) makes the line a light edge of the surface too. A crease a face
// keeps against the one it continues into stays on both, light.
void crowded(const std::vector<Side> &sides, size_t i, size_t j, double cosmax, std::vector<Kind> &kind) {
    struct Member {
        size_t to;
        Kind self, other;
    };
    std::vector<Member> m(j - i);
    const Side *flat = nullptr;
    for (size_t k = i; k < j; k++) {
        Member &e = m[k - i];
        e.to = onward(sides, i, j, k);
        decide(sides[k], sides[e.to], e.self, e.other, cosmax);
        if (e.self == NOEDGE && !flat) flat = &sides[k];
    }
    const double len2 = len2of(sides[i]);
    for (size_t k = i; k < j; k++) kind[k] = NOEDGE;
    for (size_t k = i; k < j; k++) {
        const Member &e = m[k - i];
        if (e.self == NOEDGE) {   // flat on, but for another face standing out of it
            for (size_t o = i; o < j; o++)
                if (o != k && o != e.to && e.to != k && standsout(sides[k], sides[o])) kind[k] = LIGHT;
            continue;
        }
        if (flat) {
            double h = 0;
            for (int c = 0; c < 3; c++) h += double(flat->n[c]) * (double(sides[k].opp[c]) - flat->lo[c]);
            if ((flat->facing ? h < 0 : h > 0) && h * h > COLLINEAR * COLLINEAR * len2) continue;
        }
        kind[k] = std::max(kind[k], e.self);
        if (e.self == LIGHT && e.other == LIGHT) kind[e.to] = std::max(kind[e.to], LIGHT);
    }
}

}  // namespace

void edgesides(PassRecord &pass) {
    int32_t n = tricount(pass);
    std::vector<Side> sides;
    for (int32_t i = 0; i < n && !pass.ioerror; i++) {
        const TriItem *t = gettaddr(pass, i, 0);
        if (!t) continue;
        uint8_t e = triedges(t);
        for (uint8_t k = 0; k < 3; k++) {
            if (!(e & (1 << k))) continue;
            Side s;
            Corner p, q;
            for (int a = 0; a < 3; a++) p[a] = t->viewpts[k][a], q[a] = t->viewpts[(k + 1) % 3][a];
            s.forward = p < q;
            s.lo = s.forward ? p : q;
            s.hi = s.forward ? q : p;
            for (int a = 0; a < 3; a++) s.opp[a] = t->viewpts[(k + 2) % 3][a];
            s.tri = i;
            s.k = k;
            s.facing = t->triflags & TRI_FACING;
            s.colour = t->colour;
            s.face = t->colcode;
            for (int a = 0; a < 3; a++) s.n[a] = t->normal[a];
            sides.push_back(s);
        }
    }
    if (pass.ioerror) return;
    std::sort(sides.begin(), sides.end(), [](const Side &a, const Side &b) {
        return a.lo != b.lo ? a.lo < b.lo : a.hi != b.hi ? a.hi < b.hi : a.tri < b.tri;
    });
    const double cosmax = std::cos(std::clamp(pass.edgecrease, 0.0, 180.0) * M_PI / 180);
    std::vector<Kind> kind(sides.size(), HEAVY);
    std::vector<size_t> single, unpaired;   // sides of no exact match; those and the crowded
    for (size_t i = 0; i < sides.size();) {
        size_t j = i + 1;
        while (j < sides.size() && samekey(sides[i], sides[j])) j++;
        if (j - i == 2) decide(sides[i], sides[i + 1], kind[i], kind[i + 1], cosmax);
        if (j - i > 2) crowded(sides, i, j, cosmax, kind);
        if (j - i == 1) single.push_back(i);
        if (j - i != 2)
            for (size_t k = i; k < j; k++) unpaired.push_back(k);
        i = j;
    }
    std::vector<std::pair<double, double>> got, covered;
    std::vector<Split> splits;
    nearsides(sides, single, unpaired, [&](size_t n, const std::vector<size_t> &near) {
        const Side &a = sides[single[n]];
        kind[single[n]] = partshared(sides, a, near, cosmax, got, covered);
        if (kind[single[n]] == NOEDGE || covered.empty()) return;
        Split sp{a.tri, a.k, {}};
        for (auto [lo, hi] : covered)   // as parameters from the triangle's corner k
            sp.covered.push_back(a.forward ? std::pair{lo, hi} : std::pair{1 - hi, 1 - lo});
        std::sort(sp.covered.begin(), sp.covered.end());
        splits.push_back(std::move(sp));
    });
    // The items start with every flagged side an outline.
    for (size_t i = 0; i < sides.size(); i++) {
        if (kind[i] == HEAVY) continue;
        TriItem *t = gettaddr(pass, sides[i].tri, 1);
        if (!t) {
            if (pass.ioerror) return;
            continue;
        }
        uint8_t bit = uint8_t(1 << sides[i].k);
        if (kind[i] == NOEDGE) trisetedges(t, uint8_t(triedges(t) & ~bit));
        else t->creases |= bit;
    }
    // Sides an edge only in part: their triangles cut there (one side a triangle).
    std::sort(splits.begin(), splits.end(), [](const Split &a, const Split &b) { return a.tri < b.tri; });
    for (size_t i = 0; i < splits.size() && !pass.ioerror; i++)
        if (i == 0 || splits[i].tri != splits[i - 1].tri) split(pass, splits[i]);
}

}
