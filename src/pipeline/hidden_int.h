// hidden_int.h -- private records of the hidden-surface stages (HIDDEN): the working copy of
// the triangles a stage keeps (in blocks, the store's corners as they stand), the screen grid
// that finds overlapping pairs, and the plane tests and cuts that depthorder, optionstage and
// finalstage share.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "geometry/vgeom.h"
#include "platform/spillmem.h"

#include "pipeline/hidden.h"

namespace facet {
struct PassRecord;
}

namespace facet::hs {

// One triangle of the working copy. The corners are the store's single-precision ones as they
// stand (so are the bounds, their least and largest); the plane is worked out in double.
struct Tri {
    // What the screen overlap test reads comes first, together.
    bool flat;            // no usable plane or no area on the screen
    uint8_t image;        // stereo image bit (0x80): triangles of different images never meet
    uint8_t edges = 0;    // bit k: side k lies on an edge of the face; bit k + 3: a light one
    float xlo, xhi, ylo, yhi;  // screen bounds
    float sx[3], sy[3];   // projected corners (screen)
    float zlo, zhi;       // depth range
    float v[3][3];        // view-space corners
    double n[3], d;       // plane n.p = d, n unit, the viewer on the positive side
    double area;          // projected area
    int32_t handle;       // handle whose word names the item
    uint32_t word;        // item number + 1
    int32_t rank;         // place in the order the stage started from; pieces inherit it
};

// The stages' large arrays come from SPILLMEM (which the memory budget counts, and which goes
// to a file when the budget is short); small ones from the heap.
constexpr size_t spill_from = 64 * 1024;
template <typename T>
struct Spill {
    using value_type = T;
    Spill() = default;
    template <typename U>
    Spill(const Spill<U> &) {}
    T *allocate(size_t n)
    {
        if (n * sizeof(T) < spill_from)
            return static_cast<T *>(::operator new(n * sizeof(T)));
        if (void *p = spill_get(n * sizeof(T)))
            return static_cast<T *>(p);
        throw std::bad_alloc();
    }
    void deallocate(T *p, size_t n)
    {
        if (n * sizeof(T) < spill_from)
            ::operator delete(p);
        else
            spill_put(p, n * sizeof(T));
    }
    template <typename U>
    bool operator==(const Spill<U> &) const { return true; }
};
template <typename T>
using Big = std::vector<T, Spill<T>>;
// n bytes from SPILLMEM (spill_from or more), given back with their owner.
struct SpillFree {
    size_t n;
    void operator()(uint8_t *p) const { spill_put(p, n); }
};
using SpillBytes = std::unique_ptr<uint8_t[], SpillFree>;
inline SpillBytes spillbytes(size_t n)
{
    auto *p = static_cast<uint8_t *>(spill_get(n));
    if (!p)
        throw std::bad_alloc();
    return SpillBytes(p, SpillFree{n});
}

// An array in blocks of a fixed size (64 KiB or more, so that SPILLMEM holds them): it grows
// without a copy of it all, and an element stays where it is. The triangles of the working
// copy and the stages' other arrays that grow with the pieces. (An RAII helper: a vector's
// reading, block by block.)
template <typename T, int Shift = (sizeof(T) >= 16 ? 12 : sizeof(T) >= 4 ? 14 : 16)>
struct Blocks {
    static constexpr int shift = Shift;
    static constexpr size_t per = size_t(1) << shift;
    std::vector<T *> blocks;
    size_t n = 0;
    Blocks() = default;
    Blocks(const Blocks &) = delete;
    Blocks &operator=(const Blocks &) = delete;
    Blocks(Blocks &&o) noexcept : blocks(std::move(o.blocks)), n(std::exchange(o.n, 0)) { o.blocks.clear(); }
    Blocks &operator=(Blocks &&o) noexcept
    {
        if (this != &o) {
            resize(0);
            blocks = std::move(o.blocks), n = std::exchange(o.n, 0);
            o.blocks.clear();
        }
        return *this;
    }
    ~Blocks() { resize(0); }
    T &operator[](size_t i) { return blocks[i >> shift][i & (per - 1)]; }
    const T &operator[](size_t i) const { return blocks[i >> shift][i & (per - 1)]; }
    size_t size() const { return n; }
    bool empty() const { return n == 0; }
    T &back() { return (*this)[n - 1]; }
    void resize(size_t m)
    {
        size_t want = (m + per - 1) >> shift;
        while (blocks.size() < want)
            blocks.push_back(std::uninitialized_default_construct_n(Spill<T>().allocate(per), per) - per);
        while (blocks.size() > want) {
            Spill<T>().deallocate(blocks.back(), per);
            blocks.pop_back();
        }
        n = m;
    }
    void resize(size_t m, const T &fill)   // the new elements are fill
    {
        size_t was = n;
        resize(m);
        for (size_t i = was; i < m; i++)
            (*this)[i] = fill;
    }
    void push_back(const T &t)
    {
        resize(n + 1);
        back() = t;
    }
    void clear() { resize(0); }
    template <typename Set, typename E>
    struct At {
        Set *s;
        size_t i;
        E &operator*() const { return (*s)[i]; }
        At &operator++() { return ++i, *this; }
        bool operator!=(const At &o) const { return i != o.i; }
    };
    At<Blocks, T> begin() { return {this, 0}; }
    At<Blocks, T> end() { return {this, n}; }
    At<const Blocks, const T> begin() const { return {this, 0}; }
    At<const Blocks, const T> end() const { return {this, n}; }
};
using Tris = Blocks<Tri>;

// The working copy of the face store.
struct Set {
    Tris tris;
    std::vector<int32_t> empty;  // handles that name no item (kept at the end of the table)
    double size = 1;             // largest view-space extent
    double veps = 0;             // a corner this close to a plane lies on it
    double seps = 0;             // screen overlaps narrower than this are touching edges
    double zc = 0;               // centre of projection on the z axis (perspective)
    double stol = 0;             // a crossing that shows less than this on the screen is no crossing
    double shift = 0;            // x shift of second-image pieces (HsInput::shift)
    int16_t persp = 0;
    bool full = false;           // the store has no room for more pieces
    int32_t tested = 0, cut = 0; // pairs plane-tested, triangles cut
};

// A triangle in a grid cell with the octagon round it inside the cell (its screen box and its
// extents along the diagonals x + y and x - y), in 256ths of the cell's spans rounded outward
// and clamped to them: scanning a cell reads the triangles only of the entries whose octagons
// meet there.
struct Entry {
    int32_t i;
    uint8_t xlo, xhi, ylo, yhi, ulo, uhi, wlo, whi;
};

// Buckets of triangles over the screen: the triangles the grid was made with in one array by
// cell (each cell's in triangle order), those added since in a chain for each cell.
struct Grid {
    double x0 = 0, y0 = 0, cw = 1, ch = 1, icw = 1, ich = 1;   // origin, cell size, its inverse
    int nx = 1, ny = 1;
    Big<uint32_t> start;              // cell c: base[start[c] .. start[c + 1])
    Big<Entry> base;
    struct Added {
        Entry e;
        int32_t next;                 // the next of its cell, -1 after the last
    };
    Big<int32_t> first, last;         // of each cell, into more (-1: none); made with the first
    Big<Added> more;
};

// Vector helpers (3 components)
// (the cross product is geometry/vgeom.h cross3)
template <typename A, typename B>
inline double dot(const A a[3], const B b[3])
{
    return double(a[0]) * b[0] + double(a[1]) * b[1] + double(a[2]) * b[2];
}
// v clamped into [0, hi]; 0 for NaN.
inline double unitclamp(double v, double hi) { return v > 0 ? (v < hi ? v : hi) : 0; }

// Loading and storing
// The stages work on the record of the pass that runs them (its store, its ioerror).
bool hsload(PassRecord &pass, Set &s, const HsInput &in);          // every item, in handle order; false on ioerror
bool hsloadtri(PassRecord &pass, Set &s, int32_t handle, Tri &t);  // one item; false when it cannot be read
void hsspatial(Set &s);                                // neighbours on the screen near in memory
// Triangles of one face drawn twice over (the same corners: a fan over a polygon that comes
// back to its points) are drawn once: the others leave the set, their handles name nothing.
void hsdropdoubles(PassRecord &pass, Set &s);
void hsstore(PassRecord &pass, const Set &s, const Big<int32_t> &order);  // handle table in this order
HsCounts hscounts(const Set &s);                       // the stage's figures
bool hsbreak(PassRecord &pass);                        // polls the break key now and then
// Keeps what the stages hold (their large arrays, SPILLMEM's blocks) in what the memory budget
// leaves beside the face store (or in a small floor): past it the blocks go to a file beside
// the page file, and only that much of them stays in memory. extra: bytes about to be made.
// When the file cannot be made or grow, the user is told, ioerror is set and false returned.
bool hsroom(PassRecord &pass, int64_t extra = 0);
int64_t hsspare();   // what the budget leaves beyond what the stages hold (< 0: short by that much)

// Geometry
// The screen edges of a triangle (edge e from corner e to e + 1): a normal of each, not of unit
// length, its squared length (0 for an edge with no direction, which separates nothing) and
// the triangle's extent along it.
struct Screen {
    double nx[3], ny[3], len2[3], lo[3], hi[3];
};
void hsscreen(const Tri &t, Screen &e);
// The extents of t along the diagonals x + y and x - y (ulo, uhi, wlo, whi): with the screen
// bounds an octagon round it.
inline void hsdiagonals(const Tri &t, double d[4])
{
    double u0 = double(t.sx[0]) + t.sy[0], u1 = double(t.sx[1]) + t.sy[1], u2 = double(t.sx[2]) + t.sy[2];
    double w0 = double(t.sx[0]) - t.sy[0], w1 = double(t.sx[1]) - t.sy[1], w2 = double(t.sx[2]) - t.sy[2];
    d[0] = std::min({u0, u1, u2}), d[1] = std::max({u0, u1, u2});
    d[2] = std::min({w0, w1, w2}), d[3] = std::max({w0, w1, w2});
}
bool hsoverlap(const Set &s, const Tri &a, const Tri &b);  // screen interiors overlap
bool hsoverlapby(const Set &s, const Tri &a, const Screen &ea, const Tri &b);  // the same, ea of a
bool hsoverlapeach(const Set &s, const Tri &a, const Screen &ea, const Tri &b, const Screen &eb);  // ea of a, eb of b
int hsside(const Set &s, const Tri &plane, const Tri &t);  // -1 behind, 1 in front, 0 in, 2 both
// Order of two triangles whose screen interiors overlap: -1 a first, 1 b first, 0 either,
// 2 they pass through each other (only a cut orders them).
int hsrelation(Set &s, const Tri &a, const Tri &b);
bool hstested(const Tri &a, const Tri &b);                 // hsrelation plane-tests the pair
int hsorder(const Set &s, const Tri &a, const Tri &b);     // hsrelation, not counted in tested
// How certain the order of a and b is: the largest depth difference inside their screen
// overlap (infinite for disjoint depth ranges, 0 without an overlap).
double hsgap(const Set &s, const Tri &a, const Tri &b);
// For a pair that passes through each other where neither reaches across the other's plane
// by more than the tolerance (so no cut parts them: planes nearly edge-on): their order at
// the middle of their screen overlap, as hsrelation.
int hsnearer(const Set &s, const Tri &a, const Tri &b);
// a and b pass through each other, each by more than stol on the screen.
bool hsmeet(const Set &s, const Tri &a, const Tri &b);
// Cuts triangle vi by the plane of p; the first piece stays at vi, others are appended and
// listed in pieces. 1 cut, 0 not cut (no straddle, or no room), -1 store failure.
int hscut(PassRecord &pass, Set &s, int32_t vi, const Tri &p, std::vector<int32_t> &pieces);

// Grid: made with every triangle of the set; gridadd adds one made later.
void gridinit(Grid &g, const Set &s);
void gridadd(Grid &g, const Set &s, int32_t i);
void gridspan(const Grid &g, const Tri &t, int &cx0, int &cx1, int &cy0, int &cy1);
int gridcol(const Grid &g, double x);
int gridrow(const Grid &g, double y);

// Worklist over overlapping pairs, on a grid as gridinit left it (the worklist adds the pieces):
// calls pair(x, y) once for every pair of triangles of the same
// image whose screen interiors overlap, also for pieces made on the way (a pair is visited
// again after one of its triangles changed). pair returns -1 on failure, else appends the
// indices it changed or made to `changed`. ctx is passed through. false on failure or break.
// Overlapping pairs whose depth ranges do not overlap go to `apart` instead (behind first);
// with no `apart` they are skipped.
// verdict(s, a, b) reads a pair without changing anything (the worklist works verdicts out on
// several threads, beforehand); pair(x, y, v) acts on the pair with the verdict v of its triangles
// as they are, one pair at a time, in the order of one thread.
using VerdictFn = int (*)(const Set &s, const Tri &a, const Tri &b);
using PairFn = int (*)(PassRecord &pass, Set &s, void *ctx, int32_t x, int32_t y, int verdict, std::vector<int32_t> &changed);
using ApartFn = void (*)(void *ctx, int32_t behind, int32_t front);
bool hsworklist(PassRecord &pass, Set &s, Grid &g, VerdictFn verdict, PairFn pair, ApartFn apart, void *ctx, int16_t progfrom,
                int16_t progto);

// Progress window for long stages (only with a screen).
void hsprogstart(const Set &s, const char *title);
void hsprogshow(int16_t n);
void hsprogend();

}  // namespace facet::hs
