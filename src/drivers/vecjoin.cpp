// vecjoin.cpp -- the edges of a line drawing written once: the pieces each polygon gave (a side
// two faces share comes from both, often in opposite directions) reduced to one copy, then
// chained into polylines so that a dash pattern runs on across their corners.
#include "drivers/vecpic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace facet {

namespace {

constexpr double NEAR = 0.1;           // a copy strays from the line it repeats by no more
constexpr double SPECK = 1.0 / 16;     // what a copy leaves of a piece, shorter than this, is dropped
constexpr double CELL = 8;             // side of the cells that find neighbouring pieces
constexpr double SNAP = 64;            // ends this close (1/SNAP) are one corner of a chain
constexpr double BRIDGE = 0.5;         // a gap this short, where a line runs on straight, is closed
constexpr double STRAIGHT = 0.9;       // how straight (the cosine of the turn) it must run on

struct Seg {
    VecPt a, b;
    double len;
    int kind;          // 0 shown, 1 hidden
    uint8_t weight = VEC_EDGE;   // VEC_EDGE, VEC_CREASE or VEC_OUTLINE: the heaviest a copy stated
    bool shared = false;   // a second face gave most of it again
};

// The weight two copies of a piece come to: an outline stays one, a stated crease beats none.
uint8_t heavier(uint8_t a, uint8_t b) {
    auto rank = [](uint8_t w) { return w == VEC_OUTLINE ? 2 : w == VEC_CREASE ? 1 : 0; };
    return rank(a) >= rank(b) ? a : b;
}

double dist(VecPt p, VecPt a, VecPt b, double len) {
    return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len;
}

int64_t cellkey(int64_t x, int64_t y) { return (x << 32) ^ (y & 0xffffffff); }

// The cells a piece passes through.
template <class F> void cells(const Seg &s, F &&f) {
    int steps = int(std::ceil(s.len / (CELL / 2))) + 1;
    int64_t lx = INT64_MIN, ly = INT64_MIN;
    for (int i = 0; i <= steps; i++) {
        double t = double(i) / steps;
        int64_t x = int64_t(std::floor((s.a.x + t * (s.b.x - s.a.x)) / CELL));
        int64_t y = int64_t(std::floor((s.a.y + t * (s.b.y - s.a.y)) / CELL));
        if (x == lx && y == ly) continue;
        lx = x, ly = y;
        f(x, y);
    }
}

struct Kept {
    std::vector<Seg> segs;
    std::unordered_map<int64_t, std::vector<uint32_t>> grid;
    std::vector<uint32_t> stamp;
    uint32_t now = 0;

    void add(const Seg &s) {
        uint32_t id = uint32_t(segs.size());
        segs.push_back(s);
        stamp.push_back(0);
        cells(s, [&](int64_t x, int64_t y) { grid[cellkey(x, y)].push_back(id); });
    }

    // What of s no kept piece already draws; a kept piece s mostly repeats is shared.
    void take(Seg s) {
        std::vector<std::pair<double, double>> left{{0, s.len}};
        bool cut = false;
        now++;
        double ux = (s.b.x - s.a.x) / s.len, uy = (s.b.y - s.a.y) / s.len;
        auto against = [&](uint32_t id) {
            if (stamp[id] == now) return;
            stamp[id] = now;
            Seg &t = segs[id];
            const Seg &longer = t.len >= s.len ? t : s, &shorter = t.len >= s.len ? s : t;
            if (dist(shorter.a, longer.a, longer.b, longer.len) > NEAR ||
                dist(shorter.b, longer.a, longer.b, longer.len) > NEAR)
                return;
            double ta = (t.a.x - s.a.x) * ux + (t.a.y - s.a.y) * uy;
            double tb = (t.b.x - s.a.x) * ux + (t.b.y - s.a.y) * uy;
            if (ta > tb) std::swap(ta, tb);
            double over = std::min(tb, s.len) - std::max(ta, 0.0);
            if (over <= 0) return;
            if (s.kind == t.kind && over >= t.len / 2) {
                t.shared = true;
                t.weight = heavier(t.weight, s.weight);
            }
            std::vector<std::pair<double, double>> rest;
            cut = true;
            for (auto [u, v] : left) {
                if (ta > u) rest.push_back({u, std::min(v, ta)});
                if (tb < v) rest.push_back({std::max(u, tb), v});
            }
            left = std::move(rest);
        };
        cells(s, [&](int64_t x, int64_t y) {
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    auto it = grid.find(cellkey(x + dx, y + dy));
                    if (it == grid.end()) continue;
                    for (uint32_t id : it->second) against(id);
                }
        });
        if (!cut) {
            add(s);
            return;
        }
        for (auto [u, v] : left) {
            if (v - u < SPECK) continue;
            Seg p = s;
            p.a = {s.a.x + ux * u, s.a.y + uy * u};
            p.b = {s.a.x + ux * v, s.a.y + uy * v};
            p.len = v - u;
            p.shared = false;
            add(p);
        }
    }
};

int64_t snapkey(VecPt p) {
    return cellkey(int64_t(std::llround(p.x * SNAP)), int64_t(std::llround(p.y * SNAP)));
}

// The pieces as polylines: from each loose end (then round the loops left) on through the
// straightest piece not yet used at each corner; with bridging, on past short gaps too.
void chain(std::vector<std::vector<VecPt>> &to, const std::vector<const Seg *> &segs, bool bridging) {
    std::unordered_map<int64_t, std::vector<uint32_t>> at;   // corner -> piece * 2 + end
    for (uint32_t i = 0; i < segs.size(); i++) {
        at[snapkey(segs[i]->a)].push_back(2 * i);
        at[snapkey(segs[i]->b)].push_back(2 * i + 1);
    }
    std::vector<bool> used(segs.size(), false);
    auto end = [&](uint32_t e) { return e & 1 ? segs[e / 2]->b : segs[e / 2]->a; };
    // From the end e of an unused piece, the next piece's far end, or -1.
    auto next = [&](VecPt from, VecPt p) -> int64_t {
        double dx = p.x - from.x, dy = p.y - from.y, l = std::hypot(dx, dy);
        int64_t best = -1;
        double straight = -2;
        auto it = at.find(snapkey(p));
        if (it == at.end()) return -1;
        for (uint32_t e : it->second) {
            if (used[e / 2]) continue;
            VecPt q = end(e ^ 1);
            double ex = q.x - p.x, ey = q.y - p.y, m = std::hypot(ex, ey);
            double c = l > 0 && m > 0 ? (dx * ex + dy * ey) / (l * m) : 0;
            if (c > straight) straight = c, best = e ^ 1;
        }
        return best;
    };
    // Past a gap shorter than BRIDGE where nothing meets the end p (what a cover's slack
    // leaves of an edge at a fan of slivers): the near end of a piece that runs on straight.
    std::unordered_map<int64_t, std::vector<uint32_t>> coarse;
    auto coarsekey = [](VecPt q, int dx, int dy) {
        return cellkey(int64_t(std::floor(q.x / BRIDGE)) + dx, int64_t(std::floor(q.y / BRIDGE)) + dy);
    };
    for (uint32_t e = 0; e < 2 * segs.size(); e++) coarse[coarsekey(end(e), 0, 0)].push_back(e);
    auto bridge = [&](VecPt from, VecPt p) -> int64_t {
        double dx = p.x - from.x, dy = p.y - from.y, l = std::hypot(dx, dy);
        if (!(l > 0)) return -1;
        dx /= l, dy /= l;
        int64_t best = -1;
        double nearest = BRIDGE;
        for (int cy = -1; cy <= 1; cy++)
            for (int cx = -1; cx <= 1; cx++) {
                auto it = coarse.find(coarsekey(p, cx, cy));
                if (it == coarse.end()) continue;
                for (uint32_t e : it->second) {
                    if (used[e / 2]) continue;
                    VecPt q = end(e), r = end(e ^ 1);
                    double gx = q.x - p.x, gy = q.y - p.y, g = std::hypot(gx, gy);
                    double sx = r.x - q.x, sy = r.y - q.y, m = std::hypot(sx, sy);
                    if (!(g < nearest) || !(m > 0) || (dx * sx + dy * sy) / m < STRAIGHT) continue;
                    if (g > 1 / SNAP && (dx * gx + dy * gy) / g < STRAIGHT) continue;
                    nearest = g, best = e;
                }
            }
        return best;
    };
    // A line on from its last point through the pieces that meet it, or run on past a gap.
    auto extend = [&](std::vector<VecPt> &line) {
        for (;;) {
            int64_t e = next(line[line.size() - 2], line.back());
            if (e >= 0) {
                used[size_t(e) / 2] = true;
                line.push_back(end(uint32_t(e)));
                continue;
            }
            if (!bridging || (e = bridge(line[line.size() - 2], line.back())) < 0) return;
            used[size_t(e) / 2] = true;
            line.push_back(end(uint32_t(e)));
            line.push_back(end(uint32_t(e) ^ 1));
        }
    };
    auto walk = [&](uint32_t first) {
        used[first / 2] = true;
        std::vector<VecPt> line{end(first ^ 1), end(first)};
        extend(line);
        std::reverse(line.begin(), line.end());
        extend(line);
        // Round to where it began, past a gap as short: a closed outline.
        double gap = std::hypot(line.back().x - line.front().x, line.back().y - line.front().y);
        if (bridging && line.size() > 3 && gap > 0 && gap < BRIDGE) line.push_back(line.front());
        to.push_back(std::move(line));
    };
    for (auto &[key, ends] : at)
        if (ends.size() != 2)
            for (uint32_t e : ends)
                if (!used[e / 2]) walk(e ^ 1);
    for (uint32_t i = 0; i < segs.size(); i++)
        if (!used[i]) walk(2 * i + 1);
}

}  // namespace

void vecjoin(VecLines &lines) {
    Kept kept;
    for (int kind = 0; kind < 2; kind++) {
        const auto &from = kind == 0 ? lines.shown : lines.hidden;
        for (size_t i = 0; i < from.size(); i++) {
            const auto &l = from[i];
            uint8_t weight = kind == 0 && i < lines.kinds.size() ? lines.kinds[i] : VEC_EDGE;
            for (size_t k = 0; k + 1 < l.size(); k++) {
                double len = std::hypot(l[k + 1].x - l[k].x, l[k + 1].y - l[k].y);
                if (len > 0) kept.take({l[k], l[k + 1], len, kind, weight});
            }
        }
    }
    std::vector<const Seg *> outline, crease, hidden;
    for (const Seg &s : kept.segs) {
        bool light = s.weight == VEC_CREASE || (s.weight == VEC_EDGE && s.shared);
        (s.kind ? hidden : light ? crease : outline).push_back(&s);
    }
    VecLines out;
    chain(out.shown, outline, true);
    out.outlines = out.shown.size();
    chain(out.shown, crease, true);
    chain(out.hidden, hidden, false);
    lines = std::move(out);
}

}
