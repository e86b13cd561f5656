// finalstage.cpp -- HIDDEN: finalstage, the last stage of the full render. Makes the painter's
// order exact:
//   1. every pair of triangles whose screen interiors overlap is visited once (worklist over
//      the screen grid); a pair that passes through each other is cut (the smaller by the
//      other's plane, the pieces visited again), any other pair gives an edge "draw before";
//   2. cycles of that graph (strongly connected parts) are broken inside each part: members
//      are cut across the plane of one member and the order inside the part found again; the
//      pieces keep the edges of the triangle they came from to the rest of the scene;
//   3. the handle table gets a topological order of the graph, ties kept in the depth order
//      the stage started from.
// Triangles that only touch (shared edges and corners, one plane) never get an edge or a cut.
#include <algorithm>
#include <queue>
#include <vector>

#include "pipeline/project.h"
#include "pipeline/hidden.h"
#include "pipeline/hidden_int.h"

namespace facet {

using namespace hs;

namespace {

// Rounds of cutting inside one cyclic part before it is drawn as it stands.
constexpr int max_rounds = 12;
// Members of one cycle tried as the cutting plane.
constexpr size_t max_splitters = 8;
// A cyclic part with more triangles than this is drawn as it stands (each triangle cut while
// it is broken is compared again with all the others).
constexpr size_t max_part = 32768;

struct Edge {
    int32_t from, to;
};

// An edge as the worklist found it, with the versions of its ends then.
struct Found {
    int32_t from, to, vfrom, vto;
};

struct Graph {
    std::vector<int32_t> off, adj;   // successors of i: adj[off[i] .. off[i+1])
};

struct Work {
    std::vector<Found> found;
    std::vector<int32_t> version;    // raised when a triangle is cut: its older edges are stale
};

}  // namespace

static void graph(Graph &g, int32_t n, const std::vector<Edge> &edges)
{
    g.off.assign(n + 1, 0);
    for (const Edge &e : edges)
        g.off[e.from + 1]++;
    for (int32_t i = 0; i < n; i++)
        g.off[i + 1] += g.off[i];
    g.adj.assign(edges.size(), 0);
    std::vector<int32_t> fill(g.off.begin(), g.off.end() - 1);
    for (const Edge &e : edges)
        g.adj[fill[e.from]++] = e.to;
}

// Cuts the smaller of two triangles that pass through each other by the other's plane.
// 1 cut, 0 not cut, -1 failure; the victim is appended to changed.
static int cutmeeting(Set &s, int32_t x, int32_t y, std::vector<int32_t> &changed)
{
    int32_t victim = s.tris[x].area < s.tris[y].area ? x : y;
    const Tri plane = s.tris[victim == x ? y : x];
    int r = hscut(s, victim, plane, changed);
    if (r > 0)
        changed.push_back(victim);
    return r;
}

static int visitpair(Set &s, void *ctx, int32_t x, int32_t y, std::vector<int32_t> &changed)
{
    Work &w = *static_cast<Work *>(ctx);
    int r = hsrelation(s, s.tris[x], s.tris[y]);
    if (r == 2) {
        size_t from = changed.size();
        int c = s.full ? 0 : cutmeeting(s, x, y, changed);
        if (c < 0)
            return -1;
        w.version.resize(s.tris.size(), 0);
        for (size_t k = from; k < changed.size(); k++)
            w.version[changed[k]]++;
        return c;
    }
    if (r == -1)
        w.found.push_back({x, y, w.version[x], w.version[y]});
    else if (r == 1)
        w.found.push_back({y, x, w.version[y], w.version[x]});
    return 0;
}

// Entirely behind: true of every piece either will be cut into, so no version is needed.
static void apartpair(void *ctx, int32_t behind, int32_t front)
{
    static_cast<Work *>(ctx)->found.push_back({behind, front, -1, -1});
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

// Cuts triangle vi by the plane of p; the pieces are appended to made and come from where vi
// came from, vi itself (changed) to cut. As hscut.
static int cutfrom(Set &s, int32_t vi, const Tri &p, std::vector<int32_t> &made, std::vector<int32_t> &cut,
                   std::vector<int32_t> &origin)
{
    size_t from = made.size();
    int r = hscut(s, vi, p, made);
    origin.resize(s.tris.size());
    for (size_t k = from; k < made.size(); k++)
        origin[made[k]] = origin[vi];
    if (r > 0)
        cut.push_back(vi);
    return r;
}

// Cuts members of a cycle across the plane of one member (the largest that cuts any).
// 1 cut, 0 nothing, -1 failure.
static int cutcycle(Set &s, std::vector<int32_t> part, std::vector<int32_t> &made, std::vector<int32_t> &cut,
                    std::vector<int32_t> &origin)
{
    std::sort(part.begin(), part.end(), [&s](int32_t a, int32_t b) { return s.tris[a].area > s.tris[b].area; });
    for (size_t k = 0; k < part.size() && k < max_splitters; k++) {
        const Tri plane = s.tris[part[k]];
        int any = 0;
        for (int32_t y : part) {
            if (y == part[k] || !hsoverlap(s, plane, s.tris[y]) || hsside(s, plane, s.tris[y]) != 2)
                continue;
            int r = cutfrom(s, y, plane, made, cut, origin);
            if (r < 0)
                return -1;
            any |= r;
        }
        if (any)
            return 1;
    }
    return 0;
}

// The relations among the members of a part: edges "draw before" and pairs that pass through
// each other, by triangle.
struct Relations {
    std::vector<Edge> edges;
    std::vector<std::pair<int32_t, int32_t>> meeting;
};

static void relate(Set &s, Relations &rel, int32_t x, int32_t y)
{
    const Tri &a = s.tris[x], &b = s.tris[y];
    if (!hsoverlap(s, a, b))
        return;
    int r = hsrelation(s, a, b);
    if (r == -1)
        rel.edges.push_back({x, y});
    else if (r == 1)
        rel.edges.push_back({y, x});
    else if (r == 2)
        rel.meeting.push_back({x, y});
}

// The relations again for the triangles marked in `dirty` (cut or made this round); those of
// the others stand.
static void relatechanged(Set &s, const std::vector<int32_t> &members, const std::vector<char> &dirty, Relations &rel)
{
    auto stale = [&dirty](int32_t a, int32_t b) { return dirty[a] || dirty[b]; };
    std::erase_if(rel.edges, [&](const Edge &e) { return stale(e.from, e.to); });
    std::erase_if(rel.meeting, [&](const std::pair<int32_t, int32_t> &m) { return stale(m.first, m.second); });
    for (size_t i = 0; i < members.size(); i++) {
        if (!dirty[members[i]])
            continue;
        const Tri &t = s.tris[members[i]];
        for (size_t j = 0; j < members.size(); j++) {
            const Tri &o = s.tris[members[j]];
            if (j == i || (dirty[members[j]] && j < i) || o.xlo >= t.xhi || t.xlo >= o.xhi)
                continue;
            relate(s, rel, members[i], members[j]);
        }
    }
}

// Marks by triangle that the rounds share, so that a small part costs no work on the size of
// the whole scene; every use leaves them as it found them (0, -1, 0).
struct Marks {
    std::vector<char> cutnow, dirty;
    std::vector<int32_t> local;
};

static void growmarks(Marks &mk, size_t n)
{
    if (mk.cutnow.size() < n) {
        mk.cutnow.resize(n, 0);
        mk.dirty.resize(n, 0);
        mk.local.resize(n, -1);
    }
}

// One round of breaking the cycles of a part: pieces that pass through each other are cut,
// or else members of each cycle across the plane of one of them; the relations of what
// changed are found again. 1 cut, 0 nothing left to cut, -1 failure.
static int breakround(Set &s, std::vector<int32_t> &members, Relations &rel, std::vector<int32_t> &origin, Marks &mk)
{
    std::vector<int32_t> made, cut;
    // Pieces that pass through each other first, each triangle cut once a round.
    growmarks(mk, s.tris.size());
    std::vector<char> &cutnow = mk.cutnow;
    int r = 0;
    for (auto [x, y] : rel.meeting) {
        if (cutnow[x] || cutnow[y])
            continue;
        int32_t victim = s.tris[x].area < s.tris[y].area ? x : y;
        const Tri plane = s.tris[victim == x ? y : x];
        r = cutfrom(s, victim, plane, made, cut, origin);
        if (r < 0)
            break;
        cutnow[victim] = r > 0;
    }
    for (auto [x, y] : rel.meeting)
        cutnow[x] = cutnow[y] = 0;
    if (r < 0)
        return -1;
    if (cut.empty()) {
        // The cycles, on the members numbered 0..k-1.
        int32_t k = int32_t(members.size());
        std::vector<int32_t> &local = mk.local;
        for (int32_t i = 0; i < k; i++)
            local[members[i]] = i;
        std::vector<Edge> numbered;
        numbered.reserve(rel.edges.size());
        for (const Edge &e : rel.edges)
            numbered.push_back({local[e.from], local[e.to]});
        for (int32_t i = 0; i < k; i++)
            local[members[i]] = -1;
        Graph g;
        graph(g, k, numbered);
        for (std::vector<int32_t> &part : cycles(g, k)) {
            for (int32_t &m : part)
                m = members[m];
            if (cutcycle(s, part, made, cut, origin) < 0)
                return -1;
        }
    }
    if (cut.empty())
        return 0;
    members.insert(members.end(), made.begin(), made.end());
    growmarks(mk, s.tris.size());
    std::vector<char> &dirty = mk.dirty;
    for (int32_t m : made)
        dirty[m] = 1;
    for (int32_t m : cut)
        dirty[m] = 1;
    relatechanged(s, members, dirty, rel);
    for (int32_t m : made)
        dirty[m] = 0;
    for (int32_t m : cut)
        dirty[m] = 0;
    return 1;
}

// Breaks the cycles of one strongly connected part, given the edges among its members.
// `members` grows by the pieces made (each noted in origin with the triangle of the whole
// graph it came from); `edges` ends as the order among them. false on failure or break.
static bool breakpart(Set &s, std::vector<int32_t> &members, std::vector<Edge> &edges, std::vector<int32_t> &origin,
                      Marks &mk)
{
    Relations rel;
    rel.edges = std::move(edges);
    int r = 1;
    for (int round = 0; round < max_rounds && r > 0 && !s.full; round++)
        r = hsbreak() ? -1 : breakround(s, members, rel, origin, mk);
    edges = std::move(rel.edges);
    return r >= 0;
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
    hsspatial(s);
    Grid g;
    gridinit(g, s);
    Work w;
    w.version.assign(s.tris.size(), 0);
    bool ok = hsworklist(s, g, visitpair, apartpair, &w, 0, 8000);
    std::vector<Edge> edges;
    if (ok) {
        edges.reserve(w.found.size());
        for (const Found &f : w.found)
            if (f.vfrom < 0 || (w.version[f.from] == f.vfrom && w.version[f.to] == f.vto))
                edges.push_back({f.from, f.to});
        w.found = {};
    }
    if (ok) {
        hsprogshow(8000);
        int32_t n = int32_t(s.tris.size());
        Graph gr;
        graph(gr, n, edges);
        std::vector<int32_t> origin(n), partof(n, -1);
        for (int32_t i = 0; i < n; i++)
            origin[i] = i;
        std::vector<std::vector<int32_t>> parts;
        for (std::vector<int32_t> &part : cycles(gr, n))
            if (part.size() <= max_part) {
                for (int32_t m : part)
                    partof[m] = int32_t(parts.size());
                parts.push_back(std::move(part));
            }
        // The worklist has related every overlapping pair inside a part already.
        std::vector<std::vector<Edge>> within(parts.size());
        for (const Edge &e : edges)
            if (partof[e.from] >= 0 && partof[e.from] == partof[e.to])
                within[partof[e.from]].push_back(e);
        std::vector<Edge> inner;
        Marks mk;
        for (size_t p = 0; p < parts.size() && ok; p++) {
            ok = breakpart(s, parts[p], within[p], origin, mk);
            inner.insert(inner.end(), within[p].begin(), within[p].end());
        }
        if (ok && !parts.empty()) {
            // The edges of a broken part's members to the rest go to all their pieces.
            origin.resize(s.tris.size());
            std::vector<std::vector<int32_t>> family(n);
            for (int32_t i = n; i < int32_t(s.tris.size()); i++)
                family[origin[i]].push_back(i);
            std::vector<Edge> all = std::move(inner);
            for (const Edge &e : edges) {
                if (partof[e.from] >= 0 && partof[e.from] == partof[e.to])
                    continue;   // inside a part: found again there
                if (family[e.from].empty() && family[e.to].empty()) {
                    all.push_back(e);
                    continue;
                }
                for (size_t a = 0; a <= family[e.from].size(); a++)
                    for (size_t b = 0; b <= family[e.to].size(); b++)
                        all.push_back({a ? family[e.from][a - 1] : e.from, b ? family[e.to][b - 1] : e.to});
            }
            edges = std::move(all);
        }
    }
    if (ok && !ioerror) {
        hsprogshow(9000);
        Graph gr;
        graph(gr, int32_t(s.tris.size()), edges);
        hsstore(s, paint(s, gr));
    }
    hsprogend();
    hscounts(s);
}

}  // namespace facet
