// finalstage.cpp -- HIDDEN: finalstage, the last stage of the full render. Makes the painter's
// order exact:
//   1. every pair of triangles whose screen interiors overlap is tested with the planes; where
//      each crosses the other's plane the smaller one is cut by the other's plane (worklist,
//      pieces tested again);
//   2. the decided pairs give a graph "draw before"; its cycles (strongly connected parts) are
//      broken by cutting members across the plane of one member, and the graph is rebuilt;
//   3. the handle table gets a topological order of the graph, ties kept in the depth order
//      the stage started from.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <vector>

#include "pipeline/project.h"
#include "services/hidden.h"
#include "services/hidden_int.h"

namespace facet {

using namespace hs;

namespace {

// Rounds of graph building and cycle cutting before the rest is ordered as it stands.
constexpr int max_rounds = 12;
// Members of one cycle tried as the cutting plane.
constexpr size_t max_splitters = 8;

struct Graph {
    std::vector<int32_t> off, adj;                // successors of i: adj[off[i] .. off[i+1])
    std::vector<std::pair<int32_t, int32_t>> undecided;
};

}  // namespace

static int cutpair(Set &s, int32_t x, int32_t y, std::vector<int32_t> &changed)
{
    if (hsrelation(s, s.tris[x], s.tris[y]) != 2)
        return 0;
    int32_t victim = s.tris[x].area < s.tris[y].area ? x : y;
    const Tri plane = s.tris[victim == x ? y : x];
    int r = hscut(s, victim, plane, changed);
    if (r > 0)
        changed.push_back(victim);
    return r < 0 ? -1 : r;
}

// Every overlapping pair once: its order as an edge, or undecided.
static bool buildgraph(Set &s, const Grid &g, Graph &gr)
{
    int32_t n = int32_t(s.tris.size());
    std::vector<std::pair<int32_t, int32_t>> edges;
    std::vector<int32_t> stamp(n, -1);
    gr.undecided.clear();
    for (int32_t i = 0; i < n; i++) {
        if (hsbreak())
            return false;
        if (s.tris[i].flat)
            continue;
        int cx0, cx1, cy0, cy1;
        gridspan(g, s.tris[i], cx0, cx1, cy0, cy1);
        for (int cy = cy0; cy <= cy1; cy++)
            for (int cx = cx0; cx <= cx1; cx++)
                for (int32_t j : g.cells[size_t(cy) * g.nx + cx]) {
                    if (j <= i || stamp[j] == i)
                        continue;
                    stamp[j] = i;
                    if (!hsoverlap(s, s.tris[i], s.tris[j]))
                        continue;
                    int r = hsrelation(s, s.tris[i], s.tris[j]);
                    if (r == -1)
                        edges.push_back({i, j});
                    else if (r == 1)
                        edges.push_back({j, i});
                    else if (r == 2)
                        gr.undecided.push_back({i, j});
                }
    }
    gr.off.assign(n + 1, 0);
    for (auto &e : edges)
        gr.off[e.first + 1]++;
    for (int32_t i = 0; i < n; i++)
        gr.off[i + 1] += gr.off[i];
    gr.adj.assign(edges.size(), 0);
    std::vector<int32_t> fill(gr.off.begin(), gr.off.end() - 1);
    for (auto &e : edges)
        gr.adj[fill[e.first]++] = e.second;
    return true;
}

// Strongly connected parts with more than one member (iterative Tarjan).
static std::vector<std::vector<int32_t>> cycles(const Graph &gr, int32_t n)
{
    std::vector<int32_t> index(n, -1), low(n, 0), stack;
    std::vector<char> on(n, 0);
    std::vector<std::pair<int32_t, int32_t>> calls;   // node, next edge
    std::vector<std::vector<int32_t>> out;
    int32_t counter = 0;
    for (int32_t root = 0; root < n; root++) {
        if (index[root] >= 0)
            continue;
        calls.push_back({root, gr.off[root]});
        index[root] = low[root] = counter++;
        stack.push_back(root);
        on[root] = 1;
        while (!calls.empty()) {
            int32_t u = calls.back().first, e = calls.back().second;
            if (e < gr.off[u + 1]) {
                calls.back().second++;
                int32_t w = gr.adj[e];
                if (index[w] < 0) {
                    index[w] = low[w] = counter++;
                    stack.push_back(w);
                    on[w] = 1;
                    calls.push_back({w, gr.off[w]});
                } else if (on[w]) {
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
                    on[w] = 0;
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

// Cuts the undecided pairs, each victim once. 1 something cut, 0 nothing, -1 failure.
static int cutundecided(Set &s, const Graph &gr)
{
    std::vector<char> cutnow(s.tris.size(), 0);
    std::vector<int32_t> made;
    int any = 0;
    for (auto [i, j] : gr.undecided) {
        int32_t victim = s.tris[i].area < s.tris[j].area ? i : j;
        if (cutnow[victim])
            continue;
        const Tri plane = s.tris[victim == i ? j : i];
        int r = hscut(s, victim, plane, made);
        if (r < 0)
            return -1;
        if (r > 0)
            cutnow[victim] = 1, any = 1;
    }
    return any;
}

// Cuts members of a cycle across the plane of one member. 1 cut, 0 nothing, -1 failure.
static int cutcycle(Set &s, std::vector<int32_t> part)
{
    std::sort(part.begin(), part.end(), [&s](int32_t a, int32_t b) { return s.tris[a].area > s.tris[b].area; });
    std::vector<int32_t> made;
    for (size_t k = 0; k < part.size() && k < max_splitters; k++) {
        const Tri plane = s.tris[part[k]];
        int any = 0;
        for (int32_t y : part) {
            if (y == part[k] || !hsoverlap(s, plane, s.tris[y]) || hsside(s, plane, s.tris[y]) != 2)
                continue;
            int r = hscut(s, y, plane, made);
            if (r < 0)
                return -1;
            any |= r;
        }
        if (any)
            return 1;
    }
    return 0;
}

// Topological order of the graph; among triangles free to go, the earliest in the start order.
// Whatever is left in a cycle is let go in start order.
static std::vector<int32_t> paint(const Set &s, const Graph &gr)
{
    int32_t n = int32_t(s.tris.size());
    auto before = [&s](int32_t a, int32_t b) {
        return s.tris[a].rank != s.tris[b].rank ? s.tris[a].rank < s.tris[b].rank : a < b;
    };
    std::vector<int32_t> indeg(n, 0), byrank(n), order;
    for (int32_t w : gr.adj)
        indeg[w]++;
    for (int32_t i = 0; i < n; i++)
        byrank[i] = i;
    std::sort(byrank.begin(), byrank.end(), before);
    auto later = [&before](int32_t a, int32_t b) { return before(b, a); };
    std::priority_queue<int32_t, std::vector<int32_t>, decltype(later)> ready(later);
    for (int32_t i = 0; i < n; i++)
        if (indeg[i] == 0)
            ready.push(i);
    std::vector<char> drawn(n, 0);
    size_t next = 0;
    order.reserve(n);
    while (int32_t(order.size()) < n) {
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

void finalstage()
{
    Set s;
    if (!hsload(s))
        return;
    hsprogstart(s, "Ordering the triangles");
    Grid g;
    gridinit(g, s);
    for (int32_t i = 0; i < int32_t(s.tris.size()); i++)
        gridadd(g, s, i);
    bool ok = hsworklist(s, g, cutpair, 0, 6000);
    Graph gr;
    for (int round = 0; ok && round < max_rounds; round++) {
        hsprogshow(int16_t(6000 + 3000 * round / max_rounds));
        size_t before = s.tris.size();
        ok = buildgraph(s, g, gr);
        if (!ok)
            break;
        int r = 0;
        if (!gr.undecided.empty() && !s.full)
            r = cutundecided(s, gr);
        if (r == 0) {
            for (const auto &part : cycles(gr, int32_t(s.tris.size()))) {
                int c = cutcycle(s, part);
                if (c < 0) {
                    r = -1;
                    break;
                }
                r |= c;
            }
        }
        if (r < 0)
            ok = false;
        for (size_t i = before; i < s.tris.size(); i++)
            gridadd(g, s, int32_t(i));
        if (r <= 0)
            break;
        if (round == max_rounds - 1)
            ok = buildgraph(s, g, gr);
    }
    if (ok && !ioerror) {
        hsprogshow(9000);
        hsstore(s, paint(s, gr));
    }
    hsprogend();
    hscounts(s);
    if (std::getenv("HSDBG"))
        std::fprintf(stderr, "final: tris %zu tested %d cut %d full %d\n", s.tris.size(), s.tested, s.cut, int(s.full));
}

}  // namespace facet
