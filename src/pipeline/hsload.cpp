// hsload.cpp -- HIDDEN: the working copy of the face store: loading the triangles with their
// planes and screen bounds, ordering them for locality, writing the handle table back, the
// stage figures and the break poll.
#include "pipeline/hidden.h"
#include "pipeline/hidden_int.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "geometry/trans3d.h"
#include "pipeline/trinormal.h"
#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "drivers/keyboard.h"
#include "base/flags.h"
#include "base/notify.h"
#include "base/switcher.h"

namespace facet::hs {

// A corner this share of the largest view-space coordinate from a plane lies in it: some
// ulps of the single-precision corners the store keeps (layers of a model closer than a
// millionth of its size apart stay apart), far below anything a picture shows.
constexpr double plane_share = 5e-7;
// Screen overlaps narrower than this share of the picture are edges that touch.
constexpr double screen_share = 1e-6;
// The stages may hold this much whatever the budget leaves (the face store pages to keep
// within it; a budget smaller than the stages of a small scene would refuse every picture).
constexpr int64_t stage_floor = 1 << 20;
// The break key is polled once in this many calls of hsbreak.
constexpr int break_every = 256;

// ---- Loading -------------------------------------------------------------------------

// Plane, bounds and area from the corners already in t.
static void derive(const Set &s, Tri &t)
{
    double e1[3], e2[3];
    for (int k = 0; k < 3; k++) {
        e1[k] = double(t.v[1][k]) - t.v[0][k];
        e2[k] = double(t.v[2][k]) - t.v[0][k];
    }
    cross3(t.n, e1, e2);
    double len = std::sqrt(dot(t.n, t.n));
    t.flat = !(len > 0) || !std::isfinite(len);
    if (!t.flat) {
        for (double &c : t.n)
            c /= len;
        t.d = dot(t.n, t.v[0]);
        double eye = s.persp ? t.n[2] * s.zc - t.d : t.n[2];
        if (eye < 0) {
            for (double &c : t.n)
                c = -c;
            t.d = -t.d;
        }
    }
    t.xlo = std::min({t.sx[0], t.sx[1], t.sx[2]});
    t.xhi = std::max({t.sx[0], t.sx[1], t.sx[2]});
    t.ylo = std::min({t.sy[0], t.sy[1], t.sy[2]});
    t.yhi = std::max({t.sy[0], t.sy[1], t.sy[2]});
    t.zlo = std::min({t.v[0][2], t.v[1][2], t.v[2][2]});
    t.zhi = std::max({t.v[0][2], t.v[1][2], t.v[2][2]});
    double x0 = t.sx[0], y0 = t.sy[0];
    t.area = 0.5 * std::fabs((t.sx[1] - x0) * (t.sy[2] - y0) - (t.sy[1] - y0) * (t.sx[2] - x0));
    if (!std::isfinite(t.area))
        t.flat = true;
}

bool hsloadtri(PassRecord &pass, Set &s, int32_t handle, Tri &t)
{
    TriItem *it = gettaddr(pass, handle, 0);
    if (!it || pass.ioerror)
        return false;
    if (!(it->triflags & TRI_VIEWCOPY)) {
        it = gettaddr(pass, handle, 1);
        if (!it)
            return false;
        back_transform(it);
    }
    t.handle = handle;
    t.word = gethandle(pass, handle);
    t.image = it->triflags & TRI_SECOND;
    t.edges = triedgekinds(it);
    for (int k = 0; k < 3; k++) {
        t.sx[k] = it->proj[k][0];
        t.sy[k] = it->proj[k][1];
        for (int a = 0; a < 3; a++)
            t.v[k][a] = it->viewpts[k][a];
    }
    derive(s, t);
    return true;
}

bool hsload(PassRecord &pass, Set &s, const HsInput &in)
{
    int32_t n = tricount(pass);
    s.tris.clear();
    s.empty.clear();
    s.persp = in.perspective;
    s.zc = in.zc;
    s.shift = in.shift;
    // Fetch items in item order, so that a paged store reads each page once.
    Big<std::pair<uint32_t, int32_t>> byitem;
    byitem.reserve(n);
    for (int32_t h = 0; h < n; h++) {
        uint32_t w = gethandle(pass, h);
        if (w == 0)
            s.empty.push_back(h);
        else
            byitem.push_back({w, h});
    }
    std::sort(byitem.begin(), byitem.end());
    // The store's pages make room for the records (they come back as the stage reads them),
    // all of them when the records do not fit; then the records go to the stages' file from
    // the start.
    int64_t records = int64_t(byitem.size()) * int64_t(sizeof(Tri));
    if (!pager_lend(pass, records) && !pass.ioerror)
        pager_lend(pass, pager_lendmost(pass));
    if (pass.ioerror || !hsroom(pass, records))
        return false;
    s.tris.resize(byitem.size());
    for (size_t i = 0; i < byitem.size(); i++) {
        Tri &t = s.tris[i];
        if (hsbreak(pass))
            return false;
        if (!hsloadtri(pass, s, byitem[i].second, t)) {
            pass.ioerror = 1;
            return false;
        }
        t.rank = byitem[i].second;
    }
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    double slo = 1e300, shi = -1e300, far = 0;
    for (const Tri &t : s.tris)
        for (int k = 0; k < 3; k++) {
            for (int a = 0; a < 3; a++) {
                lo[a] = std::min(lo[a], double(t.v[k][a]));
                hi[a] = std::max(hi[a], double(t.v[k][a]));
                far = std::max(far, std::fabs(double(t.v[k][a])));
            }
            slo = std::min({slo, double(t.sx[k]), double(t.sy[k])});
            shi = std::max({shi, double(t.sx[k]), double(t.sy[k])});
        }
    s.size = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], 1e-30});
    s.veps = std::max(far, s.size) * plane_share;
    s.seps = std::max(shi - slo, 1e-30) * screen_share;
    s.stol = in.sizetol > 0 && std::isfinite(in.sizetol) ? in.sizetol : 0;
    return true;
}

// The sides of t as pairs of corners: bit k of the mask of side k (corner k to k + 1).
static bool sameside(const Tri &a, int ka, const Tri &b, int kb)
{
    auto eq = [](const float *p, const float *q) { return p[0] == q[0] && p[1] == q[1] && p[2] == q[2]; };
    const float *a0 = a.v[ka], *a1 = a.v[(ka + 1) % 3], *b0 = b.v[kb], *b1 = b.v[(kb + 1) % 3];
    return (eq(a0, b0) && eq(a1, b1)) || (eq(a0, b1) && eq(a1, b0));
}

void hsdropdoubles(PassRecord &pass, Set &s)
{
    using Key = std::array<double, 9>;
    auto keyof = [](const Tri &t) {
        std::array<std::array<double, 3>, 3> c;
        for (int k = 0; k < 3; k++)
            c[k] = {t.v[k][0], t.v[k][1], t.v[k][2]};
        std::sort(c.begin(), c.end());
        Key key;
        for (int k = 0; k < 9; k++)
            key[k] = c[k / 3][k % 3];
        return key;
    };
    Big<std::pair<Key, int32_t>> keys;
    keys.reserve(s.tris.size());
    for (int32_t i = 0; i < int32_t(s.tris.size()); i++)
        if (!s.tris[i].flat)
            keys.push_back({keyof(s.tris[i]), i});
    std::sort(keys.begin(), keys.end());
    Big<char> gone(s.tris.size(), 0);
    if (!hsroom(pass))
        return;
    size_t dropped = 0;
    struct Look {
        int32_t colcode;
        int16_t colour;
        float shade;
    };
    auto look = [&s, &pass](int32_t i, Look &l) {
        const TriItem *it = gettaddr(pass, s.tris[i].handle, 0);
        if (!it)
            return false;
        l = {it->colcode, it->colour, it->shade};
        return true;
    };
    for (size_t a = 0, b; a < keys.size() && !hsbreak(pass); a = b) {
        for (b = a + 1; b < keys.size() && keys[b].first == keys[a].first; b++) {
        }
        if (b == a + 1)
            continue;   // no double: its item is not read
        for (size_t i = a; i < b; i++) {
            int32_t x = keys[i].second;
            Look lx;
            if (gone[x] || !look(x, lx))
                continue;
            for (size_t j = i + 1; j < b; j++) {
                int32_t y = keys[j].second;
                Look ly;
                Tri &tx = s.tris[x], &ty = s.tris[y];
                if (gone[y] || ty.image != tx.image || !look(y, ly) || ly.colcode != lx.colcode ||
                    ly.colour != lx.colour || ly.shade != lx.shade)
                    continue;
                // y's sides on the face's edge stay so in x.
                uint8_t edges = tx.edges;
                for (int ky = 0; ky < 3; ky++)
                    if ((ty.edges >> ky) & 1)
                        for (int kx = 0; kx < 3; kx++)
                            if (sameside(tx, kx, ty, ky))
                                edges |= uint8_t(1 << kx);
                if (edges != tx.edges) {
                    TriItem *it = gettaddr(pass, tx.handle, 1);
                    if (!it)
                        return;
                    trisetedges(it, edges);
                    tx.edges = edges;
                }
                gone[y] = 1;
                dropped++;
            }
        }
    }
    if (!dropped)
        return;
    size_t k = 0;
    for (size_t i = 0; i < s.tris.size(); i++)
        if (!gone[i])
            s.tris[k++] = s.tris[i];
    s.tris.resize(k);
    s.empty.resize(s.empty.size() + dropped, -1);
}

// n / span, or 0 when that is not a finite positive number (huge or broken coordinates).
static double finitescale(double n, double span)
{
    double f = n / span;
    return std::isfinite(f) && f > 0 ? f : 0;
}

// Spreads the low 16 bits of v over the even bits.
static uint32_t spread(uint32_t v)
{
    v &= 0xffff;
    v = (v | (v << 8)) & 0x00ff00ff;
    v = (v | (v << 4)) & 0x0f0f0f0f;
    v = (v | (v << 2)) & 0x33333333;
    v = (v | (v << 1)) & 0x55555555;
    return v;
}

// Runs of places the permutation by runs fills one after another.
constexpr size_t permute_runs = 64;

// Place i of tris takes the triangle at key[i].second: the triangles are read in order into
// runs of the places they go to, then each run is written to its places.
static void permutebyruns(Tris &tris, const Big<std::pair<uint32_t, int32_t>> &key)
{
    const size_t n = tris.size(), per = (n + permute_runs - 1) / permute_runs;
    Big<int32_t> place(n);
    for (size_t i = 0; i < n; i++)
        place[size_t(key[i].second)] = int32_t(i);
    struct Moving {
        Tri t;
        int32_t to;
    };
    std::vector<Blocks<Moving>> runs(permute_runs);
    for (size_t i = 0; i < n; i++) {
        spill_poll();
        Blocks<Moving> &run = runs[size_t(place[i]) / per];
        run.resize(run.size() + 1);
        run.back().t = tris[i];
        run.back().to = place[i];
    }
    for (Blocks<Moving> &run : runs) {
        for (const Moving &m : run) {
            spill_poll();
            tris[size_t(m.to)] = m.t;
        }
        run.clear();
    }
}

void hsspatial(Set &s)
{
    double xlo = 1e300, xhi = -1e300, ylo = 1e300, yhi = -1e300;
    for (const Tri &t : s.tris) {
        if (t.flat)
            continue;
        xlo = std::min(xlo, double(t.xlo)), xhi = std::max(xhi, double(t.xhi));
        ylo = std::min(ylo, double(t.ylo)), yhi = std::max(yhi, double(t.yhi));
    }
    double fx = finitescale(65535, xhi - xlo), fy = finitescale(65535, yhi - ylo);
    Big<std::pair<uint32_t, int32_t>> key(s.tris.size());
    for (size_t i = 0; i < s.tris.size(); i++) {
        const Tri &t = s.tris[i];
        double cx = unitclamp(((double(t.xlo) + t.xhi) / 2 - xlo) * fx, 65535);
        double cy = unitclamp(((double(t.ylo) + t.yhi) / 2 - ylo) * fy, 65535);
        key[i] = {spread(uint32_t(cx)) | spread(uint32_t(cy)) << 1, int32_t(i)};
    }
    std::sort(key.begin(), key.end());
    if (spill_infile()) {
        // The records in the file: read in order into runs by where they go, then each run put
        // in place, so that every pass reads and writes near where it did last.
        permutebyruns(s.tris, key);
        return;
    }
    // In place, cycle by cycle of the permutation: place i takes the triangle at key[i].
    Big<char> placed(s.tris.size(), 0);
    for (size_t i = 0; i < s.tris.size(); i++) {
        if (placed[i])
            continue;
        Tri first = s.tris[i];
        size_t at = i;
        for (size_t from = size_t(key[at].second); from != i; at = from, from = size_t(key[at].second)) {
            s.tris[at] = s.tris[from];
            placed[at] = 1;
        }
        s.tris[at] = first;
        placed[at] = 1;
    }
}

void hsstore(PassRecord &pass, const Set &s, const Big<int32_t> &order)
{
    int32_t h = 0;
    for (int32_t i : order)
        puthandle(pass, h++, s.tris[i].word);
    for (size_t i = 0; i < s.empty.size(); i++)
        puthandle(pass, h++, 0);
    pager_lend(pass, 0);
}

HsCounts hscounts(const Set &s)
{
    return {s.tested, s.cut};
}

// The directory of the page file, where the stages' file goes.
static std::string pagedir()
{
    std::string dir = pagepath;
    size_t slash = dir.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
}

// What the memory budget leaves the stages beside the face store (or a small floor).
static int64_t stageroom()
{
    return std::max<int64_t>(membudget() - memstate.memreserve - memstate.memused, stage_floor);
}

int64_t hsspare()
{
    return stageroom() - int64_t(spill_held());
}

bool hsroom(PassRecord &pass, int64_t extra)
{
    int64_t room = stageroom();
    int err = 0;
    if (spill_infile())
        spill_setlimit(size_t(room));
    else if (int64_t(spill_held()) + extra > room)
        err = spill_tofile(pagedir().c_str(), size_t(room));
    if (!err)
        err = spill_error();
    if (!err)
        return true;
    if (!pass.ioerror) {
        std::string text = "Cannot keep the full render's work in a file in " + pagedir() + ": " +
                           std::strerror(err) + ". The picture is stopped.";
        notemsg(text.c_str());
    }
    pass.ioerror = 1;
    return false;
}

bool hsbreak(PassRecord &pass)
{
    spill_poll();
    if (++pass.breakpolls < break_every)
        return breakflag != 0;
    pass.breakpolls = 0;
    return passbrk() != 0;
}

}  // namespace facet::hs
