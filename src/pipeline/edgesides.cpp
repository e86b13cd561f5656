// edgesides.cpp -- the edge flags of the stored triangles decided among neighbours: every
// flagged side is keyed by its two view-space corners, the sides of one key compared.
#include "pipeline/edgesides.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "pipeline/pager.h"
#include "pipeline/pass_int.h"
#include "pipeline/project.h"

namespace facet {

double edgecrease = EDGECREASE_DEFAULT;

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

void edgesides() {
    int32_t n = tricount();
    std::vector<Side> sides;
    for (int32_t i = 0; i < n && !pass.ioerror; i++) {
        const TriItem *t = gettaddr(i, 0);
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
    const double cosmax = std::cos(std::clamp(edgecrease, 0.0, 180.0) * M_PI / 180);
    std::vector<std::pair<int32_t, uint8_t>> off;   // sides that are no edge
    for (size_t i = 0; i < sides.size();) {
        size_t j = i + 1;
        while (j < sides.size() && samekey(sides[i], sides[j])) j++;
        if (j - i == 2) {
            bool ka, kb;
            decide(sides[i], sides[i + 1], ka, kb, cosmax);
            if (!ka) off.push_back({sides[i].tri, sides[i].k});
            if (!kb) off.push_back({sides[i + 1].tri, sides[i + 1].k});
        }
        i = j;
    }
    for (auto [tri, k] : off) {
        TriItem *t = gettaddr(tri, 1);
        if (!t) {
            if (pass.ioerror) return;
            continue;
        }
        trisetedges(t, uint8_t(triedges(t) & ~(1 << k)));
    }
}

}
