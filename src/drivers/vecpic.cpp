// vecpic.cpp -- visible regions and visible edges of a painter's-order picture: the polygons
// are taken nearest first; each loses what the ones before it cover, then adds itself to the
// cover. The cover is kept per tile of the picture, clipped to the tile, so a clip sees only
// the cover around the polygon. Polygons that touch no tile in common go through side by side.
#include "drivers/vecpic.h"

#include <algorithm>
#include <clipper.hpp>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <queue>
#include <utility>

#include "platform/threads.h"

namespace facet {

using namespace ClipperLib;

namespace {

constexpr int TILE = 48 * VEC_GRID;          // tile side in grid steps
constexpr cInt FAR = cInt(1) << 36;          // outer tiles reach this far
constexpr double LINESLACK = 2;              // grid steps an edge may stray into a cover
constexpr cInt NEARPAD = 8;                  // grid steps of cover gathered around a polygon
constexpr double LIMIT = double(cInt(1) << 34) / VEC_GRID;  // corners are clamped to +-LIMIT
constexpr double CLEAN = VEC_GRID / 32.0;    // corners this close to a straight run are dropped
constexpr double THIN = VEC_GRID / 16.0;     // rings narrower than this are left out

struct Tile {
    Paths cover;
    std::vector<IntRect> boxes;               // of each path of cover
    bool full = false;                        // cover is the whole tile
};

struct Cover {
    int nx = 1, ny = 1;
    std::vector<Tile> tiles;
};

cInt grid(double v) {
    v = std::clamp(v, -LIMIT, LIMIT);
    return cInt(std::llround(v * VEC_GRID));
}

VecPt ungrid(const IntPoint &q) {
    return {double(q.X) / VEC_GRID, double(q.Y) / VEC_GRID};
}

IntRect boxof(const Path &p) {
    IntRect b{FAR, FAR, -FAR, -FAR};
    for (const IntPoint &q : p) {
        b.left = std::min(b.left, q.X), b.right = std::max(b.right, q.X);
        b.top = std::min(b.top, q.Y), b.bottom = std::max(b.bottom, q.Y);
    }
    return b;
}

bool meets(const IntRect &a, const IntRect &b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

int tileat(cInt v, int n) {
    cInt t = v >= 0 ? v / TILE : -1;
    return int(std::clamp<cInt>(t, 0, n - 1));
}

// The tile's own square; the outer tiles reach out to FAR.
Path tilerect(const Cover &c, int tx, int ty, IntRect &r) {
    r.left = tx == 0 ? -FAR : cInt(tx) * TILE;
    r.right = tx == c.nx - 1 ? FAR : cInt(tx + 1) * TILE;
    r.top = ty == 0 ? -FAR : cInt(ty) * TILE;
    r.bottom = ty == c.ny - 1 ? FAR : cInt(ty + 1) * TILE;
    return {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
}

Paths clip(const Paths &subject, const Paths &with, ClipType how) {
    Clipper c;
    c.AddPaths(subject, ptSubject, true);
    c.AddPaths(with, ptClip, true);
    Paths out;
    c.Execute(how, out, pftNonZero, pftNonZero);
    return out;
}

// Adds the polygon to the cover of every tile it touches.
void addcover(Cover &c, const Path &poly, const IntRect &pb, int tx0, int tx1, int ty0, int ty1) {
    for (int ty = ty0; ty <= ty1; ty++)
        for (int tx = tx0; tx <= tx1; tx++) {
            Tile &t = c.tiles[size_t(ty) * c.nx + tx];
            if (t.full) continue;
            IntRect r;
            Path rect = tilerect(c, tx, ty, r);
            bool inside = pb.left >= r.left && pb.right <= r.right && pb.top >= r.top &&
                          pb.bottom <= r.bottom;
            Paths part = inside ? Paths{poly} : clip({poly}, {rect}, ctIntersection);
            if (part.empty()) continue;
            t.cover = t.cover.empty() ? clip(part, {}, ctUnion) : clip(t.cover, part, ctUnion);
            t.boxes.clear();
            for (const Path &p : t.cover) t.boxes.push_back(boxof(p));
            t.full = t.cover.size() == 1 &&
                     std::fabs(Area(t.cover[0])) == double(r.right - r.left) * double(r.bottom - r.top);
        }
}

// The runs of face edges of a polygon as open polylines, each of one kind (kinds[i] of runs[i]).
Paths faceedges(const Path &poly, const std::vector<uint8_t> &flag, std::vector<uint8_t> &kinds) {
    size_t n = poly.size();
    auto kind = [&](size_t k) { return flag.empty() ? VEC_EDGE : k < flag.size() ? flag[k] : uint8_t(0); };
    Paths runs;
    kinds.clear();
    size_t start = 0;   // where a run starts or ends
    while (start < n && kind(start) == kind((start + n - 1) % n)) start++;
    if (start == n) {   // every side of one kind
        if (n && kind(0)) {
            Path ring = poly;
            ring.push_back(poly[0]);
            runs.push_back(std::move(ring));
            kinds.push_back(kind(0));
        }
        return runs;
    }
    Path run;
    uint8_t was = 0;
    for (size_t i = 0; i < n; i++) {
        size_t k = (start + i) % n;
        if (!run.empty() && kind(k) != was) {
            runs.push_back(std::move(run));
            kinds.push_back(was);
            run.clear();
        }
        if (kind(k)) {
            if (run.empty()) run.push_back(poly[k]);
            run.push_back(poly[(k + 1) % n]);
        }
        was = kind(k);
    }
    if (!run.empty()) runs.push_back(std::move(run)), kinds.push_back(was);
    // The clipper loses an open path of one level step; its midpoint makes it two.
    for (Path &r : runs)
        if (r.size() == 2 && r[0].Y == r[1].Y)
            r.insert(r.begin() + 1, IntPoint{(r[0].X + r[1].X) / 2, r[0].Y});
    return runs;
}

// The kind of a piece a clip left of the runs: that of the run its first side lies on.
uint8_t kindof(const Path &piece, const Paths &runs, const std::vector<uint8_t> &kinds) {
    if (std::all_of(kinds.begin(), kinds.end(), [&](uint8_t k) { return k == kinds[0]; }))
        return kinds.empty() ? VEC_EDGE : kinds[0];
    double mx = (double(piece[0].X) + double(piece[1].X)) / 2, my = (double(piece[0].Y) + double(piece[1].Y)) / 2;
    double best = HUGE_VAL;
    uint8_t kind = VEC_EDGE;
    for (size_t r = 0; r < runs.size(); r++)
        for (size_t k = 0; k + 1 < runs[r].size(); k++) {
            double ax = double(runs[r][k].X), ay = double(runs[r][k].Y);
            double dx = double(runs[r][k + 1].X) - ax, dy = double(runs[r][k + 1].Y) - ay;
            double l2 = dx * dx + dy * dy;
            double t = l2 > 0 ? std::clamp(((mx - ax) * dx + (my - ay) * dy) / l2, 0.0, 1.0) : 0;
            double d = std::hypot(mx - ax - t * dx, my - ay - t * dy);
            if (d < best) best = d, kind = kinds[r];
        }
    return kind;
}

// The pieces of edges, leaving out specks no longer than the slack a cut allows (what is left
// of an edge that runs into a cover's drawn-in outline), which round line ends show as dots.
void addlines(std::vector<std::vector<VecPt>> &to, const Paths &ps, std::vector<uint8_t> *kinds = nullptr,
              const Paths *runs = nullptr, const std::vector<uint8_t> *runkinds = nullptr) {
    for (const Path &p : ps) {
        if (p.size() < 2) continue;
        double len = 0;
        for (size_t k = 0; k + 1 < p.size() && len <= 2 * LINESLACK; k++)
            len += std::hypot(double(p[k + 1].X - p[k].X), double(p[k + 1].Y - p[k].Y));
        if (len <= 2 * LINESLACK) continue;
        std::vector<VecPt> line;
        line.reserve(p.size());
        for (const IntPoint &q : p) line.push_back(ungrid(q));
        to.push_back(std::move(line));
        if (kinds) kinds->push_back(kindof(p, *runs, *runkinds));
    }
}

// The edges cut by the cover: shown outside it, hidden inside. An edge along the cover's
// outline is shown (it is the outline of a nearer face too), so the cover is drawn in by a few
// grid steps: a clip is not sure which side such an edge lies on. Before that, cracks narrower
// than twice that between nearer faces (where corners rounded to the grid leave a sliver at a
// T-junction) are closed, so that an edge behind them leaves no speck.
void cutlines(VecLines &out, const Paths &edges, const std::vector<uint8_t> &kinds, const Paths &near,
              bool wanthidden) {
    Paths cover;
    if (!near.empty()) {
        Paths closed;
        ClipperOffset grow, shrink;
        grow.AddPaths(clip(near, {}, ctUnion), jtMiter, etClosedPolygon);
        grow.Execute(closed, LINESLACK);
        shrink.AddPaths(closed, jtMiter, etClosedPolygon);
        shrink.Execute(cover, -2 * LINESLACK);
    }
    if (cover.empty()) {
        addlines(out.shown, edges, &out.kinds, &edges, &kinds);
        return;
    }
    Clipper c;
    c.AddPaths(edges, ptSubject, false);
    c.AddPaths(cover, ptClip, true);
    PolyTree tree;
    Paths part;
    c.Execute(ctDifference, tree, pftNonZero, pftNonZero);
    OpenPathsFromPolyTree(tree, part);
    addlines(out.shown, part, &out.kinds, &edges, &kinds);
    if (!wanthidden) return;
    c.Execute(ctIntersection, tree, pftNonZero, pftNonZero);
    OpenPathsFromPolyTree(tree, part);
    addlines(out.hidden, part);
}

// A region's rings as the file should hold them: corners on a straight run, spikes and slits
// where an outline folds back on itself taken off, and rings of next to no width (twice the
// area over the length round them) left out, which a viewer would paint as hairlines.
void addrings(std::vector<std::vector<VecPt>> &to, Paths &ps) {
    CleanPolygons(ps, CLEAN);
    for (const Path &p : ps) {
        if (p.size() < 3) continue;
        double round = 0;
        for (size_t k = 0; k < p.size(); k++) {
            const IntPoint &a = p[k], &b = p[(k + 1) % p.size()];
            round += std::hypot(double(b.X - a.X), double(b.Y - a.Y));
        }
        if (2 * std::fabs(Area(p)) < THIN * round) continue;
        std::vector<VecPt> ring;
        ring.reserve(p.size());
        for (const IntPoint &q : p) ring.push_back(ungrid(q));
        to.push_back(std::move(ring));
    }
}

// One polygon on its way through the cover, with what it adds to the picture.
struct Item {
    Path poly;
    IntRect pb;
    int tx0, tx1, ty0, ty1;                   // the tiles of its box
    int ax0, ax1, ay0, ay1;                   // the tiles of its box with the margin around it
    Paths vis;                                // its visible pieces
    VecLines lines;                           // its edges, shown and hidden
};

// What polygon `it` shows, given the cover of the polygons before it in the tiles around it;
// then it joins the cover of its own tiles.
void takeitem(Cover &c, Item &it, const std::vector<uint8_t> &edge, Paths &near, bool wantregions,
              bool wantlines, bool wanthidden) {
    const IntRect &pb = it.pb;
    // What nearer polygons cover around this one, a margin wider than the lines' slack
    // included: a tile's border must not pass for an outline of the cover near an edge.
    const IntRect around{pb.left - NEARPAD, pb.top - NEARPAD, pb.right + NEARPAD, pb.bottom + NEARPAD};
    near.clear();
    bool hidden = true, seen = true;
    for (int ty = it.ay0; ty <= it.ay1; ty++)
        for (int tx = it.ax0; tx <= it.ax1; tx++) {
            const Tile &t = c.tiles[size_t(ty) * c.nx + tx];
            hidden = hidden && t.full;
            for (size_t k = 0; k < t.cover.size(); k++)
                if (meets(t.boxes[k], around)) near.push_back(t.cover[k]);
        }
    if (wantregions && !hidden) {
        it.vis = near.empty() ? Paths{it.poly} : clip({it.poly}, near, ctDifference);
        // What nearer polygons hide wholly adds nothing to the cover.
        seen = !it.vis.empty();
    }
    if (wantlines) {
        std::vector<uint8_t> kinds;
        Paths edges = faceedges(it.poly, edge, kinds);
        if (hidden) {
            if (wanthidden) addlines(it.lines.hidden, edges);
        } else {
            cutlines(it.lines, edges, kinds, near, wanthidden);
        }
    }
    if (!hidden && seen) addcover(c, it.poly, pb, it.tx0, it.tx1, it.ty0, it.ty1);
}

// Runs takeitem for every item in order, as many at once as touch no tile in common: an item
// waits until every item before it that touches one of its tiles is done, and holds those
// tiles meanwhile, so each sees the cover it would see one after another.
void takeall(Cover &c, std::vector<Item> &items, const std::vector<const VecPoly *> &from,
             bool wantregions, bool wantlines, bool wanthidden) {
    std::vector<std::vector<uint32_t>> queue(c.tiles.size());   // the items of each tile, in order
    auto tilesof = [&](const Item &it, auto fn) {
        for (int ty = it.ay0; ty <= it.ay1; ty++)
            for (int tx = it.ax0; tx <= it.ax1; tx++) fn(size_t(ty) * c.nx + tx);
    };
    for (uint32_t i = 0; i < items.size(); i++) tilesof(items[i], [&](size_t t) { queue[t].push_back(i); });
    std::vector<size_t> head(c.tiles.size(), 0);
    std::vector<uint32_t> waits(items.size(), 0);   // tiles where an item before it is still to come
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> ready;
    for (uint32_t i = 0; i < items.size(); i++) {
        tilesof(items[i], [&](size_t t) { waits[i] += queue[t].front() != i; });
        if (!waits[i]) ready.push(i);
    }
    // The longest chain of items that wait for each other bounds how many can run at once;
    // where that is under two, one thread goes fastest.
    std::vector<uint32_t> chain(c.tiles.size(), 0);
    uint32_t longest = 1;
    for (const Item &it : items) {
        uint32_t l = 0;
        tilesof(it, [&](size_t t) { l = std::max(l, chain[t] + 1); });
        tilesof(it, [&](size_t t) { chain[t] = l; });
        longest = std::max(longest, l);
    }
    std::mutex lock;
    std::condition_variable woken;
    size_t left = items.size();
    std::vector<Paths> nears(items.size() / longest < 2 ? 1 : static_cast<size_t>(platworkers(items.size())));
    platparallel(nears.size(), [&](size_t, int worker) {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            woken.wait(hold, [&] { return !ready.empty() || left == 0; });
            if (left == 0) return;
            uint32_t i = ready.top();
            ready.pop();
            if (!ready.empty()) woken.notify_one();   // the rest for another worker
            hold.unlock();
            takeitem(c, items[i], from[i]->edge, nears[size_t(worker)], wantregions, wantlines, wanthidden);
            hold.lock();
            left--;
            tilesof(items[i], [&](size_t t) {
                if (++head[t] < queue[t].size() && --waits[queue[t][head[t]]] == 0) ready.push(queue[t][head[t]]);
            });
            if (left == 0) woken.notify_all();
        }
    });
}

}  // namespace

void vecbuild(VecPicture &pic, const std::vector<VecPoly> &polys, bool wantregions,
              bool wantlines, bool wanthidden) {
    Cover c;
    c.nx = std::max(1, (pic.w * VEC_GRID + TILE - 1) / TILE);
    c.ny = std::max(1, (pic.h * VEC_GRID + TILE - 1) / TILE);
    c.tiles.resize(size_t(c.nx) * c.ny);
    // The polygons nearest first, with their tiles.
    std::vector<Item> items;
    std::vector<const VecPoly *> from;
    for (size_t i = polys.size(); i-- > 0;) {
        const VecPoly &vp = polys[i];
        Item it;
        it.poly.reserve(vp.p.size());
        for (const VecPt &q : vp.p) it.poly.push_back({grid(q.x), grid(q.y)});
        if (it.poly.size() < 3 || Area(it.poly) == 0) continue;
        const IntRect &pb = it.pb = boxof(it.poly);
        it.tx0 = tileat(pb.left, c.nx), it.tx1 = tileat(pb.right, c.nx);
        it.ty0 = tileat(pb.top, c.ny), it.ty1 = tileat(pb.bottom, c.ny);
        it.ax0 = tileat(pb.left - NEARPAD, c.nx), it.ax1 = tileat(pb.right + NEARPAD, c.nx);
        it.ay0 = tileat(pb.top - NEARPAD, c.ny), it.ay1 = tileat(pb.bottom + NEARPAD, c.ny);
        items.push_back(std::move(it));
        from.push_back(&vp);
    }
    takeall(c, items, from, wantregions, wantlines, wanthidden);
    // The visible pieces of each face and colour; a polygon of no face is a key of its own.
    std::map<std::pair<int64_t, uint32_t>, Paths> pieces;
    for (size_t k = 0; k < items.size(); k++) {
        Item &it = items[k];
        if (!it.vis.empty()) {
            const VecPoly &vp = *from[k];
            int64_t key = vp.face >= 0 ? vp.face : -1 - int64_t(&vp - polys.data());
            Paths &to = pieces[{key, vp.rgb}];
            to.insert(to.end(), it.vis.begin(), it.vis.end());
        }
        for (auto &l : it.lines.shown) pic.lines.shown.push_back(std::move(l));
        pic.lines.kinds.insert(pic.lines.kinds.end(), it.lines.kinds.begin(), it.lines.kinds.end());
        for (auto &l : it.lines.hidden) pic.lines.hidden.push_back(std::move(l));
    }
    for (auto &[key, ps] : pieces) {
        Paths merged = ps.size() == 1 ? ps : clip(ps, {}, ctUnion);
        if (merged.empty()) continue;
        VecRegion r{key.second, key.first >= 0 ? int32_t(key.first) : -1, {}};
        addrings(r.rings, merged);
        if (!r.rings.empty()) pic.regions.push_back(std::move(r));
    }
    if (wantlines) vecjoin(pic.lines);
    if (!wantregions) return;
    // What no polygon covers: the picture less every tile's cover.
    Paths all;
    for (const Tile &t : c.tiles) all.insert(all.end(), t.cover.begin(), t.cover.end());
    cInt w = cInt(pic.w) * VEC_GRID, h = cInt(pic.h) * VEC_GRID;
    Paths bare = clip({{{0, 0}, {w, 0}, {w, h}, {0, h}}}, all, ctDifference);
    addrings(pic.bare, bare);
}

}
