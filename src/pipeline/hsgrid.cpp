// hsgrid.cpp -- HIDDEN: the screen grid that finds overlapping pairs, the worklist that visits
// every overlapping pair once (also pairs with pieces made on the way; the pair tests of each
// round worked out on several threads), and the progress window of long stages.
#include "pipeline/hidden_int.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>

#include "pipeline/progress.h"
#include "drivers/display.h"
#include "base/flags.h"
#include "platform/threads.h"

namespace facet::hs {

// Cells of the screen grid along each axis at most.
constexpr double max_cells = 2048;
// Stages over fewer triangles than this finish too fast to need the progress window.
constexpr int32_t progress_from = 20000;

// ---- Grid ----------------------------------------------------------------------------

// Calls fn(cell index) for every cell of the triangle's screen box that the triangle itself
// may touch: a cell lying wholly beyond one of its edges is left out (long thin triangles
// across the screen then sit in few cells). Errs on the side of touching.
template <typename Fn>
static void forcells(const Grid &g, const Tri &t, Fn fn, int rowlo = 0, int rowhi = INT32_MAX)
{
    int cx0, cx1, cy0, cy1;
    gridspan(g, t, cx0, cx1, cy0, cy1);
    cy0 = std::max(cy0, rowlo);
    cy1 = std::min(cy1, rowhi - 1);
    double hw = g.cw / 2, hh = g.ch / 2, tol = 1e-6 * (g.cw + g.ch);
    // The edges' unit normals and t's extent along each (an edge with no direction: none).
    Screen sc;
    hsscreen(t, sc);
    double en[3][2], elo[3], ehi[3];
    for (int e = 0; e < 3; e++) {
        double len = std::sqrt(sc.len2[e]);
        en[e][0] = len > 0 ? sc.nx[e] / len : 0, en[e][1] = len > 0 ? sc.ny[e] / len : 0;
        elo[e] = len > 0 ? sc.lo[e] / len : -HUGE_VAL, ehi[e] = len > 0 ? sc.hi[e] / len : HUGE_VAL;
    }
    for (int y = cy0; y <= cy1; y++) {
        double my = g.y0 + (y + 0.5) * g.ch;
        for (int x = cx0; x <= cx1; x++) {
            double mx = g.x0 + (x + 0.5) * g.cw;
            bool off = false;
            for (int e = 0; e < 3 && !off; e++) {
                double nx = en[e][0], ny = en[e][1];
                double c = nx * mx + ny * my, r = std::fabs(nx) * hw + std::fabs(ny) * hh + tol;
                off = c + r < elo[e] || c - r > ehi[e];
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

// The entry of triangle i in cell c: its octagon inside the cell in 256ths of the cell's
// spans, rounded outward (an octagon that meets another's in the cell keeps meeting it).
static Entry entry(const Grid &g, const Tri &t, int32_t i, size_t c)
{
    double cx = g.x0 + double(c % size_t(g.nx)) * g.cw, cy = g.y0 + double(c / size_t(g.nx)) * g.ch;
    double fx = 256 * g.icw, fy = 256 * g.ich, fd = 256 / (g.cw + g.ch), d[4];
    hsdiagonals(t, d);
    auto lo = [](double f) { return uint8_t(unitclamp(std::floor(f), 255)); };
    auto hi = [](double f) { return uint8_t(!(f < 255) ? 255 : f > 0 ? std::ceil(f) : 0); };
    double u0 = cx + cy, w0 = cx - cy - g.ch;
    return {i,
            lo((t.xlo - cx) * fx), hi((t.xhi - cx) * fx), lo((t.ylo - cy) * fy), hi((t.yhi - cy) * fy),
            lo((d[0] - u0) * fd), hi((d[1] - u0) * fd), lo((d[2] - w0) * fd), hi((d[3] - w0) * fd)};
}

// The octagon of an entry as two words of four 16-bit lanes: its least extents (x, y, u, w) and
// its largest.
struct Lanes {
    uint64_t lo, hi;
};

static Lanes lanes(const Entry &e)
{
    constexpr uint64_t bytes = 0x00ff00ff00ff00ff;
    uint64_t w;
    std::memcpy(&w, &e.xlo, sizeof w);
    uint64_t even = w & bytes, odd = w >> 8 & bytes;   // xlo, ylo ... and xhi, yhi ... in memory order
    return std::endian::native == std::endian::little ? Lanes{even, odd} : Lanes{odd, even};
}

// The octagons of two entries of one cell do not meet there: along some axis one's largest
// extent is below the other's least (in each lane, 256 + hi - lo keeps bit 8 when hi >= lo).
static bool apartin(const Lanes &a, const Lanes &b)
{
    constexpr uint64_t bit8 = 0x0100010001000100;
    return (((b.hi | bit8) - a.lo) & ((a.hi | bit8) - b.lo) & bit8) != bit8;
}

// Calls fn(entry) for the entries of cell c, those the grid was made with first (in triangle
// order), until fn returns false.
template <typename Fn>
static void cellscan(const Grid &g, size_t c, Fn fn)
{
    for (uint32_t k = g.start[c]; k < g.start[c + 1]; k++)
        if (!fn(g.base[k]))
            return;
    if (!g.first.empty())
        for (int32_t k = g.first[c]; k >= 0; k = g.more[size_t(k)].next)
            if (!fn(g.more[size_t(k)].e))
                return;
}

// Work of the worklist's scan over this grid: every triangle reads every entry of its cells,
// so the sum over the cells of their counts squared, plus the entries themselves. Grids
// whose cell boxes (the sum over the triangles of the cells of their screen boxes, left in
// `boxes`) pass `limit` are not counted (infinite cost).
static double gridcost(const Grid &g, const Set &s, double limit, double &boxes)
{
    double entries = 0;
    int cx0, cx1, cy0, cy1;
    boxes = 0;
    for (const Tri &t : s.tris) {
        spill_poll();
        if (t.flat)
            continue;
        gridspan(g, t, cx0, cx1, cy0, cy1);
        boxes += double(cx1 - cx0 + 1) * (cy1 - cy0 + 1);
        if (boxes > limit || breakflag)   // a break: the stage's next poll ends it
            return HUGE_VAL;
    }
    Big<int32_t> count(size_t(g.nx) * g.ny, 0);
    count.assign(size_t(g.nx) * g.ny, 0);
    for (const Tri &t : s.tris) {
        spill_poll();
        if (!t.flat)
            forcells(g, t, [&](size_t c) { count[c]++, entries++; });
    }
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
        xlo = std::min(xlo, double(t.xlo));
        xhi = std::max(xhi, double(t.xhi));
        ylo = std::min(ylo, double(t.ylo));
        yhi = std::max(yhi, double(t.yhi));
        w += double(t.xhi) - t.xlo;
        h += double(t.yhi) - t.ylo;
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
    // smaller cells cost far less to scan. Try finer grids and keep the cheapest: the
    // candidates costed side by side, then taken in order, each measured against the cheapest
    // before it as one after another would.
    struct Candidate {
        double cw, ch, boxes = 0, cost = 0;
    };
    std::vector<Candidate> tries{{cw, ch}};
    for (int k = 0; k < 12; k++) {
        cw *= 0.7;
        ch *= 0.7;
        gridshape(g, xlo, xhi, ylo, yhi, cw, ch);
        if (size_t(g.nx) * size_t(g.ny) > 6 * n + 64)
            break;
        tries.push_back({cw, ch});
    }
    // On one thread each is given the cheapest before it as its limit (stopping early).
    const bool alone = platworkers(tries.size()) < 2;
    double best = HUGE_VAL;
    auto cost = [&](size_t k, int) {
        Grid shape;
        gridshape(shape, xlo, xhi, ylo, yhi, tries[k].cw, tries[k].ch);
        double limit = !k ? HUGE_VAL : alone ? std::min(best, 24.0 * double(n)) : 24.0 * double(n);
        tries[k].cost = gridcost(shape, s, limit, tries[k].boxes);
        if (alone)
            best = std::min(best, tries[k].cost);
    };
    // One at a time (the same costs) where their counts side by side would be more than the
    // budget leaves.
    size_t counts = 0;
    for (const Candidate &t : tries) {
        Grid shape;
        gridshape(shape, xlo, xhi, ylo, yhi, t.cw, t.ch);
        counts += size_t(shape.nx) * size_t(shape.ny) * sizeof(int32_t);
    }
    if (hsspare() < int64_t(counts))
        for (size_t k = 0; k < tries.size(); k++)
            cost(k, 0);
    else
        platparallel(tries.size(), cost);
    best = tries[0].cost;
    double bw = tries[0].cw, bh = tries[0].ch;
    for (size_t k = 1; k < tries.size(); k++) {
        double c = tries[k].boxes > std::min(best, 24.0 * double(n)) ? HUGE_VAL : tries[k].cost;
        if (c < best)
            best = c, bw = tries[k].cw, bh = tries[k].ch;
    }
    gridshape(g, xlo, xhi, ylo, yhi, bw, bh);
    // Every triangle in its cells, in triangle order: bands of rows side by side, each
    // triangle in the bands it reaches.
    size_t cells = size_t(g.nx) * g.ny;
    g.start.assign(cells + 1, 0);
    g.first.clear(), g.last.clear(), g.more.clear();
    const int workers = platworkers(s.tris.size() / 4096 + 1);
    const int bands = workers < 2 ? 1 : std::clamp(4 * workers, 1, g.ny);
    auto inband = [&](int b, auto fn) {
        const int rowlo = int(int64_t(g.ny) * b / bands), rowhi = int(int64_t(g.ny) * (b + 1) / bands);
        for (int32_t i = 0; i < int32_t(s.tris.size()); i++) {
            spill_poll();
            const Tri &t = s.tris[i];
            if (!t.flat && gridrow(g, t.yhi) >= rowlo && gridrow(g, t.ylo) < rowhi)
                forcells(g, t, [&](size_t c) { fn(i, c); }, rowlo, rowhi);
        }
    };
    platparallel(size_t(bands), [&](size_t b, int) { inband(int(b), [&](int32_t, size_t c) { g.start[c + 1]++; }); });
    for (size_t c = 0; c < cells; c++)
        g.start[c + 1] += g.start[c];
    g.base.resize(g.start[cells]);
    std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
    platparallel(size_t(bands), [&](size_t b, int) {
        inband(int(b), [&](int32_t i, size_t c) { g.base[fill[c]++] = entry(g, s.tris[i], i, c); });
    });
}

static int gridcell(double v, double o, double inv, int n)
{
    double f = (v - o) * inv;
    return !(f >= 0) ? 0 : f >= n ? n - 1 : int(f);
}

int gridcol(const Grid &g, double x) { return gridcell(x, g.x0, g.icw, g.nx); }
int gridrow(const Grid &g, double y) { return gridcell(y, g.y0, g.ich, g.ny); }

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
    if (g.first.empty())
        g.first.assign(g.start.size() - 1, -1), g.last.assign(g.start.size() - 1, -1);
    forcells(g, t, [&](size_t c) {
        int32_t k = int32_t(g.more.size());
        g.more.push_back({entry(g, t, i, c), -1});
        (g.last[c] < 0 ? g.first[c] : g.more[size_t(g.last[c])].next) = k;
        g.last[c] = k;
    });
}

// ---- Worklist ------------------------------------------------------------------------

namespace {

// A pair met on a visit worked out beforehand: the other triangle and what to do with the pair.
constexpr int8_t MET_BEHIND = 100, MET_FRONT = 101;   // apart, the visitor behind / in front
struct Met {
    int32_t y;
    int8_t what;      // MET_BEHIND, MET_FRONT, or the pair's verdict
};

// What the worklist does with triangles x and y, whose entries of one cell have boxes that meet
// there: -1 nothing, MET_BEHIND or MET_FRONT (apart), 0 act on the pair's verdict.
// ex: the screen edges of x; screens: those of every triangle, or none (then worked out).
int meet(const Set &s, int32_t x, const Screen &ex, int32_t y, const Blocks<Screen> &screens, bool apart)
{
    const Tri &a = s.tris[x], &b = s.tris[y];
    bool behind = a.zhi < b.zlo, front = b.zhi < a.zlo;
    if ((behind || front) && !apart)
        return -1;
    if (!(screens.empty() ? hsoverlapby(s, a, ex, b) : hsoverlapeach(s, a, ex, b, screens[size_t(y)])))
        return -1;
    return behind ? MET_BEHIND : front ? MET_FRONT : 0;
}

// The visits of a window of a round worked out beforehand: the pairs that items[j] meets are
// blocks[j / block][j % block == 0 ? 0 : end[j - 1] .. end[j]). A block is worked out by one
// thread: up to 64 visits, fewer in a small round so that it is shared out too. seen: each
// thread's marks of the triangles met (by the number of the visit), kept from window to window.
constexpr size_t ahead_block = 64;
struct Ahead {
    size_t block = ahead_block;
    std::vector<std::vector<Met>> blocks;
    std::vector<uint32_t> end;
    std::vector<Blocks<int32_t>> seen;
};
// Rounds of fewer visits than this are not worked out ahead.
constexpr size_t ahead_from = 16;
// A round is worked out this many visits at a time, so that what is worked out stays small.
constexpr size_t ahead_window = 1 << 14;

// The visits of the triangles `items` (the next visits of the round of the worklist, which
// numbers them from `visit` on) worked out beforehand, side by side: for each, the pairs it
// meets in the cells of grid g in the order the visit meets them, each with its verdict read
// from the triangles as they are. firstround: each meets only those before it, as the
// worklist's first round does. Reads the set and the grid only.
void visitsahead(const Set &s, const Grid &g, const Blocks<Screen> &screens, const std::vector<int32_t> &items,
                 int32_t visit, bool firstround, VerdictFn verdict, bool apart, Ahead &met)
{
    const size_t block = met.block = std::clamp<size_t>(items.size() / (4 * size_t(platthreads())), 1, ahead_block);
    const size_t blocks = (items.size() + block - 1) / block;
    met.blocks.assign(blocks, {});
    met.end.assign(items.size(), 0);
    std::vector<Blocks<int32_t>> &seen = met.seen;
    if (seen.size() < size_t(platworkers(blocks)))
        seen.resize(size_t(platworkers(blocks)));
    platparallel(blocks, [&](size_t b, int worker) {
        Blocks<int32_t> &stamp = seen[size_t(worker)];
        std::vector<Met> &out = met.blocks[b];
        stamp.resize(s.tris.size(), -1);
        for (size_t k = b * block; k < std::min(items.size(), (b + 1) * block); k++) {
            if (breakflag)
                return;   // a break: the round is not used, the stage's next poll ends it
            spill_poll();
            int32_t x = items[k], tag = visit + int32_t(k);
            if (!s.tris[x].flat) {
                Screen sx;
                if (screens.empty())
                    hsscreen(s.tris[x], sx);
                const Screen &edges = screens.empty() ? sx : screens[size_t(x)];
                forcells(g, s.tris[x], [&](size_t c) {
                    const Lanes ex = lanes(entry(g, s.tris[x], x, c));
                    cellscan(g, c, [&](const Entry &ey) {
                        if (firstround && ey.i >= x)
                            return false;   // the cells list triangles in order: the rest come after x
                        if (ey.i == x || apartin(ex, lanes(ey)) || stamp[ey.i] == tag)
                            return true;
                        stamp[ey.i] = tag;
                        int what = meet(s, x, edges, ey.i, screens, apart);
                        if (what < 0)
                            return true;
                        if (what == 0)
                            what = verdict(s, s.tris[x], s.tris[ey.i]);
                        out.push_back({ey.i, int8_t(what)});
                        return true;
                    });
                });
            }
            met.end[k] = uint32_t(out.size());
        }
    });
}

}  // namespace

bool hsworklist(PassRecord &pass, Set &s, Grid &g, VerdictFn verdict, PairFn pair, ApartFn apart, void *ctx, int16_t progfrom,
                int16_t progto)
{
    std::deque<int32_t> queue;
    // The first round meets each pair from one side only (a triangle meets those before it);
    // pieces enter the grid when they are made.
    // mark of each triangle: `waiting` until its visit, after it the stamp of the visit that met
    // it last (0 before any): a visit passes by those whose mark is its stamp or more.
    constexpr int32_t waiting = INT32_MAX;
    Big<char> queued(s.tris.size(), 1);
    Big<int32_t> mark(s.tris.size(), waiting);
    std::vector<int32_t> changed;
    // The screen edges of every triangle as it stands (made again when it changes), where the
    // memory budget leaves room for them; let go when it no longer does.
    Blocks<Screen> screens;
    if (hsspare() >= int64_t(s.tris.size() * sizeof(Screen))) {
        screens.resize(s.tris.size());
        for (size_t i = 0; i < s.tris.size(); i++)
            hsscreen(s.tris[i], screens[i]);
    }
    bool failed = false;
    for (int32_t i = 0; i < int32_t(s.tris.size()); i++)
        queue.push_back(i);
    size_t first = std::max<size_t>(s.tris.size(), 1), popped = 0;
    // Each round of the worklist (the triangles queued when it starts) is worked out beforehand
    // on several threads (see visitsahead). A triangle in the queue is in no pair until its
    // visit, and one met on a visit has not changed since the round started (a change queues
    // it for the next round), so the verdicts hold, and the visits below meet the pairs in the
    // order and with the verdicts of visiting them one after another; triangles changed on the
    // way are left out as they come.
    // A round is worked out a window of its visits at a time: the verdicts of the pairs a
    // later window meets are those at the start of the round all the same.
    Ahead met;
    bool ahead = false;        // the visits of this round are worked out
    bool firstahead = false;   // this round is the first
    size_t roundleft = 0, roundat = 0;   // visits left in the round, the next one's place in it
    auto nextround = [&] {
        roundleft = queue.size();
        roundat = 0;
        firstahead = popped == 0;
        ahead = platthreads() >= 2 && queue.size() >= ahead_from;
    };
    auto nextwindow = [&] {
        size_t m = std::min(ahead_window, roundleft + 1);
        std::vector<int32_t> items(queue.begin(), queue.begin() + std::ptrdiff_t(m));
        visitsahead(s, g, screens, items, int32_t(popped), firstahead, verdict, apart != nullptr, met);
    };
    auto requeue = [&](int32_t i) {
        if (size_t(i) >= mark.size()) {
            mark.resize(i + 1, waiting);
            queued.resize(i + 1, 0);
            if (!screens.empty())
                screens.resize(i + 1);
            gridadd(g, s, i);
        }
        if (!screens.empty())
            hsscreen(s.tris[i], screens[size_t(i)]);
        mark[i] = waiting;
        if (!queued[i]) {
            queued[i] = 1;
            queue.push_back(i);
        }
    };
    // Acts on the pair x, y: apart (what MET_BEHIND or MET_FRONT) or by its verdict; true
    // when x changed.
    auto act = [&](int32_t x, int32_t y, int what) {
        if (what == MET_BEHIND || what == MET_FRONT) {
            what == MET_BEHIND ? apart(ctx, x, y) : apart(ctx, y, x);
            return false;
        }
        changed.clear();
        if (pair(pass, s, ctx, x, y, what, changed) < 0) {
            failed = true;
            return true;
        }
        bool xchanged = false;
        for (int32_t c : changed) {
            requeue(c);
            xchanged |= c == x;
        }
        return xchanged;
    };
    while (!queue.empty()) {
        if (roundleft == 0)
            nextround();
        roundleft--;
        const size_t j = roundat++ % ahead_window;   // the visit's place in its window
        if (ahead && j == 0)
            nextwindow();
        int32_t x = queue.front();
        queue.pop_front();
        queued[x] = 0;
        if (ahead && j % met.block == 0 && j > 0)
            std::vector<Met>().swap(met.blocks[j / met.block - 1]);   // the block's visits are over
        mark[x] = 0;
        if (++popped % 1024 == 0) {
            hsprogshow(int16_t(progfrom + (progto - progfrom) * std::min(popped, first) / first));
            if (!screens.empty() && hsspare() < 0)
                screens.clear();
            if (!hsroom(pass))
                return false;
        }
        if (hsbreak(pass))
            return false;
        if (s.tris[x].flat)
            continue;
        if (ahead) {
            const std::vector<Met> &block = met.blocks[j / met.block];
            for (size_t k = j % met.block ? met.end[j - 1] : 0; k < met.end[j]; k++)
                if (mark[block[k].y] != waiting && act(x, block[k].y, block[k].what))
                    break;
        } else {
            bool xchanged = false;
            const int32_t stamp = int32_t(popped);
            const bool firstround = popped <= first;   // x meets the triangles before it
            const Tri tx = s.tris[x];   // the calls below may change it
            Screen sx;
            if (screens.empty())
                hsscreen(tx, sx);
            else
                sx = screens[size_t(x)];
            forcells(g, tx, [&](size_t c) {
                if (xchanged)
                    return;
                const Lanes ex = lanes(entry(g, tx, x, c));
                cellscan(g, c, [&](const Entry &ey) {
                    int32_t y = ey.i;
                    if (firstround && y >= x)
                        return false;
                    // Each pair once in this visit of x, though y may share several cells with it.
                    if (y == x || apartin(ex, lanes(ey)) || mark[y] >= stamp)
                        return true;
                    mark[y] = stamp;
                    int what = meet(s, x, sx, y, screens, apart != nullptr);
                    if (what >= 0)
                        xchanged = act(x, y, what == 0 ? verdict(s, s.tris[x], s.tris[y]) : what);
                    return !xchanged;
                });
            });
        }
        if (failed)
            return false;
    }
    return true;
}

// ---- Progress ------------------------------------------------------------------------

static bool progon;

void hsprogstart(const Set &s, const char *title)
{
    progon = s.tris.size() >= size_t(progress_from) && screen && dispstate.dispon && !batch;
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
