// finalstage.cpp -- HIDDEN: finalstage, the last stage of the full render. Makes the painter's
// order exact:
//   1. every pair of triangles whose screen interiors overlap is visited once (worklist over
//      the screen grid); a pair that passes through each other is cut (the smaller by the
//      other's plane, the pieces visited again), any other pair gives an edge "draw before";
//   2. cycles of that graph (strongly connected parts) are broken inside each part: in a small
//      part members are cut across the plane of one member; in a large one short cycles
//      through its largest members are found and each broken by one cut (a member by the
//      plane of a neighbour in the cycle); the order inside the part is found again, round
//      after round, on what is still cyclic, until that stops shrinking; then the cycles
//      that the least certain edges close are each broken by a cut, round after round while
//      they get fewer; what cuts leave is ordered by its most certain edges (the least
//      certain that close a cycle dropped);
//      the pieces keep the edges of the triangle they came from to the rest;
//   3. the handle table gets a topological order of the graph, ties kept in the depth order
//      the stage started from.
// Triangles that only touch (shared edges and corners, one plane) never get an edge or a cut.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <queue>
#include <vector>

#include "pipeline/project.h"
#include "base/notify.h"
#include "pipeline/hidden.h"
#include "pipeline/hidden_int.h"
#include "platform/threads.h"

namespace facet {

using namespace hs;

namespace {

// Rounds of cutting inside one cyclic part before it is drawn as it stands; after
// min_rounds they end sooner when stall_rounds in a row leave nearly as many members in a
// cycle (more than 15 in 16 of the fewest yet), or, cycle by cycle, nearly as many cycles
// (the first cuts of a large part often close more cycles than they break).
constexpr int max_rounds = 48, min_rounds = 8, stall_rounds = 2;
// Times the whole part is looked at again for cycles that cuts closed through members the
// rounds had left.
constexpr int max_checks = 8;
// Members of one cycle tried as the cutting plane when none of the first cuts.
constexpr size_t max_splitters = 8;
// A part of more than loops_from members is broken cycle by cycle, up to n / splitter_share
// cycles a round; the search for a cycle gives up after max_search triangles.
constexpr size_t loops_from = 64, splitter_share = 32, max_search = 256;
// Edges (triangles) a thread goes through at least when a pass over them (their edges) is
// shared out.
constexpr size_t edge_run = 1 << 15, member_run = 1 << 10;
// Searches for cycles one thread does at a time.
constexpr size_t roots_run = 8;
// A cyclic part with more triangles than this is drawn as it stands (each triangle cut while
// it is broken is compared again with all the others).
constexpr size_t max_part = 32768;

struct Edge {
    int32_t from, to;
};

struct Graph {
    Big<int32_t> off, adj;           // successors of i: adj[off[i] .. off[i+1])
};

// The edges the worklist finds, in the order found. A triangle cut (or made) after an edge
// was found makes it stale: the worklist visits its pairs again.
// Packed, as the change of `from` since the edge before and `to` less `from`, each in 7-bit
// groups (triangles near on the screen are near in the set: most edges take three bytes), in
// blocks of a fixed size, so that the list grows without a copy of it all. Read in order.
struct Edges {
    std::vector<SpillBytes> blocks;                    // each holds whole edges
    std::vector<uint32_t> used;                        // bytes of each block
    size_t size = 0;     // edges
    int32_t last = 0;    // `from` of the last edge
};
constexpr size_t edge_block = 1 << 16;
// An edge takes at most this many bytes (a number at most five groups).
constexpr size_t edge_most = 10;
// Blocks are made this much longer than they hold: a number is read as one word.
constexpr size_t edge_pad = 8;
// Edges pushed between two looks at the memory budget.
constexpr size_t room_every = 1 << 16;

// A difference as a number of 7-bit groups: 0, -1, 1, -2 ... as 0, 1, 2, 3 ...
static uint64_t edgezig(int64_t v) { return v < 0 ? (uint64_t(-(v + 1)) << 1) | 1 : uint64_t(v) << 1; }

// The eight bytes at p as a number, the first the lowest.
static uint64_t edgeword(const uint8_t *p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return std::endian::native == std::endian::little ? w : __builtin_bswap64(w);
}

// Writes z at p, a group of 7 bits a byte from the lowest, each byte but the last with its top
// bit set; returns the end.
static uint8_t *edgenum(uint8_t *p, uint64_t z)
{
    for (; z >= 0x80; z >>= 7)
        *p++ = uint8_t(z | 0x80);
    *p++ = uint8_t(z);
    return p;
}

static void edgepush(Edges &l, Edge e)
{
    if (l.blocks.empty() || l.used.back() + edge_most > edge_block) {
        l.blocks.push_back(spillbytes(edge_block + edge_pad));
        l.used.push_back(0);
    }
    uint32_t &used = l.used.back();
    uint8_t *start = l.blocks.back().get() + used;
    uint64_t a = edgezig(int64_t(e.from) - l.last), b = edgezig(int64_t(e.to) - e.from);
    if (a < 0x80 && b < 0x80) {
        start[0] = uint8_t(a), start[1] = uint8_t(b);
        used += 2;
    } else {
        used += uint32_t(edgenum(edgenum(start, a), b) - start);
    }
    l.last = e.from;
    l.size++;
}

// A place in a list's edges, read in order (also while more are pushed after them).
struct EdgeReader {
    const Edges *l;
    size_t block = 0, at = 0;
    int32_t last = 0;    // `from` of the edge read last
};

// Reads a number as edgenum writes it (its end is the first byte without the top bit, the
// fifth at the latest); p moves past it.
static inline int64_t edgenumat(const uint8_t *&p)
{
    uint64_t w = edgeword(p);
    const int groups = std::countr_zero((~w & 0x8080808080) | 0x8000000000) / 8 + 1;
    w &= 0x7f7f7f7f7f & ((uint64_t(1) << (8 * groups)) - 1);
    uint64_t z = (w & 0x7f) | (w >> 1 & 0x3f80) | (w >> 2 & 0x1fc000) | (w >> 3 & 0xfe00000) | (w >> 4 & 0x7f0000000);
    p += groups;
    return z & 1 ? -int64_t(z >> 1) - 1 : int64_t(z >> 1);
}

static Edge edgenext(EdgeReader &r)
{
    spill_poll();
    if (r.at == r.l->used[r.block])
        r.block++, r.at = 0;
    const uint8_t *start = r.l->blocks[r.block].get() + r.at, *p = start;
    int32_t from = int32_t(r.last + edgenumat(p));
    int32_t to = int32_t(from + edgenumat(p));
    r.at += size_t(p - start);
    r.last = from;
    return {from, to};
}

// Calls fn(e, k) for every edge e of the list in order (k its place); after each block,
// done(b) with the number of blocks read.
template <typename Fn, typename Done>
static void edgeeach(const Edges &l, Fn fn, Done done)
{
    size_t k = 0;
    int32_t last = 0;
    for (size_t b = 0; b < l.blocks.size(); b++) {
        const uint8_t *p = l.blocks[b].get(), *end = p + l.used[b];
        while (p < end) {
            spill_poll();
            int32_t from = int32_t(last + edgenumat(p));
            last = from;
            fn(Edge{from, int32_t(from + edgenumat(p))}, k++);
        }
        done(b + 1);
    }
}

template <typename Fn>
static void eachedge(const Edges &l, Fn fn)
{
    edgeeach(l, fn, [](size_t) {});
}

// Keeps the edges e for which keep(e, k) holds (k the place of e), in their order; the blocks
// read are let go as it goes.
template <typename Keep>
static void edgekeep(Edges &l, Keep keep)
{
    Edges out;
    edgeeach(
        l,
        [&](const Edge &e, size_t k) {
            if (keep(e, k))
                edgepush(out, e);
        },
        [&l](size_t b) { l.blocks[b - 1].reset(); });
    l = std::move(out);
}

struct Work {
    Edges found;
    Big<size_t> since;               // of each triangle: the number of edges found when it changed
};

}  // namespace

// The graph of n nodes and the edges e for which keep(e, k) holds (k the place of e), the
// successors of each node counted into g.off[i + 1] already.
template <typename Keep>
static void graphcounted(Graph &g, int32_t n, const Edges &edges, Keep keep)
{
    for (int32_t i = 0; i < n; i++)
        g.off[i + 1] += g.off[i];
    g.adj.assign(size_t(g.off[n]), 0);
    Big<int32_t> fill(g.off.begin(), g.off.end() - 1);
    eachedge(edges, [&](const Edge &e, size_t k) {
        if (keep(e, k))
            g.adj[fill[e.from]++] = e.to;
    });
}

// Of two triangles that pass through each other, the one to cut by the other's plane: the
// smaller, unless only the larger reaches across the other's plane.
static int32_t meetvictim(const Set &s, int32_t x, int32_t y)
{
    int32_t victim = s.tris[x].area < s.tris[y].area ? x : y, other = victim == x ? y : x;
    return hsside(s, s.tris[other], s.tris[victim]) == 2 ? victim : other;
}

// Cuts one of two triangles that pass through each other by the other's plane.
// 1 cut, 0 not cut, -1 failure; the victim is appended to changed.
static int cutmeeting(PassRecord &pass, Set &s, int32_t x, int32_t y, std::vector<int32_t> &changed)
{
    int32_t victim = meetvictim(s, x, y);
    const Tri plane = s.tris[victim == x ? y : x];
    int r = hscut(pass, s, victim, plane, changed);
    if (r > 0)
        changed.push_back(victim);
    return r;
}

// One of two triangles that pass through each other reaches across the other's plane: a cut
// can part them.
static bool cuttable(const Set &s, const Tri &a, const Tri &b)
{
    return hsside(s, a, b) == 2 || hsside(s, b, a) == 2;
}

// The order of a pair: -1 a first, 1 b first, 0 either, 2 a cut parts them.
static int pairorder(const Set &s, const Tri &a, const Tri &b)
{
    int r = hsorder(s, a, b);
    if (r == 2 && !cuttable(s, a, b))
        r = hsnearer(s, a, b);
    return r;
}

// The verdict on a pair that the worklist hands visitpair: its order, plus plane_tested when
// the pair counts as plane-tested (read with the order, where the triangles are at hand).
constexpr int plane_tested = 8;
static int pairverdict(const Set &s, const Tri &a, const Tri &b)
{
    return pairorder(s, a, b) + (hstested(a, b) ? plane_tested : 0);
}

static int visitpair(PassRecord &pass, Set &s, void *ctx, int32_t x, int32_t y, int r, std::vector<int32_t> &changed)
{
    Work &w = *static_cast<Work *>(ctx);
    if (r > 2) {
        s.tested++;
        r -= plane_tested;
    }
    if (r == 2) {
        size_t from = changed.size();
        int c = s.full ? 0 : cutmeeting(pass, s, x, y, changed);
        if (c < 0)
            return -1;
        w.since.resize(s.tris.size(), 0);
        for (size_t k = from; k < changed.size(); k++)
            w.since[changed[k]] = w.found.size;
        return c;
    }
    if (r == -1)
        edgepush(w.found, {x, y});
    else if (r == 1)
        edgepush(w.found, {y, x});
    return 0;
}

static void apartpair(void *ctx, int32_t behind, int32_t front)
{
    edgepush(static_cast<Work *>(ctx)->found, {behind, front});
}

// Strongly connected parts with more than one member (iterative Tarjan). One thread: the
// order of the parts and of their members, which the cuts follow, is that of one depth-first
// search.
static std::vector<std::vector<int32_t>> cycles(const Graph &gr, int32_t n)
{
    // A node's index is the largest there is once its part is found, so that an edge to it
    // lowers no one's low link (no on-stack mark needed).
    constexpr int32_t found = INT32_MAX;
    Big<int32_t> index(n, -1), low(n, 0), stack;
    Big<std::pair<int32_t, int32_t>> calls;   // node, next edge
    std::vector<std::vector<int32_t>> out;
    int32_t counter = 0;
    for (int32_t root = 0; root < n; root++) {
        spill_poll();
        if (index[root] >= 0)
            continue;
        calls.push_back({root, gr.off[root]});
        index[root] = low[root] = counter++;
        stack.push_back(root);
        while (!calls.empty()) {
            int32_t u = calls.back().first, e = calls.back().second;
            if (e < gr.off[u + 1]) {
                calls.back().second++;
                int32_t w = gr.adj[e];
                if (index[w] < 0) {
                    index[w] = low[w] = counter++;
                    stack.push_back(w);
                    calls.push_back({w, gr.off[w]});
                } else {
                    low[u] = std::min(low[u], index[w]);
                }
                continue;
            }
            if (low[u] == index[u]) {
                std::vector<int32_t> part;
                int32_t w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    index[w] = found;
                    part.push_back(w);
                } while (w != u);
                if (part.size() > 1)
                    out.push_back(std::move(part));
            }
            calls.pop_back();
            if (!calls.empty())
                low[calls.back().first] = std::min(low[calls.back().first], low[u]);
        }
    }
    return out;
}

// What one round of breaking a part cut: the pieces made, the triangle each came from, and
// the triangles cut (each now the first of its pieces).
struct Round {
    std::vector<int32_t> made, parent, cut;
};

// Cuts triangle vi by the plane of p; the pieces are noted in rd and come from where vi came
// from (origin). As hscut.
static int cutfrom(PassRecord &pass, Set &s, int32_t vi, const Tri &p, Round &rd, std::vector<int32_t> &origin)
{
    size_t from = rd.made.size();
    int r = hscut(pass, s, vi, p, rd.made);
    origin.resize(s.tris.size());
    for (size_t k = from; k < rd.made.size(); k++) {
        origin[rd.made[k]] = origin[vi];
        rd.parent.push_back(vi);
    }
    if (r > 0)
        rd.cut.push_back(vi);
    return r;
}

// Cuts members of a cycle across the planes of some of its members, the largest first: one
// splitter for a small cycle, more for a large part (one plane a round would take as many
// rounds as the part has layers). A member is cut or used as a splitter once a round.
// 1 cut, 0 nothing, -1 failure.
static int cutcycle(PassRecord &pass, Set &s, std::vector<int32_t> part, Round &rd, std::vector<int32_t> &origin,
                    Big<char> &cutnow)
{
    std::sort(part.begin(), part.end(), [&s](int32_t a, int32_t b) { return s.tris[a].area > s.tris[b].area; });
    size_t budget = std::max<size_t>(1, part.size() / splitter_share), used = 0;
    size_t from = rd.cut.size();
    for (size_t k = 0; k < part.size() && k < max_splitters + 4 * budget && used < budget && !s.full; k++) {
        if (cutnow[part[k]])
            continue;
        if (hsbreak(pass))
            return -1;
        const Tri plane = s.tris[part[k]];
        int any = 0;
        for (int32_t y : part) {
            if (y == part[k] || cutnow[y] || !hsoverlap(s, plane, s.tris[y]) || hsside(s, plane, s.tris[y]) != 2)
                continue;
            int r = cutfrom(pass, s, y, plane, rd, origin);
            if (r < 0)
                return -1;
            cutnow[y] = r > 0;
            any |= r;
        }
        if (any) {
            used++;
            cutnow[part[k]] = 1;
        }
    }
    bool any = rd.cut.size() > from;
    for (int32_t m : part)
        cutnow[m] = 0;
    return any ? 1 : 0;
}

// A shortest cycle through root among the nodes marked `in`: a breadth-first search from
// root that ends at the first node with an edge back to root (one of preds, marked in
// `pred`), or gives up after max_search nodes; empty when none was found. prev is -2 and
// pred 0 everywhere, and are left so.
static std::vector<int32_t> loopthrough(const Graph &g, const std::vector<int32_t> &preds, int32_t root,
                                        const std::vector<char> &in, std::vector<int32_t> &prev, std::vector<char> &pred)
{
    std::vector<int32_t> seen{root}, loop;
    for (int32_t u : preds)
        pred[u] = 1;
    prev[root] = -1;
    int32_t last = pred[root] ? root : -1;
    for (size_t q = 0; q < seen.size() && last < 0 && seen.size() < max_search; q++) {
        int32_t u = seen[q];
        for (int32_t e = g.off[u]; e < g.off[u + 1]; e++) {
            int32_t w = g.adj[e];
            if (!in[w] || prev[w] != -2)
                continue;
            prev[w] = u;
            seen.push_back(w);
            if (pred[w]) {
                last = w;
                break;
            }
        }
    }
    for (int32_t u = last; u >= 0; u = prev[u])
        loop.push_back(u);
    std::reverse(loop.begin(), loop.end());
    for (int32_t u : seen)
        prev[u] = -2;
    for (int32_t u : preds)
        pred[u] = 0;
    return loop;
}

// The marks of one search for a cycle (see loopthrough).
struct Search {
    std::vector<int32_t> prev, preds;
    std::vector<char> pred;
};

// Breaks one cycle (members in order, each drawn before the next): the smallest member
// that passes through the plane of a larger neighbour is cut by it; when no neighbours do,
// members are cut across the plane of one member. 1 cut, 0 nothing, -1 failure.
static int cutloop(PassRecord &pass, Set &s, const std::vector<int32_t> &loop, Round &rd, std::vector<int32_t> &origin,
                   Big<char> &cutnow)
{
    int32_t victim = -1, by = -1;
    for (size_t i = 0; i < loop.size(); i++) {
        int32_t u = loop[i], v = loop[(i + 1) % loop.size()];
        if (s.tris[u].area > s.tris[v].area)
            std::swap(u, v);
        if ((victim < 0 || s.tris[u].area < s.tris[victim].area) && hsside(s, s.tris[v], s.tris[u]) == 2)
            victim = u, by = v;
    }
    if (victim < 0)
        return cutcycle(pass, s, loop, rd, origin, cutnow);
    const Tri plane = s.tris[by];
    int r = cutfrom(pass, s, victim, plane, rd, origin);
    if (r > 0)
        cutnow[victim] = 1;
    return r;
}

// The relations among the members of a part: edges "draw before" and pairs that pass through
// each other, by triangle. Each triangle keeps its edges, out and in, each with its place in
// the order found: a round reads and changes only the edges of the members it works on, not
// all of the part's.
struct Related {
    int32_t at, other;   // the edge's place in the order found, its other end
};
struct Relations {
    Big<std::vector<Related>> out, in;             // by triangle, places ascending
    int32_t found = 0;                             // edges found (places given)
    std::vector<std::pair<int32_t, int32_t>> meeting;
    // Kept from part to part, so that a part costs what its own triangles do: the triangles
    // whose lists the part filled, and each triangle's place among them while relinit runs
    // (-1 after it).
    std::vector<int32_t> used;
    Big<int32_t> local;
};

static void relgrow(Relations &rel, size_t most)
{
    if (rel.out.size() < most) {
        rel.out.resize(most);
        rel.in.resize(most);
        rel.local.resize(most, -1);
    }
}

static void reladd(Relations &rel, Edge e)
{
    relgrow(rel, size_t(std::max(e.from, e.to)) + 1);
    // A triangle with edges is in `used` already.
    for (int32_t v : {e.from, e.to})
        if (rel.out[size_t(v)].empty() && rel.in[size_t(v)].empty())
            rel.used.push_back(v);
    rel.out[size_t(e.from)].push_back({rel.found, e.to});
    rel.in[size_t(e.to)].push_back({rel.found, e.from});
    rel.found++;
}

// The relations of edges in the order found, in a Relations that holds none. Filled in runs
// of edges side by side: each run counts its edges by triangle, then writes them at its place
// in each triangle's lists.
static void relinit(Relations &rel, std::vector<Edge> edges)
{
    int32_t most = -1;
    for (const Edge &e : edges)
        most = std::max({most, e.from, e.to});
    relgrow(rel, size_t(most) + 1);
    std::vector<int32_t> &nodes = rel.used;
    auto place = [&](int32_t v) {
        if (rel.local[size_t(v)] < 0) {
            rel.local[size_t(v)] = int32_t(nodes.size());
            nodes.push_back(v);
        }
    };
    for (const Edge &e : edges)
        place(e.from), place(e.to);
    const size_t n = nodes.size();
    auto at = [&rel](int32_t v) { return size_t(rel.local[size_t(v)]); };
    const size_t runs = size_t(platworkers(edges.size() / edge_run + 1)), per = (edges.size() + runs - 1) / runs;
    auto eachinrun = [&](size_t r, auto fn) {
        for (size_t k = r * per; k < std::min(edges.size(), (r + 1) * per); k++)
            fn(k, edges[k]);
    };
    std::vector<std::vector<int32_t>> outs(runs), ins(runs);   // by place among the nodes
    platparallel(runs, [&](size_t r, int) {
        outs[r].assign(n, 0);
        ins[r].assign(n, 0);
        eachinrun(r, [&](size_t, const Edge &e) { outs[r][at(e.from)]++, ins[r][at(e.to)]++; });
    });
    for (size_t i = 0; i < n; i++) {
        int32_t o = 0, w = 0;
        for (size_t r = 0; r < runs; r++) {
            std::swap(o, outs[r][i]), o += outs[r][i];
            std::swap(w, ins[r][i]), w += ins[r][i];
        }
        rel.out[size_t(nodes[i])].resize(size_t(o));
        ins[0][i] = w;
    }
    // The in lists side by side after the out lists: they go first when the part ends, and
    // their pages then go back together.
    for (size_t i = 0; i < n; i++)
        rel.in[size_t(nodes[i])].resize(size_t(std::exchange(ins[0][i], 0)));
    platparallel(runs, [&](size_t r, int) {
        eachinrun(r, [&](size_t k, const Edge &e) {
            rel.out[size_t(e.from)][size_t(outs[r][at(e.from)]++)] = {int32_t(k), e.to};
            rel.in[size_t(e.to)][size_t(ins[r][at(e.to)]++)] = {int32_t(k), e.from};
        });
    });
    for (int32_t v : nodes)
        rel.local[size_t(v)] = -1;
    rel.found = int32_t(edges.size());
}

// Keeps in the lists of the triangles touched only the edges for which deadout(i, related) or
// deadin(i, related) is false.
template <typename DeadOut, typename DeadIn>
static void relprune(Relations &rel, std::vector<int32_t> &touched, DeadOut deadout, DeadIn deadin)
{
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    constexpr size_t block = 64;
    platparallel((touched.size() + block - 1) / block, [&](size_t b, int) {
        for (size_t k = b * block; k < std::min(touched.size(), (b + 1) * block); k++) {
            const int32_t i = touched[k];
            std::erase_if(rel.out[size_t(i)], [&](const Related &r) { return deadout(i, r); });
            std::erase_if(rel.in[size_t(i)], [&](const Related &r) { return deadin(i, r); });
        }
    });
}

// Drops every edge with an end among nodes, which are marked in `gone`.
static void relforget(Relations &rel, const std::vector<int32_t> &nodes, const Big<char> &gone)
{
    std::vector<int32_t> touched;
    for (int32_t m : nodes) {
        if (size_t(m) >= rel.out.size())
            continue;
        for (const Related &r : rel.out[size_t(m)])
            touched.push_back(r.other);
        for (const Related &r : rel.in[size_t(m)])
            touched.push_back(r.other);
        rel.out[size_t(m)].clear();
        rel.in[size_t(m)].clear();
    }
    auto dead = [&gone](int32_t, const Related &r) { return gone[size_t(r.other)] != 0; };
    relprune(rel, touched, dead, dead);
}

// Drops the edges (from, to) of drop (sorted).
static void reldrop(Relations &rel, const std::vector<std::pair<int32_t, int32_t>> &drop)
{
    std::vector<int32_t> touched;
    for (auto [from, to] : drop)
        touched.push_back(from), touched.push_back(to);
    auto in = [&drop](int32_t from, int32_t to) {
        return std::binary_search(drop.begin(), drop.end(), std::pair<int32_t, int32_t>{from, to});
    };
    relprune(
        rel, touched, [&](int32_t i, const Related &r) { return in(i, r.other); },
        [&](int32_t i, const Related &r) { return in(r.other, i); });
}

// Hands emit the edges, by triangle they leave (the order the graph of the whole stage keeps
// them in does not matter to the painter's order), each triangle's lists let go once read.
template <typename Emit>
static void relend(Relations &rel, Emit emit)
{
    std::sort(rel.used.begin(), rel.used.end());
    rel.used.erase(std::unique(rel.used.begin(), rel.used.end()), rel.used.end());
    for (int32_t j : rel.used)
        std::vector<Related>().swap(rel.in[size_t(j)]);
    spill_trimheap();
    for (int32_t j : rel.used) {
        for (const Related &x : rel.out[size_t(j)])
            emit(Edge{j, x.other});
        std::vector<Related>().swap(rel.out[size_t(j)]);
    }
    rel.used.clear();
    rel.meeting.clear();
    rel.found = 0;
}

// The relations of the pairs (x, y) in order: their orders worked out side by side, then noted
// one after another.
static void relate(Set &s, Relations &rel, const std::vector<Edge> &pairs)
{
    constexpr int8_t apart = 3;   // the screen interiors do not overlap (else a verdict)
    std::vector<int8_t> order(pairs.size());
    constexpr size_t block = 256;
    platparallel((pairs.size() + block - 1) / block, [&](size_t b, int) {
        for (size_t k = b * block; k < std::min(pairs.size(), (b + 1) * block); k++) {
            const Tri &a = s.tris[pairs[k].from], &o = s.tris[pairs[k].to];
            order[k] = int8_t(hsoverlap(s, a, o) ? pairverdict(s, a, o) : apart);
        }
    });
    std::vector<Edge> adds;
    for (size_t k = 0; k < pairs.size(); k++) {
        int32_t x = pairs[k].from, y = pairs[k].to;
        int r = order[k];
        if (r == apart)
            continue;
        if (r > apart) {
            s.tested++;
            r -= plane_tested;
        }
        if (r == -1)
            adds.push_back({x, y});
        else if (r == 1)
            adds.push_back({y, x});
        else if (r == 2)
            rel.meeting.push_back({x, y});
    }
    // Each list grows once, by what it gets here (not to twice its length).
    std::vector<int32_t> froms, tos;
    for (const Edge &e : adds)
        froms.push_back(e.from), tos.push_back(e.to);
    for (auto [ends, lists] : {std::pair{&froms, &rel.out}, std::pair{&tos, &rel.in}}) {
        std::sort(ends->begin(), ends->end());
        relgrow(rel, ends->empty() ? 0 : size_t(ends->back()) + 1);
        for (size_t a = 0, b; a < ends->size(); a = b) {
            for (b = a; b < ends->size() && (*ends)[b] == (*ends)[a];)
                b++;
            std::vector<Related> &l = (*lists)[size_t((*ends)[a])];
            l.reserve(l.size() + (b - a));
        }
    }
    for (const Edge &e : adds)
        reladd(rel, e);
}

// Marks by triangle that the rounds share, so that a small part costs no work on the size of
// the whole scene; every use leaves them as it found them (0, -1).
struct Marks {
    Big<char> cutnow, dirty;
    Big<int32_t> local, slot, seen;
    Big<int32_t> place;   // place in the last order dropweakest found (in its part); -1 none
};

static void growmarks(Marks &mk, size_t n)
{
    if (mk.cutnow.size() < n) {
        mk.cutnow.resize(n, 0);
        mk.dirty.resize(n, 0);
        mk.local.resize(n, -1);
        mk.slot.resize(n, -1);
        mk.seen.resize(n, -1);
        mk.place.resize(n, -1);
    }
}

// The relations again for what a round cut and made; those of the others stand. A piece
// overlaps only what the triangle it came from overlapped, so each is related with its
// siblings and with the pieces of that triangle's related members. false on a user break.
static bool relatechanged(PassRecord &pass, Set &s, const Round &rd, Relations &rel, Marks &mk)
{
    Big<int32_t> &slot = mk.slot, &seen = mk.seen, cut;
    Big<char> &dirty = mk.dirty;
    for (int32_t c : rd.cut)
        if (slot[c] < 0) {
            slot[c] = int32_t(cut.size());
            cut.push_back(c);
        }
    std::vector<std::vector<int32_t>> family(cut.size()), near(cut.size());
    for (size_t k = 0; k < cut.size(); k++)
        family[k].push_back(cut[k]);
    for (size_t k = 0; k < rd.made.size(); k++)
        family[size_t(slot[rd.parent[k]])].push_back(rd.made[k]);
    // The triangles related with each one cut: the other ends of its edges in the order found,
    // then those it meets.
    for (size_t k = 0; k < cut.size(); k++) {
        if (size_t(cut[k]) >= rel.out.size())
            continue;
        const std::vector<Related> &o = rel.out[size_t(cut[k])], &i = rel.in[size_t(cut[k])];
        for (size_t a = 0, b = 0; a < o.size() || b < i.size();)
            near[k].push_back(b == i.size() || (a < o.size() && o[a].at < i[b].at) ? o[a++].other : i[b++].other);
    }
    for (const auto &m : rel.meeting) {
        if (slot[m.first] >= 0)
            near[size_t(slot[m.first])].push_back(m.second);
        if (slot[m.second] >= 0)
            near[size_t(slot[m.second])].push_back(m.first);
    }
    std::vector<int32_t> changed;
    for (const std::vector<int32_t> &f : family)
        for (int32_t m : f) {
            dirty[m] = 1;
            changed.push_back(m);
        }
    relforget(rel, changed, dirty);
    std::erase_if(rel.meeting, [&](const std::pair<int32_t, int32_t> &m) { return dirty[m.first] || dirty[m.second]; });
    bool ok = true;
    std::vector<Edge> pairs;   // to relate, in order
    for (size_t k = 0; k < cut.size() && ok; k++) {
        ok = !hsbreak(pass);
        for (int32_t d : family[k]) {
            auto with = [&](int32_t c) {
                if (c == d || seen[c] == d || (dirty[c] && c < d))
                    return;
                seen[c] = d;
                const Tri &t = s.tris[d], &o = s.tris[c];
                if (o.xlo < t.xhi && t.xlo < o.xhi)
                    pairs.push_back({d, c});
            };
            for (int32_t c : family[k])
                with(c);
            for (int32_t n : near[k]) {
                if (slot[n] < 0) {
                    with(n);
                    continue;
                }
                for (int32_t c : family[size_t(slot[n])])
                    with(c);
            }
        }
    }
    if (ok)
        relate(s, rel, pairs);
    for (size_t k = 0; k < cut.size(); k++) {
        for (int32_t d : family[k]) {
            dirty[d] = 0;
            seen[d] = -1;
        }
        slot[cut[k]] = -1;
    }
    for (const std::vector<int32_t> &nb : near)
        for (int32_t n : nb)
            seen[n] = -1;
    return ok;
}

// The graph of the edges among members (both ends members), on the members numbered 0..k-1
// (their place in members): each member's successors in the order found.
static void graphamong(Graph &g, const std::vector<int32_t> &members, const Relations &rel, Marks &mk)
{
    int32_t k = int32_t(members.size());
    Big<int32_t> &local = mk.local;
    for (int32_t i = 0; i < k; i++)
        local[members[i]] = i;
    // In runs of members side by side: each counts its members' successors, then writes them
    // at its place.
    auto outof = [&rel](int32_t m) -> const std::vector<Related> * {
        return size_t(m) < rel.out.size() ? &rel.out[size_t(m)] : nullptr;
    };
    const size_t runs = size_t(platworkers(size_t(k) / member_run + 1)), per = (size_t(k) + runs - 1) / runs;
    auto eachinrun = [&](size_t r, auto fn) {
        for (size_t i = r * per; i < std::min(size_t(k), (r + 1) * per); i++)
            if (const std::vector<Related> *o = outof(members[i]))
                for (const Related &r : *o) {
                    int32_t b = local[r.other];
                    if (b >= 0)
                        fn(i, b);
                }
    };
    g.off.assign(k + 1, 0);
    platparallel(runs, [&](size_t r, int) { eachinrun(r, [&](size_t i, int32_t) { g.off[i + 1]++; }); });
    for (int32_t i = 0; i < k; i++)
        g.off[i + 1] += g.off[i];
    g.adj.assign(size_t(g.off[k]), 0);
    platparallel(runs, [&](size_t r, int) {
        int32_t at = r * per < size_t(k) ? g.off[r * per] : 0;
        eachinrun(r, [&](size_t, int32_t b) { g.adj[size_t(at++)] = b; });
    });
    for (int32_t i = 0; i < k; i++)
        local[members[i]] = -1;
}

// The members of the cycles (parts numbered on members), as triangles.
static std::vector<int32_t> cyclicof(const std::vector<std::vector<int32_t>> &parts,
                                     const std::vector<int32_t> &members)
{
    std::vector<int32_t> out;
    for (const std::vector<int32_t> &part : parts)
        for (int32_t m : part)
            out.push_back(members[m]);
    return out;
}

// The edges of a graph of n nodes taken one by one as far as they close no cycle with those
// taken before (an order of the nodes kept up to date as each edge comes: only the nodes
// between the ends of an edge against it are looked at and moved). Nodes start in the order
// acyclicinit is given.
struct Acyclic {
    std::vector<int32_t> at, node;                 // place of a node in the order, node at a place
    std::vector<std::vector<int32_t>> out, in;     // edges taken
    std::vector<char> mark;
    std::vector<int32_t> fwd, back, places, prev;
};

// The nodes start in the order `start` (any order: no edge is taken yet).
static void acyclicinit(Acyclic &o, const std::vector<int32_t> &start)
{
    const int32_t n = int32_t(start.size());
    o.at.resize(size_t(n)), o.node.resize(size_t(n)), o.out.assign(size_t(n), {}), o.in.assign(size_t(n), {});
    o.mark.assign(size_t(n), 0);
    o.prev.assign(size_t(n), -2);
    for (int32_t i = 0; i < n; i++)
        o.node[size_t(i)] = start[size_t(i)], o.at[size_t(start[size_t(i)])] = i;
}

// The n nodes in an order against which few of the edges run, so that taking them moves
// little: the reverse of the order in which a depth-first search (roots in number order,
// successors in the order of the edges) leaves them, topological as far as they are acyclic.
static std::vector<int32_t> fewagainst(int32_t n, const std::vector<Edge> &edges)
{
    Graph g;
    g.off.assign(size_t(n) + 1, 0);
    for (const Edge &e : edges)
        g.off[size_t(e.from) + 1]++;
    for (int32_t i = 0; i < n; i++)
        g.off[size_t(i) + 1] += g.off[size_t(i)];
    g.adj.resize(edges.size());
    std::vector<int32_t> fill(g.off.begin(), g.off.end() - 1);
    for (const Edge &e : edges)
        g.adj[size_t(fill[size_t(e.from)]++)] = e.to;
    std::vector<int32_t> order(static_cast<size_t>(n));
    std::vector<char> seen(static_cast<size_t>(n), 0);
    std::vector<std::pair<int32_t, int32_t>> calls;   // node, next edge
    int32_t place = n;
    for (int32_t root = 0; root < n; root++) {
        if (seen[size_t(root)])
            continue;
        seen[size_t(root)] = 1;
        calls.push_back({root, g.off[size_t(root)]});
        while (!calls.empty()) {
            auto &[u, e] = calls.back();
            if (e < g.off[size_t(u) + 1]) {
                int32_t w = g.adj[size_t(e++)];
                if (!seen[size_t(w)]) {
                    seen[size_t(w)] = 1;
                    calls.push_back({w, g.off[size_t(w)]});
                }
                continue;
            }
            order[size_t(--place)] = u;
            calls.pop_back();
        }
    }
    return order;
}

// Takes edge e unless it closes a cycle with those taken (then false).
static bool acyclictake(Acyclic &o, const Edge &e)
{
    int32_t x = e.from, y = e.to, lo = o.at[y], hi = o.at[x];
    if (x == y)
        return true;
    if (lo > hi) {
        o.out[x].push_back(y), o.in[y].push_back(x);
        return true;
    }
    // What y reaches up to x's place, and what reaches x down to y's place.
    o.fwd.assign(1, y), o.back.assign(1, x);
    char *mark = o.mark.data();
    const int32_t *at = o.at.data();
    mark[y] = 1;
    bool cycle = false;
    for (size_t q = 0; q < o.fwd.size() && !cycle; q++) {
        const std::vector<int32_t> &next = o.out[size_t(o.fwd[q])];
        for (const int32_t *w = next.data(), *end = w + next.size(); w < end; w++) {
            if (*w == x) {
                cycle = true;
                break;
            }
            if (!mark[*w] && at[*w] < hi)
                mark[*w] = 1, o.fwd.push_back(*w);
        }
    }
    if (!cycle) {
        mark[x] = 2;
        for (size_t q = 0; q < o.back.size(); q++) {
            const std::vector<int32_t> &next = o.in[size_t(o.back[q])];
            for (const int32_t *w = next.data(), *end = w + next.size(); w < end; w++)
                if (!mark[*w] && at[*w] > lo)
                    mark[*w] = 2, o.back.push_back(*w);
        }
    }
    // The places of both sets, the ones behind x first, each in its old order: sorted, or
    // read off the places between y's and x's (all of theirs lie there) where that is shorter.
    const size_t d = o.fwd.size() + o.back.size();
    if (!cycle && size_t(hi - lo) < 8 * d) {
        o.fwd.clear(), o.back.clear(), o.places.clear();
        for (int32_t at = lo; at <= hi; at++) {
            int32_t w = o.node[at];
            if (o.mark[w])
                (o.mark[w] == 1 ? o.fwd : o.back).push_back(w), o.places.push_back(at), o.mark[w] = 0;
        }
    } else {
        for (int32_t w : o.fwd)
            o.mark[w] = 0;
        for (int32_t w : o.back)
            o.mark[w] = 0;
        if (cycle)
            return false;
        auto byplace = [&o](int32_t a, int32_t b) { return o.at[a] < o.at[b]; };
        std::sort(o.fwd.begin(), o.fwd.end(), byplace);
        std::sort(o.back.begin(), o.back.end(), byplace);
        o.places.clear();
        for (int32_t w : o.back)
            o.places.push_back(o.at[w]);
        for (int32_t w : o.fwd)
            o.places.push_back(o.at[w]);
        std::sort(o.places.begin(), o.places.end());
    }
    size_t k = 0;
    for (int32_t w : o.back)
        o.at[w] = o.places[k], o.node[o.places[k++]] = w;
    for (int32_t w : o.fwd)
        o.at[w] = o.places[k], o.node[o.places[k++]] = w;
    o.out[x].push_back(y), o.in[y].push_back(x);
    return true;
}

// A path from y to x along the edges taken (each node drawn before the next, y first, x
// last), when the edge x -> y would close a cycle: breadth first, on the nodes placed
// between the two.
static std::vector<int32_t> acyclicpath(Acyclic &o, int32_t y, int32_t x)
{
    std::vector<int32_t> seen{y}, path;
    o.prev[y] = -1;
    for (size_t q = 0; q < seen.size() && o.prev[x] == -2; q++)
        for (int32_t w : o.out[seen[q]])
            if (o.prev[w] == -2 && o.at[w] <= o.at[x]) {
                o.prev[w] = seen[q];
                seen.push_back(w);
            }
    if (o.prev[x] != -2)
        for (int32_t u = x; u >= 0; u = o.prev[u])
            path.push_back(u);
    std::reverse(path.begin(), path.end());
    for (int32_t u : seen)
        o.prev[u] = -2;
    return path;
}

// Cycles that no cut breaks (orders read a hair over the tolerance that contradict each
// other). In each cyclic part the edges are taken most certain first (the largest depth
// difference inside their overlap), each as far as it closes no cycle with those taken
// before; the others are dropped. Works on the members of `active` that are in a cycle, and
// leaves them in it. The number dropped (none after a break). With `loops`, nothing is
// dropped: each edge that would be gives the cycle it closes (members in order, each drawn
// before the next).
static size_t dropweakest(PassRecord &pass, Set &s, std::vector<int32_t> &active, Relations &rel, Marks &mk,
                          std::vector<std::vector<int32_t>> *loops = nullptr)
{
    growmarks(mk, s.tris.size());
    const std::vector<int32_t> members = std::move(active);
    int32_t k = int32_t(members.size());
    Graph g;
    graphamong(g, members, rel, mk);
    std::vector<std::vector<int32_t>> parts = cycles(g, k);
    active = cyclicof(parts, members);
    if (parts.empty())
        return 0;
    std::vector<int32_t> partof(k, -1), place(k, 0);
    for (size_t p = 0; p < parts.size(); p++) {
        // Members in the order found last time (pieces at the place of the triangle they came
        // from), else in the order the stage started from, so that edges along it cost nothing.
        std::sort(parts[p].begin(), parts[p].end(), [&](int32_t a, int32_t b) {
            const Tri &ta = s.tris[members[a]], &tb = s.tris[members[b]];
            int32_t pa = mk.place[members[a]], pb = mk.place[members[b]];
            return pa != pb ? pa < pb : ta.rank != tb.rank ? ta.rank < tb.rank : a < b;
        });
        for (size_t i = 0; i < parts[p].size(); i++)
            partof[parts[p][i]] = int32_t(p), place[parts[p][i]] = int32_t(i);
    }
    struct Weighed {
        double gap;
        Edge e;   // on the part's members numbered by their place in it
    };
    std::vector<std::vector<Weighed>> inside(parts.size());
    for (int32_t u = 0; u < k; u++)
        for (int32_t at = g.off[u]; at < g.off[u + 1]; at++) {
            int32_t v = g.adj[at];
            if (partof[u] >= 0 && partof[u] == partof[v])
                inside[size_t(partof[u])].push_back(
                    {hsgap(s, s.tris[members[u]], s.tris[members[v]]), {place[u], place[v]}});
        }
    std::vector<std::pair<int32_t, int32_t>> drop;
    for (size_t p = 0; p < parts.size(); p++) {
        std::vector<Weighed> &w = inside[p];
        std::stable_sort(w.begin(), w.end(), [](const Weighed &a, const Weighed &b) { return a.gap > b.gap; });
        Acyclic order;
        {
            std::vector<Edge> list(w.size());
            for (size_t k = 0; k < w.size(); k++)
                list[k] = w[k].e;
            acyclicinit(order, fewagainst(int32_t(parts[p].size()), list));
        }
        for (const Weighed &x : w) {
            if (hsbreak(pass))
                return 0;
            if (!acyclictake(order, x.e)) {
                if (loops) {
                    std::vector<int32_t> path = acyclicpath(order, x.e.to, x.e.from);
                    if (path.empty())
                        continue;
                    path.pop_back();
                    path.insert(path.begin(), x.e.from);
                    for (int32_t &m : path)
                        m = members[parts[p][m]];
                    loops->push_back(std::move(path));
                    continue;
                }
                drop.push_back({members[parts[p][x.e.from]], members[parts[p][x.e.to]]});
            }
        }
        for (int32_t i = 0; i < int32_t(parts[p].size()); i++)
            mk.place[members[parts[p][order.node[i]]]] = i;
    }
    std::sort(drop.begin(), drop.end());
    drop.erase(std::unique(drop.begin(), drop.end()), drop.end());
    reldrop(rel, drop);
    return drop.size();
}

// One round of breaking the cycles of a part: pieces that pass through each other are cut,
// or else members of each cycle among the `active` members across the plane of one of them;
// with `weakest`, instead, the cycles that dropweakest would break by dropping an edge are
// broken by cuts, and their number is left there. The relations of what changed are found
// again. `active` ends as the members in a cycle and the pieces made. 1 cut, 0 nothing left
// to cut, -1 failure.
static int breakround(PassRecord &pass, Set &s, std::vector<int32_t> &members, std::vector<int32_t> &active,
                      Relations &rel, std::vector<int32_t> &origin, Marks &mk, size_t *weakest)
{
    Round rd;
    // Pieces that pass through each other first, each triangle cut once a round.
    growmarks(mk, s.tris.size());
    Big<char> &cutnow = mk.cutnow;
    int r = 0;
    for (auto [x, y] : rel.meeting) {
        if (weakest)
            break;
        if (cutnow[x] || cutnow[y])
            continue;
        int32_t victim = meetvictim(s, x, y);
        const Tri plane = s.tris[victim == x ? y : x];
        r = cutfrom(pass, s, victim, plane, rd, origin);
        if (r < 0)
            break;
        cutnow[victim] = r > 0;
    }
    for (auto [x, y] : rel.meeting)
        cutnow[x] = cutnow[y] = 0;
    if (r < 0)
        return -1;
    if (rd.cut.empty() && !weakest) {
        // The cycles, on the active members numbered 0..k-1.
        const std::vector<int32_t> members = std::move(active);
        int32_t k = int32_t(members.size());
        Graph g;
        graphamong(g, members, rel, mk);
        std::vector<std::vector<int32_t>> parts = cycles(g, k);
        active = cyclicof(parts, members);
        std::vector<char> in(k, 0);
        std::vector<Search> search;   // a search's marks for each worker, made when needed
        // The members' numbers stand while the parts are broken: a search reads the root's
        // predecessors among them off its list.
        struct Numbered {
            const std::vector<int32_t> &members;
            Big<int32_t> &local;
            ~Numbered()
            {
                for (int32_t m : members)
                    local[m] = -1;
            }
        } numbered{members, mk.local};
        for (int32_t i = 0; i < k; i++)
            mk.local[members[i]] = i;
        for (std::vector<int32_t> &part : parts) {
            if (hsbreak(pass))
                return -1;
            if (part.size() <= loops_from) {
                for (int32_t &m : part)
                    m = members[m];
                if (cutcycle(pass, s, part, rd, origin, mk.cutnow) < 0)
                    return -1;
                continue;
            }
            // A large part: short cycles through its largest members, each broken by one cut.
            for (int32_t m : part)
                in[m] = 1;
            std::sort(part.begin(), part.end(),
                      [&](int32_t a, int32_t b) { return s.tris[members[a]].area > s.tris[members[b]].area; });
            size_t budget = part.size() / splitter_share + 1, broken = 0;
            const size_t roots = std::min(part.size(), 4 * budget);
            // The cycles through the roots are found side by side, in runs of roots (the graph
            // stays as it is during the round; the cuts rarely use up the budget before the
            // last root), then broken one after another.
            std::vector<std::vector<int32_t>> loops(roots);
            const size_t runs = (roots + roots_run - 1) / roots_run;
            search.resize(size_t(platworkers(runs)));
            platparallel(runs, [&](size_t r, int worker) {
                Search &sc = search[size_t(worker)];
                sc.prev.resize(size_t(k), -2);
                sc.pred.resize(size_t(k), 0);
                for (size_t j = r * roots_run; j < std::min(roots, (r + 1) * roots_run); j++) {
                    sc.preds.clear();
                    if (size_t(members[part[j]]) < rel.in.size())
                        for (const Related &p : rel.in[size_t(members[part[j]])])
                            if (mk.local[p.other] >= 0)
                                sc.preds.push_back(mk.local[p.other]);
                    loops[j] = loopthrough(g, sc.preds, part[j], in, sc.prev, sc.pred);
                }
            });
            for (size_t i = 0; i < roots && broken < budget && !s.full; i++) {
                if (hsbreak(pass))
                    return -1;
                std::vector<int32_t> &loop = loops[i];
                bool fresh = !loop.empty();
                for (int32_t &m : loop)
                    fresh &= !mk.cutnow[m = members[m]];
                if (!fresh)
                    continue;
                int r = cutloop(pass, s, loop, rd, origin, mk.cutnow);
                if (r < 0)
                    return -1;
                broken += r > 0;
            }
            for (int32_t m : part)
                in[m] = 0, mk.cutnow[members[m]] = 0;
        }
    }
    if (weakest) {
        // The cycles that the least certain edges close, each broken by one cut.
        std::vector<std::vector<int32_t>> loops;
        dropweakest(pass, s, active, rel, mk, &loops);
        *weakest = loops.size();
        for (const std::vector<int32_t> &loop : loops) {
            if (s.full)
                break;
            if (hsbreak(pass))
                return -1;
            if (std::any_of(loop.begin(), loop.end(), [&mk](int32_t m) { return mk.cutnow[m]; }))
                continue;
            if (cutloop(pass, s, loop, rd, origin, mk.cutnow) < 0)
                return -1;
        }
        for (const std::vector<int32_t> &loop : loops)
            for (int32_t m : loop)
                mk.cutnow[m] = 0;
    }
    if (rd.cut.empty())
        return 0;
    members.insert(members.end(), rd.made.begin(), rd.made.end());
    active.insert(active.end(), rd.made.begin(), rd.made.end());
    growmarks(mk, s.tris.size());
    for (size_t k = 0; k < rd.made.size(); k++)
        mk.place[rd.made[k]] = mk.place[rd.parent[k]];
    return relatechanged(pass, s, rd, rel, mk) ? 1 : -1;
}

// The edges among members close no cycle.
static bool acyclic(const std::vector<int32_t> &members, const Relations &rel, Marks &mk)
{
    int32_t k = int32_t(members.size());
    Graph g;
    graphamong(g, members, rel, mk);
    return cycles(g, k).empty();
}

// One round's count of what is still cyclic: after min_rounds, a round that leaves nearly as
// many as the fewest so far adds to the rounds in a row that stalled.
static void stallcount(int round, size_t now, size_t &fewest, size_t &still)
{
    still = round < min_rounds || now * 16 < fewest * 15 ? 0 : still + 1;
    fewest = std::min(fewest, now);
}

// Breaks the cycles of one strongly connected part, given the edges among its members (taken).
// `members` grows by the pieces made (each noted in origin with the triangle of the whole
// graph it came from); emit gets the order among them. false on failure or break.
template <typename Emit>
static bool breakpart(PassRecord &pass, Set &s, std::vector<int32_t> &members, std::vector<Edge> &edges, std::vector<int32_t> &origin,
                      Marks &mk, Relations &rel, Emit emit)
{
    relinit(rel, std::move(edges));
    int r = 0;
    // Each round works on what the last left in a cycle (and the pieces it made); after
    // min_rounds the rounds end when that stops shrinking. Cycles that rounds of cuts left
    // (or the store had no room for) are drawn in an order that holds all but the least
    // certain edges, rather than in the order the stage started from, once cuts of the
    // cycles those edges close have stopped making them fewer. A cut may close a
    // cycle through members the rounds had left: the whole part is looked at again.
    bool cyclic = true;
    for (int check = 0; check < max_checks && cyclic && r >= 0; check++) {
        std::vector<int32_t> active = members;
        size_t least = SIZE_MAX, still = 0;
        r = 1;
        for (int round = 0; round < max_rounds && r > 0 && !s.full && still < stall_rounds; round++) {
            if (round == 0 && check > 0 && (cyclic = !acyclic(members, rel, mk)) == false)
                break;
            r = hsbreak(pass) ? -1 : breakround(pass, s, members, active, rel, origin, mk, nullptr);
            if (r == 0 && dropweakest(pass, s, active, rel, mk) > 0)
                r = 1;
            stallcount(round, active.size(), least, still);
        }
        // Cycles the rounds left are found as dropweakest finds them, and broken by cuts
        // round after round while their number keeps shrinking; what is left is dropped.
        if (cyclic && !active.empty()) {
            size_t fewest = SIZE_MAX, loops = 0;
            still = 0;
            for (int round = 0; round < max_rounds && r >= 0 && !s.full && still < stall_rounds; round++) {
                if ((r = hsbreak(pass) ? -1 : breakround(pass, s, members, active, rel, origin, mk, &loops)) == 0)
                    break;
                stallcount(round, loops, fewest, still);
            }
            if (r >= 0 && dropweakest(pass, s, active, rel, mk) > 0)
                r = 0;
        }
        if (hsbreak(pass))
            r = -1;
    }
    relend(rel, emit);
    return r >= 0;
}

// Topological order of the graph; among triangles free to go, the earliest in the start order.
// Whatever is left in a cycle is let go in start order.
static Big<int32_t> paint(PassRecord &pass, const Set &s, const Graph &gr)
{
    int32_t n = int32_t(s.tris.size());
    auto before = [&s](int32_t a, int32_t b) {
        return s.tris[a].rank != s.tris[b].rank ? s.tris[a].rank < s.tris[b].rank : a < b;
    };
    Big<int32_t> indeg(n, 0), byrank(n), order;
    for (int32_t w : gr.adj)
        indeg[w]++;
    for (int32_t i = 0; i < n; i++)
        byrank[i] = i;
    std::sort(byrank.begin(), byrank.end(), before);
    auto later = [&before](int32_t a, int32_t b) { return before(b, a); };
    std::priority_queue<int32_t, Big<int32_t>, decltype(later)> ready(later);
    for (int32_t i = 0; i < n; i++)
        if (indeg[i] == 0)
            ready.push(i);
    Big<char> drawn(n, 0);
    size_t next = 0;
    order.reserve(n);
    while (int32_t(order.size()) < n && !hsbreak(pass)) {   // a break: the stage ends unpainted
        if (ready.empty()) {
            while (drawn[byrank[next]])
                next++;
            ready.push(byrank[next]);
        }
        int32_t u = ready.top();
        ready.pop();
        if (drawn[u])
            continue;
        drawn[u] = 1;
        order.push_back(u);
        for (int32_t e = gr.off[u]; e < gr.off[u + 1]; e++)
            if (--indeg[gr.adj[e]] == 0 && !drawn[gr.adj[e]])
                ready.push(gr.adj[e]);
    }
    return order;
}

HsCounts finalstage(PassRecord &pass, const HsInput &in)
{
    Set s;
    if (!hsload(pass, s, in) || !hsroom(pass))
        return {};
    hsprogstart(s, "Ordering the triangles");
    hsdropdoubles(pass, s);
    if (pass.ioerror || hsbreak(pass))
        return {};
    hsspatial(s);
    Grid g;
    gridinit(g, s);
    Work w;
    w.since.assign(s.tris.size(), 0);
    bool ok = hsworklist(pass, s, g, pairverdict, visitpair, apartpair, &w, 0, 8000);
    g = {};
    // One list of edges from here on, kept in place: the fresh ones the worklist found, then
    // (cycles broken) the order inside each part, then the edges to the rest for the pieces.
    Edges edges = std::move(w.found);
    w.since.resize(s.tris.size(), 0);
    // The successors of each triangle in the list from the sifting on, counted as the edges go
    // into it (into succ[i + 1]): the final graph is then made in one reading of it.
    Big<int32_t> succ(s.tris.size() + 1, 0);
    auto add = [&](const Edge &e) {
        edgepush(edges, e);
        succ[size_t(e.from) + 1]++;
    };
    // Which edges are fresh, a bit an edge: worked out in the first reading, looked up after.
    std::vector<uint64_t> freshbits;
    auto fresh = [&freshbits](const Edge &, size_t k) { return freshbits[k >> 6] >> (k & 63) & 1; };
    if (ok) {
        hsprogshow(8000);
        int32_t n = int32_t(s.tris.size());
        std::vector<int32_t> origin(n);
        Big<int32_t> partof(n, -1);
        for (int32_t i = 0; i < n; i++)
            origin[i] = i;
        std::vector<std::vector<int32_t>> parts;
        {
            // The graph of the fresh edges (the stale go below).
            Graph gr;
            gr.off.assign(n + 1, 0);
            freshbits.assign((edges.size + 63) / 64, 0);
            eachedge(edges, [&](const Edge &e, size_t k) {
                if (k >= w.since[e.from] && k >= w.since[e.to])
                    gr.off[e.from + 1]++, freshbits[k >> 6] |= uint64_t(1) << (k & 63);
            });
            graphcounted(gr, n, edges, fresh);
            ok = hsroom(pass);
            for (std::vector<int32_t> &part : cycles(gr, n))
                if (part.size() <= max_part) {
                    for (int32_t m : part)
                        partof[m] = int32_t(parts.size());
                    parts.push_back(std::move(part));
                }
        }
        // The worklist has related every overlapping pair inside a part already.
        auto inside = [&partof](const Edge &e) { return partof[e.from] >= 0 && partof[e.from] == partof[e.to]; };
        std::vector<std::vector<Edge>> within(parts.size());
        edgekeep(edges, [&](const Edge &e, size_t k) {
            if (!fresh(e, k))
                return false;
            if (!inside(e))
                return succ[size_t(e.from) + 1]++, true;
            within[size_t(partof[e.from])].push_back(e);
            return false;
        });
        std::vector<uint64_t>().swap(freshbits);
        w = {};
        size_t outer = edges.size;
        Marks mk;
        Relations rel;
        // One thread: a part's cuts append pieces to the one table that every part reads.
        for (size_t p = 0; p < parts.size() && ok; p++) {
            // The order among the part's members goes into the list as it is read out.
            auto emit = [&](const Edge &e) {
                succ.resize(s.tris.size() + 1, 0);
                add(e);
            };
            if ((ok = hsroom(pass)))
                ok = breakpart(pass, s, parts[p], within[p], origin, mk, rel, emit);
            else
                std::for_each(within[p].begin(), within[p].end(), emit);
            within[p] = {};
        }
        // The relations' many small lists are gone: their pages go back to the system before
        // the final graph is made.
        rel = {};
        mk = {};
        spill_trimheap();
        if (ok && !parts.empty()) {
            // The edges of a broken part's members to the rest go to all their pieces.
            origin.resize(s.tris.size());
            Big<std::vector<int32_t>> family(n);
            for (int32_t i = n; i < int32_t(s.tris.size()); i++)
                family[origin[i]].push_back(i);
            EdgeReader read{&edges};
            for (size_t k = 0, counted = edges.size; k < outer && ok; k++) {
                if (edges.size - counted >= room_every) {
                    ok = hsroom(pass);
                    counted = edges.size;
                }
                const Edge e = edgenext(read);
                for (size_t a = 0; a <= family[e.from].size(); a++)
                    for (size_t b = a ? 0 : 1; b <= family[e.to].size(); b++)
                        add({a ? family[e.from][a - 1] : e.from, b ? family[e.to][b - 1] : e.to});
            }
        }
    }
    // Pieces that found no room leave pairs unordered: the user should know.
    if (ok && !pass.ioerror && s.full)
        notemsg("The face store is full of cut pieces: the picture may not be exact.");
    if (ok && !pass.ioerror && !hsbreak(pass)) {
        hsprogshow(9000);
        // Every edge of the list went in through the sifting, a part or a piece: all counted.
        Graph gr;
        gr.off = std::move(succ);
        gr.off.resize(s.tris.size() + 1, 0);
        graphcounted(gr, int32_t(s.tris.size()), edges, [](const Edge &, size_t) { return true; });
        edges = {};
        hsstore(pass, s, paint(pass, s, gr));
    }
    hsprogend();
    return hscounts(s);
}

}  // namespace facet
