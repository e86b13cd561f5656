// edgesides.cpp -- the edge flags of the stored triangles decided among neighbours: every
// flagged side is keyed by its two view-space corners, the sides of one key compared.
#include "pipeline/edgesides.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <cmath>
#include <vector>

#include "pipeline/pager.h"
#include "pipeline/pass_int.h"
#include "pipeline/project.h"

namespace facet {


namespace {

using Corner = std::array<float, 3>;

struct Side {
    Corner lo, hi;       // its corners in order
    int32_t tri;
    uint8_t k;           // side k of the triangle
    bool forward;        // the triangle runs lo -> hi along it
    bool facing;
    int16_t colour;
    int32_t face;
    std::array<float, 3> n;
};

bool samekey(const Side &a, const Side &b) { return a.lo == b.lo && a.hi == b.hi; }

// Whether the side between a and b is an edge, and on which of them it stays.
void decide(const Side &a, const Side &b, bool &keepa, bool &keepb, double cosmax) {
    keepa = keepb = false;
    if (a.face == b.face) return;   // a face's own pieces
    // Normals of faces wound alike point the same way where they are flat: b runs the
    // shared side the other way round then. Otherwise b's normal and facing turn over.
    bool flip = a.forward == b.forward;
    bool bfacing = b.facing != flip;
    if (a.facing != bfacing) {   // silhouette: drawn by the face the viewer sees
        keepa = a.facing;
        keepb = !a.facing;
        return;
    }
    double c = double(a.n[0]) * b.n[0] + double(a.n[1]) * b.n[1] + double(a.n[2]) * b.n[2];
    if (flip) c = -c;
    keepa = keepb = a.colour != b.colour || c < cosmax;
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
    std::vector<std::pair<int32_t, uint8_t>> off;   // sides that are no edge
    std::vector<size_t> single;                     // sides of no exact match
    for (size_t i = 0; i < sides.size();) {
        size_t j = i + 1;
        while (j < sides.size() && samekey(sides[i], sides[j])) j++;
        if (j - i == 2) {
            bool ka, kb;
            decide(sides[i], sides[i + 1], ka, kb, cosmax);
            if (!ka) off.push_back({sides[i].tri, sides[i].k});
            if (!kb) off.push_back({sides[i + 1].tri, sides[i + 1].k});
        }
        if (j - i == 1) single.push_back(i);
        i = j;
    }
    // A side another face shares in part (a T-junction: one long side against shorter ones in
    // a row): each of the sides running on along it from one of its corners, corner to corner,
    // until its other corner is passed, must take it for no edge.
    std::map<Corner, std::vector<size_t>> from, to;
    for (size_t i : single) from[sides[i].lo].push_back(i), to[sides[i].hi].push_back(i);
    for (size_t i : single) {
        const Side &a = sides[i];
        double d[3], len2 = 0;
        for (int c = 0; c < 3; c++) d[c] = double(a.hi[c]) - a.lo[c], len2 += d[c] * d[c];
        if (!(len2 > 0)) continue;
        auto along = [&](const Corner &p, double &off2) {   // where p lies along a, and how far off
            double e[3], t = 0;
            for (int c = 0; c < 3; c++) e[c] = double(p[c]) - a.lo[c], t += e[c] * d[c];
            t /= len2;
            off2 = 0;
            for (int c = 0; c < 3; c++) off2 += (e[c] - t * d[c]) * (e[c] - t * d[c]);
            return t;
        };
        const double tol2 = 1e-10 * len2;
        // Forward from lo through the sides starting where the last ended, or back from hi.
        auto covered = [&](bool forward) {
            const auto &ends = forward ? from : to;
            Corner p = forward ? a.lo : a.hi;
            double reached = forward ? 0 : 1;
            while (forward ? reached < 1 - 1e-6 : reached > 1e-6) {
                auto it = ends.find(p);
                size_t next = SIZE_MAX;
                double best = reached;
                if (it != ends.end())
                    for (size_t j : it->second) {
                        if (j == i) continue;
                        double off2, t = along(forward ? sides[j].hi : sides[j].lo, off2);
                        if (off2 <= tol2 * std::max(1.0, t * t) && (forward ? t > best : t < best)) best = t, next = j;
                    }
                if (next == SIZE_MAX) return false;
                bool ka, kb;
                decide(a, sides[next], ka, kb, cosmax);
                if (ka) return false;
                reached = best;
                p = forward ? sides[next].hi : sides[next].lo;
            }
            return true;
        };
        if (covered(true) || covered(false)) off.push_back({a.tri, a.k});
    }
    for (auto [tri, k] : off) {
        TriItem *t = gettaddr(pass, tri, 1);
        if (!t) {
            if (pass.ioerror) return;
            continue;
        }
        trisetedges(t, uint8_t(triedges(t) & ~(1 << k)));
    }
}

}
