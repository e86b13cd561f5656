// Visible regions and edges of small painter's-order scenes, checked pixel by pixel against the
// painter's picture of the same polygons, and the SVG and PDF files read back by standard tools.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

#include "../../tools/exactcheck_ref.h"
#include "drivers/pngout.h"
#include "drivers/vecout.h"
#include "drivers/vecpic.h"
#include "testkit.h"

using namespace facet;

namespace {

// Scenes are built on a 100 x 100 picture and scaled by VecScene::scale.
struct VecScene {
    const char *name;
    std::vector<VecPoly> polys;
    size_t regions;                  // expected number of regions
    std::map<int, size_t> rings;     // expected rings of some faces' regions
    double hiddenlen;                // expected length of the hidden edges (-1: not checked)
};

VecPoly tri(VecPt a, VecPt b, VecPt c, uint32_t rgb, int face, std::vector<uint8_t> edge = {}) {
    return {{a, b, c}, rgb, face, std::move(edge)};
}

VecPoly quad(VecPt a, VecPt b, VecPt c, VecPt d, uint32_t rgb, int face,
             std::vector<uint8_t> edge = {}) {
    return {{a, b, c, d}, rgb, face, std::move(edge)};
}

// A cube seen from a corner: three rhombi about c, each as two triangles with the diagonal
// from c unflagged. Faces first, first + 1, first + 2.
void cube(std::vector<VecPoly> &to, VecPt c, double s, int first) {
    double a = s * 0.8660254, h = s / 2;
    VecPt rim[6] = {{c.x, c.y - s}, {c.x + a, c.y - h}, {c.x + a, c.y + h},
                    {c.x, c.y + s}, {c.x - a, c.y + h}, {c.x - a, c.y - h}};
    const uint32_t shade[3] = {0xe0d0a0, 0x9080c0, 0x405070};
    for (int f = 0; f < 3; f++) {
        VecPt p1 = rim[(2 * f + 5) % 6], p2 = rim[2 * f], p3 = rim[2 * f + 1];
        if (f == 1) p1 = rim[1], p2 = rim[2], p3 = rim[3];
        if (f == 2) p1 = rim[3], p2 = rim[4], p3 = rim[5];
        to.push_back(tri(c, p1, p2, shade[f], first + f, {1, 1, 0}));
        to.push_back(tri(c, p2, p3, shade[f], first + f, {0, 1, 1}));
    }
}

std::vector<VecScene> scenes() {
    std::vector<VecScene> all;
    {
        VecScene s{"cube before cube", {}, 6, {{3, 1}, {4, 1}, {5, 1}}, -1};
        cube(s.polys, {40.3, 42.2}, 24, 0);
        cube(s.polys, {58.1, 61.7}, 24, 3);
        all.push_back(s);
    }
    {
        // The earlier triangle shows as three tips beside the later one.
        VecScene s{"two crossing triangles", {}, 2, {{0, 3}, {1, 1}}, -1};
        s.polys.push_back(tri({50.2, 10.3}, {89.7, 78.1}, {10.4, 78.1}, 0xc04040, 0));
        s.polys.push_back(tri({50.2, 90.1}, {10.4, 32.3}, {89.7, 32.3}, 0x40c040, 1));
        all.push_back(s);
    }
    {
        // A frame of four trapezoids (its corner cuts unflagged) before a square seen through
        // its opening; the square's edges are hidden all round.
        VecScene s{"frame with an opening", {}, 2, {{1, 2}, {0, 1}}, 4 * 60};
        s.polys.push_back(quad({20.5, 20.5}, {80.5, 20.5}, {80.5, 80.5}, {20.5, 80.5}, 0x2060a0, 0));
        VecPt o[4] = {{10.5, 10.5}, {90.5, 10.5}, {90.5, 90.5}, {10.5, 90.5}};
        VecPt in[4] = {{30.5, 30.5}, {70.5, 30.5}, {70.5, 70.5}, {30.5, 70.5}};
        for (int k = 0; k < 4; k++)
            s.polys.push_back(quad(o[k], o[(k + 1) % 4], in[(k + 1) % 4], in[k], 0xd0b060, 1,
                                   {1, 0, 1, 0}));
        all.push_back(s);
    }
    {
        // One face cut into three pieces meeting in a T; the cuts are not edges.
        VecScene s{"pieces with a T-junction", {}, 1, {{0, 1}}, 0};
        s.polys.push_back(quad({10.25, 10.25}, {50.25, 10.25}, {50.25, 90.25}, {10.25, 90.25},
                               0x808080, 0, {1, 0, 1, 1}));
        s.polys.push_back(quad({50.25, 10.25}, {90.25, 10.25}, {90.25, 50.25}, {50.25, 50.25},
                               0x808080, 0, {1, 1, 0, 0}));
        s.polys.push_back(quad({50.25, 50.25}, {90.25, 50.25}, {90.25, 90.25}, {50.25, 90.25},
                               0x808080, 0, {0, 1, 1, 0}));
        all.push_back(s);
    }
    return all;
}

// ---- Geometry of the checks ----

double segdist(VecPt p, VecPt a, VecPt b) {
    double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
    double t = l > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / l, 0.0, 1.0) : 0;
    return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

double ringdist(VecPt p, const std::vector<VecPt> &r) {
    double d = 1e300;
    for (size_t k = 0; k < r.size(); k++) d = std::fmin(d, segdist(p, r[k], r[(k + 1) % r.size()]));
    return d;
}

// Even-odd inside test over all rings.
bool inrings(VecPt p, const std::vector<std::vector<VecPt>> &rings) {
    bool in = false;
    for (const auto &r : rings)
        for (size_t k = 0, j = r.size() - 1; k < r.size(); j = k++)
            if ((r[k].y > p.y) != (r[j].y > p.y) &&
                p.x < (r[j].x - r[k].x) * (p.y - r[k].y) / (r[j].y - r[k].y) + r[k].x)
                in = !in;
    return in;
}

bool inside(VecPt p, const VecPoly &q) { return inrings(p, {q.p}); }

double boundarydist(VecPt p, const VecPoly &q) { return ringdist(p, q.p); }

double length(const std::vector<std::vector<VecPt>> &lines) {
    double l = 0;
    for (const auto &ln : lines)
        for (size_t k = 1; k < ln.size(); k++) l += std::hypot(ln[k].x - ln[k - 1].x, ln[k].y - ln[k - 1].y);
    return l;
}

// The flagged edges of the polygons, and their whole length; a side two polygons share once.
double edgelength(const std::vector<VecPoly> &polys) {
    double l = 0;
    std::set<std::pair<std::pair<double, double>, std::pair<double, double>>> seen;
    for (const VecPoly &q : polys)
        for (size_t k = 0; k < q.p.size(); k++) {
            VecPt a = q.p[k], b = q.p[(k + 1) % q.p.size()];
            std::pair<double, double> u{a.x, a.y}, v{b.x, b.y};
            if ((q.edge.empty() || q.edge[k]) && seen.insert({std::min(u, v), std::max(u, v)}).second)
                l += std::hypot(b.x - a.x, b.y - a.y);
        }
    return l;
}

// A point of an edge is visible when it lies on a flagged edge of some polygon j and no later
// polygon holds it well inside.
bool visibleedge(VecPt p, const std::vector<VecPoly> &polys, double eps) {
    for (size_t j = 0; j < polys.size(); j++) {
        const VecPoly &q = polys[j];
        bool on = false;
        for (size_t k = 0; k < q.p.size() && !on; k++)
            on = (q.edge.empty() || q.edge[k]) && segdist(p, q.p[k], q.p[(k + 1) % q.p.size()]) < eps;
        if (!on) continue;
        bool covered = false;
        for (size_t m = j + 1; m < polys.size() && !covered; m++)
            covered = inside(p, polys[m]) && boundarydist(p, polys[m]) > eps;
        if (!covered) return true;
    }
    return false;
}

void eachsample(const std::vector<std::vector<VecPt>> &lines, const std::function<void(VecPt)> &f) {
    for (const auto &ln : lines)
        for (size_t k = 1; k < ln.size(); k++)
            for (int i = 1; i < 20; i++) {
                double t = i / 20.0;
                f({ln[k - 1].x + t * (ln[k].x - ln[k - 1].x), ln[k - 1].y + t * (ln[k].y - ln[k - 1].y)});
            }
}

// The painter's picture as 0xRRGGBB words (background white).
struct RawPoly {
    int n;
    std::vector<double> x, y;
    uint32_t rgb;
};
std::vector<uint32_t> painted(const std::vector<VecPoly> &polys, int w, int h) {
    std::vector<RawPoly> raw;
    for (const VecPoly &q : polys) {
        RawPoly r{int(q.p.size()), {}, {}, q.rgb};
        for (VecPt p : q.p) r.x.push_back(p.x), r.y.push_back(p.y);
        raw.push_back(r);
    }
    auto im = exactref::painter(raw, w, h, [](const RawPoly &r) { return int(r.rgb); });
    std::vector<uint32_t> out(im.id.size());
    for (size_t i = 0; i < out.size(); i++) out[i] = im.id[i] < 0 ? 0xffffff : uint32_t(im.id[i]);
    return out;
}

std::vector<VecPoly> scaled(std::vector<VecPoly> polys, double k) {
    for (VecPoly &q : polys)
        for (VecPt &p : q.p) p.x *= k, p.y *= k;
    return polys;
}

}  // namespace

// Regions: one per face and colour, never overlapping, the painter's picture at every pixel
// centre away from their outlines, rings as expected (no seams inside a face).
TEST(VecRegions, SceneTable) {
    for (const VecScene &s : scenes()) {
        SCOPED_TRACE(s.name);
        VecPicture pic;
        pic.w = pic.h = 100;
        vecbuild(pic, s.polys, true, false, false);
        ASSERT_EQ(pic.regions.size(), s.regions);
        for (const VecRegion &r : pic.regions) {
            auto want = s.rings.find(r.face);
            if (want != s.rings.end()) {
                EXPECT_EQ(r.rings.size(), want->second) << "face " << r.face;
            }
        }
        std::vector<uint32_t> ref = painted(s.polys, 100, 100);
        int compared = 0;
        for (int y = 0; y < 100; y++)
            for (int x = 0; x < 100; x++) {
                VecPt c{x + 0.5, y + 0.5};
                int holders = 0;
                uint32_t rgb = 0xffffff;
                bool nearline = false;
                for (const VecRegion &r : pic.regions) {
                    for (const auto &ring : r.rings) nearline = nearline || ringdist(c, ring) < 0.02;
                    if (inrings(c, r.rings)) holders++, rgb = r.rgb;
                }
                if (nearline) continue;
                compared++;
                ASSERT_LE(holders, 1) << "regions overlap at " << x << "," << y;
                ASSERT_EQ(rgb, ref[size_t(y) * 100 + x]) << "at " << x << "," << y;
            }
        EXPECT_GT(compared, 9000);
    }
}

// A nearer face of many triangles (a jittered grid, one face) crossing the tiles' borders in
// front of a farther face and beside a third: where the cover is cut at a tile's border its
// corners round off the shared sides, which left slivers, slits and rings of no width; and a
// crack of no width in a nearer face.
std::vector<VecPoly> sliverscene() {
    std::vector<VecPoly> polys;
    polys.push_back(quad({3.3, 4.1}, {97.2, 3.7}, {96.9, 97.3}, {2.9, 96.1}, 0x203040, 0));
    auto at = [](int i, int j) {
        return VecPt{14 + i * 9.1 + std::sin(i * 7.3 + j * 3.1) * 2.3, 12 + j * 9.7 + std::cos(i * 2.9 + j * 5.7) * 2.1};
    };
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++) {
            uint32_t rgb = (i + j) % 3 == 0 ? 0xf0e0c0 : 0xe0e0e0;
            int face = (i + j) % 3 == 0 ? 2 : 1;
            polys.push_back(tri(at(i, j), at(i + 1, j), at(i + 1, j + 1), rgb, face));
            polys.push_back(tri(at(i, j), at(i + 1, j + 1), at(i, j + 1), rgb, face));
        }
    polys.push_back(tri({40.13, 20.71}, {58.37, 47.93}, {47.21, 52.11}, 0xc02020, 3));
    // A T-junction whose corner lies a little off the long side: a crack of next to no width
    // through which the far face shows.
    VecPt m{75.004, 74.996};
    polys.push_back(tri({60, 60}, {90, 90}, {60, 90}, 0x602020, 4));
    polys.push_back(tri({60, 60}, {90, 60}, m, 0x602020, 4));
    polys.push_back(tri(m, {90, 60}, {90, 90}, 0x602020, 4));
    return polys;
}

// Twice the area over the length round: a ring's width where it is thin.
double ringwidth(const std::vector<VecPt> &r) {
    double a = 0, round = 0;
    for (size_t k = 0; k < r.size(); k++) {
        VecPt p = r[k], q = r[(k + 1) % r.size()];
        a += p.x * q.y - q.x * p.y;
        round += std::hypot(q.x - p.x, q.y - p.y);
    }
    return std::fabs(a) / round;
}

// Corners where the outline turns straight back (a spike or a slit).
int foldbacks(const std::vector<VecPt> &r) {
    int n = 0;
    for (size_t k = 0; k < r.size(); k++) {
        VecPt a = r[(k + r.size() - 1) % r.size()], b = r[k], c = r[(k + 1) % r.size()];
        double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
        double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        if (lu > 0 && lv > 0 && (ux * vx + uy * vy) / (lu * lv) < -0.999) n++;
    }
    return n;
}

TEST(VecRegions, NoSliversAtTheTilesBorders) {
    for (double k : {1.0, 3.0, 7.7}) {
        SCOPED_TRACE(k);
        std::vector<VecPoly> polys = scaled(sliverscene(), k);
        VecPicture pic;
        pic.w = pic.h = int(100 * k);
        vecbuild(pic, polys, true, false, false);
        int thin = 0, folds = 0;
        for (const VecRegion &r : pic.regions)
            for (const auto &ring : r.rings) thin += ringwidth(ring) < 1.0 / 16, folds += foldbacks(ring);
        for (const auto &ring : pic.bare) thin += ringwidth(ring) < 1.0 / 16, folds += foldbacks(ring);
        EXPECT_EQ(thin, 0);
        EXPECT_EQ(folds, 0);
    }
}

// Edges: every shown point lies on a face edge no nearer polygon covers, every hidden point
// on a covered one; together they are all the face edges, and no diagonal or cut is drawn.
TEST(VecLines, SceneTable) {
    for (const VecScene &s : scenes()) {
        SCOPED_TRACE(s.name);
        VecPicture pic;
        pic.w = pic.h = 100;
        vecbuild(pic, s.polys, false, true, true);
        EXPECT_TRUE(pic.regions.empty());
        eachsample(pic.lines.shown, [&](VecPt p) {
            ASSERT_TRUE(visibleedge(p, s.polys, 0.02)) << "shown at " << p.x << "," << p.y;
        });
        eachsample(pic.lines.hidden, [&](VecPt p) {
            ASSERT_FALSE(visibleedge(p, s.polys, 0.02)) << "hidden at " << p.x << "," << p.y;
        });
        EXPECT_NEAR(length(pic.lines.shown) + length(pic.lines.hidden), edgelength(s.polys), 0.05);
        if (s.hiddenlen >= 0) {
            EXPECT_NEAR(length(pic.lines.hidden), s.hiddenlen, 0.05);
        }
        VecPicture plain;
        plain.w = plain.h = 100;
        vecbuild(plain, s.polys, false, true, false);
        EXPECT_TRUE(plain.lines.hidden.empty());
        EXPECT_NEAR(length(plain.lines.shown), length(pic.lines.shown), 1e-9);
    }
}

// A whole cube from a corner: the three back faces first (their sides from the centre hidden,
// each given by two faces in opposite directions), then the three front ones. Each piece of an
// edge comes once; the rim is outline, the front sides from the centre creases.
TEST(VecLines, ACubeFromACornerGivesEachEdgeOnce) {
    const VecPt c{50.3, 50.2};
    const double r = 30, a = r * 0.8660254;
    VecPt rim[6] = {{c.x, c.y - r}, {c.x + a, c.y - r / 2}, {c.x + a, c.y + r / 2},
                    {c.x, c.y + r}, {c.x - a, c.y + r / 2}, {c.x - a, c.y - r / 2}};
    std::vector<VecPoly> polys;
    for (int f = 0; f < 3; f++)   // back faces about rim 0, 2, 4; their rim is the front's
        polys.push_back(quad(c, rim[2 * f], rim[2 * f + 1], rim[(2 * f + 2) % 6], 0x808080, f, {1, 0, 0, 1}));
    for (int f = 0; f < 3; f++)   // front faces about rim 1, 3, 5
        polys.push_back(quad(c, rim[2 * f + 1], rim[(2 * f + 2) % 6], rim[(2 * f + 3) % 6], 0xc0c0c0, 3 + f));
    VecPicture pic;
    pic.w = pic.h = 100;
    vecbuild(pic, polys, false, true, true);
    EXPECT_NEAR(length(pic.lines.hidden), 3 * r, 0.1);
    ASSERT_LE(pic.lines.outlines, pic.lines.shown.size());
    std::vector<std::vector<VecPt>> outline(pic.lines.shown.begin(), pic.lines.shown.begin() + long(pic.lines.outlines));
    std::vector<std::vector<VecPt>> crease(pic.lines.shown.begin() + long(pic.lines.outlines), pic.lines.shown.end());
    EXPECT_NEAR(length(outline), 6 * r, 0.1);
    EXPECT_NEAR(length(crease), 3 * r, 0.1);
    EXPECT_EQ(outline.size(), 1u) << "the rim in one polyline";
    // No piece twice: every sample of a line lies on that line alone.
    for (const auto *set : {&pic.lines.hidden, &pic.lines.shown})
        for (size_t i = 0; i < set->size(); i++)
            eachsample({(*set)[i]}, [&](VecPt p) {
                int on = 0;
                for (const auto *other : {&pic.lines.hidden, &pic.lines.shown})
                    for (const auto &l : *other)
                        for (size_t k = 0; k + 1 < l.size(); k++) on += segdist(p, l[k], l[k + 1]) < 0.01;
                ASSERT_EQ(on, 1) << p.x << "," << p.y;
            });
}

// Weights as the polygons state them, not by how many give a piece: a crease given once is a
// crease, also what a nearer polygon leaves of it; a side one polygon states an outline and
// its neighbour a crease stays an outline.
TEST(VecLines, StatedWeightsHoldHoweverManyFacesGiveAPiece) {
    const uint8_t O = VEC_OUTLINE, C = VEC_CREASE;
    std::vector<VecPoly> polys = {
        quad({10, 10}, {40, 10}, {40, 40}, {10, 40}, 0x808080, 0, {O, C, O, O}),   // x = 40 a crease
        quad({40, 10}, {70, 10}, {70, 40}, {40, 40}, 0x808080, 1, {O, O, O, O}),   // ... an outline
        quad({10, 60}, {40, 60}, {40, 90}, {10, 90}, 0x808080, 2, {C, O, O, O}),   // its top a crease
        quad({25, 50}, {50, 50}, {50, 70}, {25, 70}, 0xc0c0c0, 3, {0, 0, 0, 0}),   // nearer, no edges
    };
    VecPicture pic;
    pic.w = pic.h = 100;
    vecbuild(pic, polys, false, true, true);
    ASSERT_LE(pic.lines.outlines, pic.lines.shown.size());
    std::vector<std::vector<VecPt>> outline(pic.lines.shown.begin(), pic.lines.shown.begin() + long(pic.lines.outlines));
    std::vector<std::vector<VecPt>> crease(pic.lines.shown.begin() + long(pic.lines.outlines), pic.lines.shown.end());
    EXPECT_NEAR(length(crease), 15, 0.05) << "what the nearer square leaves of the lower one's top";
    EXPECT_NEAR(length(outline), 90 + 120 + 30 + 30 + 20, 0.05);
    EXPECT_NEAR(length(pic.lines.hidden), 15 + 10, 0.05);
    eachsample(crease, [&](VecPt p) { ASSERT_NEAR(p.y, 60, 0.01) << p.x; });
}

// Gaps shorter than half a pixel where a line runs on straight (what a cover's slack leaves of
// an outline at a fan of slivers) are closed: a ring given in pieces with five such gaps is one
// closed polyline. A gap of two pixels stays, and a line beside another does not join it.
TEST(VecLines, ShortGapsWhereALineRunsOnAreClosed) {
    auto polylines = [](const std::vector<std::vector<VecPt>> &pieces) {
        VecLines l;
        l.shown = pieces;
        vecjoin(l);
        return l.shown;
    };
    std::vector<std::vector<VecPt>> ring;
    const int n = 200;
    for (int k = 0; k < n; k++) {
        double a0 = 2 * M_PI * k / n, a1 = 2 * M_PI * (k + 1) / n;
        if (k % 40 == 0) a0 += 0.3 / 30;   // a gap of 0.3 px before every 40th piece
        ring.push_back({{50 + 30 * std::cos(a0), 50 + 30 * std::sin(a0)}, {50 + 30 * std::cos(a1), 50 + 30 * std::sin(a1)}});
    }
    auto r = polylines(ring);
    ASSERT_EQ(r.size(), 1u) << "one outline";
    EXPECT_NEAR(r[0].front().x, r[0].back().x, 1e-9) << "closed";
    EXPECT_NEAR(r[0].front().y, r[0].back().y, 1e-9);
    EXPECT_EQ(polylines({{{10, 10}, {20, 10}}, {{22, 10}, {30, 10}}}).size(), 2u) << "a gap of two pixels";
    EXPECT_EQ(polylines({{{10, 10}, {20, 10}}, {{20.1, 10.3}, {30, 10.3}}}).size(), 2u) << "a line beside";
}

// Hidden lines of every length against the dash: the files' dashes (on and off alike from
// each polyline's start) leave a gap inside each one, and ink where it starts.
TEST(VecLines, HiddenLinesOfEveryLengthShowAGap) {
    const double dash = 4;
    for (int k = 1; k <= 64; k++) {
        double len = k * dash / 8;
        SCOPED_TRACE(len);
        std::vector<VecPt> l{{10, 10}, {10 + len * 0.6, 10 + len * 0.8 * 0.5}};
        double first = std::hypot(l[1].x - l[0].x, l[1].y - l[0].y);
        l.push_back({l[1].x, l[1].y + (len - first)});   // a corner on the way
        std::vector<std::vector<VecPt>> dashed = vecdashed({l}, dash);
        ASSERT_FALSE(dashed.empty());
        // Ink along the line, by the dash pattern of each piece from its start.
        std::vector<bool> ink(size_t(len * 64) + 1, false);
        for (const auto &piece : dashed)
            eachsample({piece}, [&](VecPt p) {
                // where p lies along l, and along its piece
                auto along = [&](const std::vector<VecPt> &pl) {
                    double at = 0, best = 1e9, where = 0;
                    for (size_t j = 0; j + 1 < pl.size(); j++) {
                        double side = std::hypot(pl[j + 1].x - pl[j].x, pl[j + 1].y - pl[j].y);
                        double d = segdist(p, pl[j], pl[j + 1]);
                        if (d < best) best = d, where = at + std::hypot(p.x - pl[j].x, p.y - pl[j].y);
                        at += side;
                    }
                    return where;
                };
                if (std::fmod(along(piece), 2 * dash) < dash) ink[size_t(along(l) * 64)] = true;
            });
        size_t gap = 0, run = 0;
        for (size_t i = 0; i < ink.size(); i++) run = ink[i] ? 0 : run + 1, gap = std::max(gap, ink[i] ? gap : run);
        EXPECT_LT(std::find(ink.begin(), ink.end(), true) - ink.begin(), long(ink.size() / 10) + 1);
        EXPECT_GE(double(gap) / 64, std::min(dash, len / 3) * 0.8) << "no gap";
    }
}

// The SVG and the PDF of the first scenes, rasterised by rsvg-convert and pdftoppm, give the
// painter's picture away from the regions' outlines: no seam inside a face.
TEST(VecFiles, ReadBackByStandardTools) {
    testkit::TempDir dir("vecfiles");
    const int W = 300, H = 300;
    int n = 0;
    for (const VecScene &s : scenes()) {
        SCOPED_TRACE(s.name);
        std::string tag = std::to_string(n++);
        std::vector<VecPoly> polys = scaled(s.polys, 3);
        VecPicture pic;
        pic.w = W, pic.h = H;
        vecbuild(pic, polys, true, false, false);
        std::vector<uint32_t> ref = painted(polys, W, H);
        std::string svg = dir.file("pic" + tag + ".svg"), pdf = dir.file("pic" + tag + ".pdf");
        std::string why;
        ASSERT_TRUE(vecsave(svg.c_str(), vecsvg(pic, {}), &why)) << why;
        ASSERT_TRUE(vecsave(pdf.c_str(), vecpdf(pic, {}), &why)) << why;
        std::string fromsvg = dir.file("svg" + tag + ".png"), frompdf = dir.file("pdf" + tag);
        ASSERT_EQ(std::system(("rsvg-convert -o " + fromsvg + " " + svg).c_str()), 0);
        ASSERT_EQ(std::system(("pdftoppm -png -r 96 -singlefile " + pdf + " " + frompdf).c_str()), 0);
        for (const std::string &png : {fromsvg, frompdf + ".png"}) {
            SCOPED_TRACE(png);
            int w = 0, h = 0;
            std::vector<uint8_t> rgb;
            ASSERT_TRUE(pngread(png.c_str(), w, h, rgb));
            ASSERT_EQ(w, W);
            ASSERT_EQ(h, H);
            int bad = 0;
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++) {
                    VecPt c{x + 0.5, y + 0.5};
                    bool nearline = false;
                    for (const VecRegion &r : pic.regions)
                        for (const auto &ring : r.rings) nearline = nearline || ringdist(c, ring) < 1.5;
                    if (nearline) continue;
                    uint32_t want = ref[size_t(y) * W + x];
                    const uint8_t *got = &rgb[(size_t(y) * W + x) * 3];
                    int d = std::abs(got[0] - int(want >> 16)) + std::abs(got[1] - int((want >> 8) & 255)) +
                            std::abs(got[2] - int(want & 255));
                    if (d > 6 && bad++ < 5) ADD_FAILURE() << "at " << x << "," << y << " differs by " << d;
                }
            EXPECT_EQ(bad, 0);
        }
    }
}

// The painter's picture of polys at w x h, each pixel the mean of 4 x 4 samples.
std::vector<uint8_t> smoothed(const std::vector<VecPoly> &polys, int w, int h) {
    std::vector<uint32_t> fine = painted(scaled(polys, 4), 4 * w, 4 * h);
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++) {
                int sum = 0;
                for (int j = 0; j < 16; j++)
                    sum += (fine[size_t(4 * y + j / 4) * 4 * w + 4 * x + j % 4] >> (16 - 8 * c)) & 255;
                rgb[(size_t(y) * w + x) * 3 + c] = uint8_t((sum + 8) / 16);
            }
    return rgb;
}

// Pixels where the reference is flat (its 3 x 3 neighbours alike) and the other differs by
// more than 32 in a channel: hairlines, and colours grown into their neighbours.
int hairlines(const std::vector<uint8_t> &ref, const std::vector<uint8_t> &got, int w, int h) {
    int n = 0;
    for (int y = 1; y + 1 < h; y++)
        for (int x = 1; x + 1 < w; x++) {
            const uint8_t *r = &ref[(size_t(y) * w + x) * 3];
            bool flat = true;
            for (int j = 0; j < 9 && flat; j++)
                for (int c = 0; c < 3; c++)
                    flat = flat && std::abs(ref[(size_t(y + j / 3 - 1) * w + x + j % 3 - 1) * 3 + c] - r[c]) <= 2;
            if (!flat) continue;
            int d = 0;
            for (int c = 0; c < 3; c++) d = std::max(d, std::abs(got[(size_t(y) * w + x) * 3 + c] - r[c]));
            n += d > 32;
        }
    return n;
}

// The sliver scene as SVG and PDF, read back by rsvg-convert and pdftoppm at one and at two
// device pixels a unit: no hairline, no colour grown into its neighbour.
TEST(VecFiles, NoHairlineInTheStandardTools) {
    testkit::TempDir dir("vechair");
    const int W = 300, H = 300;
    std::vector<VecPoly> polys = scaled(sliverscene(), 3);
    VecPicture pic;
    pic.w = W, pic.h = H;
    pic.background = 0xffffff;
    vecbuild(pic, polys, true, false, false);
    std::string svg = dir.file("s.svg"), pdf = dir.file("s.pdf");
    ASSERT_TRUE(vecsave(svg.c_str(), vecsvg(pic, {}), nullptr));
    ASSERT_TRUE(vecsave(pdf.c_str(), vecpdf(pic, {}), nullptr));
    for (int z : {1, 2}) {
        SCOPED_TRACE(z);
        std::vector<uint8_t> ref = smoothed(scaled(polys, z), z * W, z * H);
        std::string a = dir.file("svg" + std::to_string(z)), b = dir.file("pdf" + std::to_string(z));
        ASSERT_EQ(std::system(("rsvg-convert -z " + std::to_string(z) + " -o " + a + ".png " + svg).c_str()), 0);
        ASSERT_EQ(std::system(("pdftoppm -png -r " + std::to_string(96 * z) + " -singlefile " + pdf + " " + b).c_str()), 0);
        for (const std::string &png : {a + ".png", b + ".png"}) {
            SCOPED_TRACE(png);
            int w = 0, h = 0;
            std::vector<uint8_t> rgb;
            ASSERT_TRUE(pngread(png.c_str(), w, h, rgb));
            ASSERT_EQ(w, z * W);
            ASSERT_EQ(h, z * H);
            EXPECT_EQ(hairlines(ref, rgb, w, h), 0);
        }
    }
}

// The line drawing as SVG and PDF: both tools read it; hidden edges come dashed.
TEST(VecFiles, LineDrawingsRead) {
    testkit::TempDir dir("veclines");
    VecScene s = scenes()[0];
    VecPicture pic;
    pic.w = pic.h = 300;
    vecbuild(pic, scaled(s.polys, 3), false, true, true);
    VecStyle st;
    st.lines = st.hidden = true;
    st.width = 1.5;
    std::string text = vecsvg(pic, st);
    EXPECT_NE(text.find("stroke-dasharray"), std::string::npos);
    std::string svg = dir.file("lines.svg"), pdf = dir.file("lines.pdf");
    ASSERT_TRUE(vecsave(svg.c_str(), text, nullptr));
    ASSERT_TRUE(vecsave(pdf.c_str(), vecpdf(pic, st), nullptr));
    ASSERT_EQ(std::system(("rsvg-convert -o " + dir.file("lines.png") + " " + svg).c_str()), 0);
    ASSERT_EQ(std::system(("pdftoppm -png -r 96 -singlefile " + pdf + " " + dir.file("linespdf")).c_str()), 0);
    for (const char *f : {"lines.png", "linespdf.png"}) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(pngread(dir.file(f).c_str(), w, h, rgb)) << f;
        size_t dark = 0;
        for (size_t i = 0; i < rgb.size(); i += 3) dark += rgb[i] < 128;
        EXPECT_GT(dark, 500u) << f;
        EXPECT_LT(dark, 20000u) << f;
    }
}

// A piece shorter than the hundredths the files give (an edge's end left beside a nearer face,
// a sliver of a region) leaves the rest of its path whole: the line and region after it are
// read and drawn.
TEST(VecFiles, PiecesTooShortForTheirDigitsLeaveThePathWhole) {
    testkit::TempDir dir("vecshort");
    VecPicture pic;
    pic.w = pic.h = 100;
    pic.lines.shown = {{{10, 10}, {10.001, 10.002}}, {{10, 50}, {90, 50}}};
    pic.lines.outlines = 2;
    pic.regions.push_back({0xff0000, 0, {{{20, 20}, {20.001, 20}, {20, 20.002}}, {{20, 70}, {80, 70}, {80, 90}, {20, 90}}}});
    for (bool lines : {true, false}) {
        SCOPED_TRACE(lines);
        VecStyle st;
        st.lines = lines;
        st.width = 2;
        std::string text = vecsvg(pic, st);
        EXPECT_EQ(text.find("lM"), std::string::npos) << text;
        EXPECT_EQ(text.find("lz"), std::string::npos) << text;
        std::string svg = dir.file("short.svg"), png = dir.file("short.png");
        ASSERT_TRUE(vecsave(svg.c_str(), text, nullptr));
        ASSERT_EQ(std::system(("rsvg-convert -o " + png + " " + svg).c_str()), 0);
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        ASSERT_TRUE(pngread(png.c_str(), w, h, rgb));
        const uint8_t *p = &rgb[(size_t(lines ? 50 : 80) * w + 50) * 3];
        if (lines) EXPECT_LT(p[0], 100);                  // the long line after the speck
        else EXPECT_TRUE(p[0] > 200 && p[1] < 50);        // the rectangle after the sliver
    }
}

// Readers forgive a broken cross-reference table; this checks it: every entry is 20 bytes and
// points at its object, startxref at the table.
TEST(VecFiles, PdfCrossReferencesHold) {
    VecPicture pic;
    pic.w = 300, pic.h = 200;
    vecbuild(pic, scaled(scenes()[1].polys, 2), true, false, false);
    std::string pdf = vecpdf(pic, {});
    size_t sx = pdf.rfind("startxref\n");
    ASSERT_NE(sx, std::string::npos);
    size_t table = std::stoul(pdf.substr(sx + 10));
    ASSERT_EQ(pdf.compare(table, 5, "xref\n"), 0);
    size_t at = pdf.find('\n', table + 5) + 1;
    int count = std::stoi(pdf.substr(pdf.find(' ', table + 5) + 1));
    ASSERT_EQ(count, 5);
    EXPECT_EQ(pdf.substr(at, 20), "0000000000 65535 f \n");
    for (int k = 1; k < count; k++) {
        std::string entry = pdf.substr(at + 20 * size_t(k), 20);
        ASSERT_EQ(entry.substr(10), " 00000 n \n");
        size_t off = std::stoul(entry.substr(0, 10));
        std::string head = std::to_string(k) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(off, head.size(), head), 0) << "object " << k;
    }
    EXPECT_NE(pdf.find("/MediaBox [0 0 225 150]"), std::string::npos);
}

// A file that cannot be made leaves nothing behind and says why.
TEST(VecFiles, UnwritableNameSaysWhy) {
    testkit::TempDir dir("vecbad");
    std::string why;
    EXPECT_FALSE(vecsave(dir.file("no/such/dir.svg").c_str(), "x", &why));
    EXPECT_NE(why.find("dir.svg"), std::string::npos);
}

// Numbers in hundredths as the files write them: the shortest decimal text.
TEST(VecFiles, NumbersInShortestText) {
    struct Case {
        long hundredths;
        const char *text;
    } cases[] = {{0, "0"},      {5, "0.05"},   {50, "0.5"},    {100, "1"},         {-150, "-1.5"},
                 {-5, "-0.05"}, {123456, "1234.56"}, {1230, "12.3"}, {-3276700, "-32767"}};
    for (const Case &c : cases) {
        std::string s = "x";
        vecnum(s, c.hundredths);
        EXPECT_EQ(s, std::string("x") + c.text) << c.hundredths;
    }
}
