// rhardpng.cpp -- the hard-copy device's PNG writer: the shapes rasterised in bands of rows at
// SS x SS samples a pixel and averaged down, so edges are antialiased; the bands are made side
// by side on the threads of platthreads.
#include "drivers/rhard_int.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cmath>
#include <memory>
#include <vector>

#include "drivers/devices.h"
#include "drivers/rhard.h"
#include "drivers/vecout.h"
#include "drivers/vecpic.h"
#include "drivers/pngout.h"
#include "drivers/rdisplay.h"
#include "platform/breaks.h"
#include "platform/threads.h"

namespace facet {

// The samples of a row are set a chunk at a time: a chunk no shape has touched is the
// background without being filled, and a pixel row whose chunks are all untouched is averaged
// without reading them.
constexpr int CHUNK = 16 * SS;   // samples of a row in a chunk

// A run of samples x1 .. x2 of a row.
struct Span {
    int x1, x2;
};

// The shapes are drawn nearest first (the reverse of the drawing order): each sample takes the
// first colour it gets, which is the colour the drawing order leaves last, and the samples of
// farther shapes that nearer ones hide are never written.
static_assert(BANDSHARED <= BAND, "a band's rows of sets hold the larger band");

struct Band {
    std::unique_ptr<uint32_t[]> px;  // (xres * SS) x (rows * SS) samples as 0xRRGGBB, read once set
    std::vector<uint8_t> drawn;      // for each sample row and chunk: 1 once its samples are set
    std::vector<uint32_t> blank;     // a chunk of background samples
    std::vector<Span> set[BAND * SS];   // each sample row's samples set so far, in order, apart
    int width;                       // samples in a row
    int chunks;                      // chunks in a row
    int y0, y1;                      // sample rows of the band: y0 .. y1 - 1
    uint32_t colour, background;
};

// Samples x1 .. x2 of band row y take the colour.
static void bandfill(Band &b, int y, int x1, int x2)
{
    uint32_t *line = &b.px[size_t(y) * b.width];
    uint8_t *drawn = &b.drawn[size_t(y) * b.chunks];
    for (int c = x1 / CHUNK; c <= x2 / CHUNK; c++) {
        if (drawn[c]) continue;
        drawn[c] = 1;
        int a = c * CHUNK, e = std::min(b.width, a + CHUNK);
        if (a < x1 || e - 1 > x2) std::fill(line + a, line + e, b.background);   // partly covered
    }
    std::fill(line + x1, line + x2 + 1, b.colour);
}

// The samples of the span not yet set take the colour, and the span joins the row's set runs.
static void bandspan(void *ctx, int y, int x1, int x2)
{
    Band *b = static_cast<Band *>(ctx);
    std::vector<Span> &set = b->set[y - b->y0];
    auto first = std::lower_bound(set.begin(), set.end(), x1 - 1, [](const Span &s, int x) { return s.x2 < x; });
    auto it = first;
    int at = x1, lo = x1, hi = x2;   // the next sample that may be unset; the joined run
    for (; it != set.end() && it->x1 <= x2 + 1; ++it) {
        if (it->x1 > at) bandfill(*b, y - b->y0, at, std::min(x2, it->x1 - 1));
        at = std::max(at, it->x2 + 1);
        lo = std::min(lo, it->x1);
        hi = std::max(hi, it->x2);
    }
    if (at <= x2) bandfill(*b, y - b->y0, at, x2);
    if (first == it) {
        set.insert(first, {lo, hi});
    } else {
        *first = {lo, hi};
        set.erase(first + 1, it);
    }
}

// A coordinate in device units as a sample position: pixel centre c covers sample
// (c + 0.5) * SS - 0.5.
static double sample(int16_t c) { return (rhardpos(c) + 0.5) * SS - 0.5; }

// A polygon of sample positions filled; one whose every sample a nearer shape has set already
// (the box of what it could cover is set in each of its rows) is passed over whole.
static void bandfillpoly(Band &b, int n, const double *x, const double *y)
{
    double top = y[0], bottom = y[0], left = x[0], right = x[0];
    for (int i = 1; i < n; i++) {
        top = std::min(top, y[i]), bottom = std::max(bottom, y[i]);
        left = std::min(left, x[i]), right = std::max(right, x[i]);
    }
    // The rows and samples polyfill can reach, as it rounds.
    int r0 = std::max(b.y0, int(std::ceil(top))), r1 = std::min(b.y1 - 1, int(std::ceil(bottom)) - 1);
    int x1 = std::max(0, int(std::ceil(left))), x2 = std::min(b.width - 1, int(std::ceil(right)) - 1);
    if (r0 > r1 || x1 > x2) return;
    for (int r = r0; r <= r1; r++) {
        const std::vector<Span> &set = b.set[r - b.y0];
        auto it = std::lower_bound(set.begin(), set.end(), x1, [](const Span &sp, int v) { return sp.x2 < v; });
        if (it == set.end() || it->x1 > x1 || it->x2 < x2) {
            polyfill(n, x, y, b.width, b.y0, b.y1, bandspan, &b);
            return;
        }
    }
}

static void bandpoly(Band &b, const Shape &s)
{
    double x[MAXVERT], y[MAXVERT];
    const int16_t *c = &rhardpic.coords[s.at];
    for (int i = 0; i < s.n; i++) {
        x[i] = sample(c[2 * i]);
        y[i] = sample(c[2 * i + 1]);
    }
    bandfillpoly(b, s.n, x, y);
}

// A run of whole pixel cells: every sample of each cell, so neighbouring cells meet exactly.
static void bandcells(Band &b, const Shape &s)
{
    int x = rhardpic.coords[s.at];
    if (x < 0 || x >= rhardpic.xres) return;
    int r0 = std::max(b.y0, s.top * SS), r1 = std::min(b.y1, (s.bottom + 1) * SS);
    for (int y = r0; y < r1; y++) bandspan(&b, y, x * SS, x * SS + SS - 1);
}

// A line one pixel wide with square ends: a thin quadrilateral around the two ends.
static void bandline(Band &b, const Shape &s)
{
    const int16_t *c = &rhardpic.coords[s.at];
    double x0 = sample(c[0]), y0 = sample(c[1]), x1 = sample(c[2]), y1 = sample(c[3]);
    double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    if (len == 0) {
        dx = 1;
        dy = 0;
    } else {
        dx /= len;
        dy /= len;
    }
    double h = SS / 2.0;   // half a pixel along and across the line
    double ax = dx * h, ay = dy * h, nx = -dy * h, ny = dx * h;
    double x[4] = {x0 - ax + nx, x1 + ax + nx, x1 + ax - nx, x0 - ax - nx};
    double y[4] = {y0 - ay + ny, y1 + ay + ny, y1 + ay - ny, y0 - ay - ny};
    bandfillpoly(b, 4, x, y);
}

// The samples of a band averaged down to its rows of the image, rounded to nearest. The sums
// are of whole samples: red and blue side by side in one word (16 samples of 8 bits fit in
// 16 bits), green in another, summed down each column of samples first, then across.
static void averageband(const Band &b, int rows, uint8_t *out)
{
    static_assert(SS * SS * 255 < 65536, "the sums of red and blue share a word");
    constexpr uint32_t N = SS * SS, HALF = N / 2;
    const uint8_t bg[3] = {uint8_t(b.background >> 16), uint8_t(b.background >> 8), uint8_t(b.background)};
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < b.chunks; c++) {
            const int a = c * CHUNK, n = std::min(b.width, a + CHUNK) - a;   // samples a .. a + n - 1
            uint8_t *o = out + (size_t(r) * rhardpic.xres + size_t(a / SS)) * 3;
            const uint32_t *line[SS];
            bool any = false;
            for (int sy = 0; sy < SS; sy++) {
                size_t row = size_t(r) * SS + size_t(sy);
                bool drawn = b.drawn[row * size_t(b.chunks) + size_t(c)];
                line[sy] = drawn ? &b.px[row * size_t(b.width) + size_t(a)] : b.blank.data();
                any |= drawn;
            }
            if (!any) {
                for (int p = 0; p < n / SS; p++, o += 3) o[0] = bg[0], o[1] = bg[1], o[2] = bg[2];
                continue;
            }
            uint32_t rb[CHUNK], g[CHUNK];
            for (int x = 0; x < n; x++) {
                uint32_t sumrb = 0, sumg = 0;
                for (int sy = 0; sy < SS; sy++) {
                    sumrb += line[sy][x] & 0xFF00FF;
                    sumg += line[sy][x] & 0x00FF00;
                }
                rb[x] = sumrb;
                g[x] = sumg;
            }
            for (int p = 0; p < n / SS; p++, o += 3) {
                uint32_t sumrb = 0, sumg = 0;
                for (int sx = 0; sx < SS; sx++) {
                    sumrb += rb[p * SS + sx];
                    sumg += g[p * SS + sx];
                }
                o[0] = uint8_t(((sumrb >> 16) + HALF) / N);
                o[1] = uint8_t(((sumg >> 8) + HALF) / N);
                o[2] = uint8_t(((sumrb & 0xFFFF) + HALF) / N);
            }
        }
}

// The bands rows top .. bottom can touch (a row of margin each side for antialiased edges).
static void bandrange(int top, int bottom, int band, int nbands, int *first, int *last)
{
    *first = std::clamp((top - 1) / band, 0, nbands - 1);
    *last = std::clamp((bottom + 1) / band, 0, nbands - 1);
    if (bottom < -1 || top > rhardpic.yres) *last = *first - 1;   // wholly outside
}

// Rasterises n items on a background, band by band: rows(i, &top, &bottom) tells the rows item i
// touches, draw(b, i) draws it into the band; items are drawn last first (see Band).
template <typename Rows, typename Draw>
static int rasterise(const std::string &path, PlatOut &out, size_t n, uint32_t background, Rows rows,
                     Draw draw)
{
    // Each band's items, in drawing order: counted, then placed (a counting sort). Bands of
    // BAND rows on one thread, of BANDSHARED where several share the cache.
    const int band = platthreads() > 1 ? BANDSHARED : BAND;
    const int nbands = (rhardpic.yres + band - 1) / band;
    std::vector<uint32_t> start(size_t(nbands) + 1, 0);
    int first, last, top, bottom;
    for (size_t i = 0; i < n; i++) {
        rows(i, &top, &bottom);
        bandrange(top, bottom, band, nbands, &first, &last);
        for (int k = first; k <= last; k++) start[size_t(k) + 1]++;
    }
    for (int k = 0; k < nbands; k++) start[size_t(k) + 1] += start[size_t(k)];
    std::vector<uint32_t> items(start.back()), fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < n; i++) {
        rows(i, &top, &bottom);
        bandrange(top, bottom, band, nbands, &first, &last);
        for (int k = first; k <= last; k++) items[fill[size_t(k)]++] = uint32_t(i);
    }

    // The bands side by side, each thread in samples of its own, each band into its own rows.
    auto image = std::make_unique_for_overwrite<uint8_t[]>(size_t(rhardpic.xres) * rhardpic.yres * 3);   // every pixel set
    std::vector<Band> scratch(static_cast<size_t>(platworkers(size_t(nbands))));
    platparallel(size_t(nbands), [&](size_t k, int worker) {
        if (platstopped()) return;   // a break or a stop signal: no file
        Band &b = scratch[size_t(worker)];
        b.width = rhardpic.xres * SS;
        b.chunks = (b.width + CHUNK - 1) / CHUNK;
        if (!b.px) b.px = std::make_unique_for_overwrite<uint32_t[]>(size_t(b.width) * size_t(band) * SS);
        b.background = background;
        b.blank.assign(CHUNK, background);
        int row = int(k) * band, nrows = std::min(band, rhardpic.yres - row);
        b.drawn.assign(size_t(b.chunks) * size_t(nrows) * SS, 0);
        b.y0 = row * SS;
        b.y1 = (row + nrows) * SS;
        for (std::vector<Span> &set : b.set) set.clear();
        for (uint32_t j = start[k + 1]; j-- > start[k];) draw(b, items[j]);
        averageband(b, nrows, &image[size_t(row) * rhardpic.xres * 3]);
    });
    if (platstopped()) {
        out.err = EINTR;
        return 0;
    }
    return pngwrite(path.c_str(), rhardpic.xres, rhardpic.yres, image.get(), &out, platstopped);
}

// A piece of an edge as a quadrilateral of samples.
struct Quad {
    double x[4], y[4];
};

// Pieces of a polyline width image units wide with square ends; dash > 0: only every other
// dash-long stretch of it.
static void linequads(std::vector<Quad> &qs, const std::vector<VecPt> &l, double width, double dash)
{
    double along = 0;   // length of the polyline before the current side
    for (size_t k = 0; k + 1 < l.size(); k++) {
        double x0 = l[k].x, y0 = l[k].y, x1 = l[k + 1].x, y1 = l[k + 1].y;
        double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
        if (len == 0) continue;
        dx /= len, dy /= len;
        double h = width / 2;
        double a = 0;
        while (a < len) {
            double b = len;
            if (dash > 0) {
                double phase = std::fmod(along + a, 2 * dash);
                if (phase >= dash) {
                    a += 2 * dash - phase;
                    continue;
                }
                b = std::min(len, a + dash - phase);
            }
            double ea = a == 0 && dash == 0 ? h : 0, eb = b == len && dash == 0 ? h : 0;
            double ax = x0 + dx * (a - ea), ay = y0 + dy * (a - ea);
            double bx = x0 + dx * (b + eb), by = y0 + dy * (b + eb);
            double nx = -dy * h, ny = dx * h;
            Quad q{{ax + nx, bx + nx, bx - nx, ax - nx}, {ay + ny, by + ny, by - ny, ay - ny}};
            for (int i = 0; i < 4; i++) q.x[i] = q.x[i] * SS - 0.5, q.y[i] = q.y[i] * SS - 0.5;
            qs.push_back(q);
            a = b;
        }
        along += len;
    }
}

// The faces' edges as lines: black ink on white paper, the hidden parts dashed when asked.
static int writelines(const std::string &path, PlatOut &out)
{
    VecLines lines;
    VecStyle st = rhardstyle(rhardlines);
    rhardlinesof(lines, rhardpic.xres, rhardpic.yres, st.hidden);
    std::vector<Quad> qs;
    for (size_t i = 0; i < lines.shown.size(); i++)
        linequads(qs, lines.shown[i], i < lines.outlines ? st.width : st.crease, 0);
    if (st.hidden)
        for (const auto &l : vecdashed(lines.hidden, vecdash(st))) linequads(qs, l, st.crease, vecdash(st));
    auto rows = [&](size_t i, int *top, int *bottom) {
        const Quad &q = qs[i];
        double lo = std::min({q.y[0], q.y[1], q.y[2], q.y[3]}), hi = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
        *top = int(std::clamp(std::floor(lo / SS), -2.0, 32767.0));
        *bottom = int(std::clamp(std::floor(hi / SS), -2.0, 32767.0));
    };
    auto draw = [&](Band &b, uint32_t i) {
        const Quad &q = qs[i];
        b.colour = 0;
        bandfillpoly(b, 4, q.x, q.y);
    };
    return rasterise(path, out, qs.size(), 0xffffff, rows, draw);
}

int writepng(const std::string &path, PlatOut &out)
{
    if (rhardshows() != RHARD_FILLED) return writelines(path, out);
    uint8_t bg[3];
    rhardbackground(bg);
    auto rows = [](size_t i, int *top, int *bottom) {
        *top = rhardpic.shapes[i].top;
        *bottom = rhardpic.shapes[i].bottom;
    };
    auto draw = [](Band &b, uint32_t i) {
        const Shape &s = rhardpic.shapes[i];
        b.colour = rhardpack(s.rgb);
        if (s.kind == SHAPE_CELLS) bandcells(b, s);
        else if (s.kind == SHAPE_LINE) bandline(b, s);
        else bandpoly(b, s);
    };
    return rasterise(path, out, rhardpic.shapes.size(), rhardpack(bg), rows, draw);
}

}
