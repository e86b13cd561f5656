// vecfile.cpp -- what the vector writers share: numbers, colour runs, saving the file.
#include "drivers/vecout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/platfile.h"
#include "platform/platio.h"

namespace facet {

// Writes v, a count of hundredths, as the shortest decimal: 1250 gives 12.5, 1205 gives 12.05, -5
// gives -0.05 and 300 gives 3. The digits are filled in backwards from the end of buf.
void vecnum(std::string &s, long v) {
    // Negating in unsigned arithmetic keeps the most negative long from overflowing.
    unsigned long u = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    if (v < 0) s += '-';
    char buf[32];
    char *end = buf + sizeof buf, *p = end;
    unsigned long whole = u / 100, frac = u % 100;
    if (frac % 10) *--p = char('0' + frac % 10);
    if (frac) *--p = char('0' + frac / 10), *--p = '.';
    do *--p = char('0' + whole % 10);
    while (whole /= 10);
    s.append(p, size_t(end - p));
}

// Halves round away from zero: 0.125 becomes 13, -0.125 becomes -13.
long vechund(double v) { return std::lround(v * 100); }

// The pointers lead into pic.regions, so pic must outlive the result and its regions must not be
// moved meanwhile.
std::vector<const VecRegion *> vecbycolour(const VecPicture &pic) {
    std::vector<const VecRegion *> order;
    order.reserve(pic.regions.size());
    for (const VecRegion &r : pic.regions) order.push_back(&r);
    // Stable, so regions of one colour stay in picture order within their run.
    std::stable_sort(order.begin(), order.end(),
                     [](const VecRegion *a, const VecRegion *b) { return a->rgb < b->rgb; });
    return order;
}

std::vector<std::vector<VecPt>> vecdashed(const std::vector<std::vector<VecPt>> &lines, double dash) {
    std::vector<std::vector<VecPt>> out;
    out.reserve(lines.size());
    for (const auto &l : lines) {
        double len = 0;
        for (size_t k = 0; k + 1 < l.size(); k++) len += std::hypot(l[k + 1].x - l[k].x, l[k + 1].y - l[k].y);
        if (len <= 0) continue;
        // Three dashes are the least that shows dash, gap, dash. A shorter line keeps its two
        // outer thirds: 6 long with dash 4 gives 0 to 2 and 4 to 6.
        if (len >= 3 * dash) {
            out.push_back(l);
            continue;
        }
        // The pieces [0, len/3] and [2 len/3, len] of the polyline.
        for (double from : {0.0, 2 * len / 3}) {
            double to = from + len / 3, along = 0;
            std::vector<VecPt> piece;
            for (size_t k = 0; k + 1 < l.size(); k++) {
                VecPt a = l[k], b = l[k + 1];
                double side = std::hypot(b.x - a.x, b.y - a.y);
                double u = std::max(from, along), v = std::min(to, along + side);
                // Equality lets in a side that meets the piece only at a corner, which merely
                // repeats that point.
                if (side > 0 && u <= v) {
                    auto at = [&](double t) { return VecPt{a.x + (b.x - a.x) * (t - along) / side, a.y + (b.y - a.y) * (t - along) / side}; };
                    // Later sides begin where the previous one ended, so only their far end is
                    // added.
                    if (piece.empty()) piece.push_back(at(u));
                    piece.push_back(at(v));
                }
                along += side;
            }
            if (piece.size() >= 2) out.push_back(std::move(piece));
        }
    }
    return out;
}

VecPage vecpage(const VecPicture &pic, const VecStyle &st) {
    double w = std::max(pic.w, 1), h = std::max(pic.h, 1);
    // With no sheet size the page is the picture itself, without margins.
    if (!(st.sheetw > 0 && st.sheeth > 0)) return {w * st.unit, h * st.unit, st.unit, 0, 0};
    double sw = st.sheetw, sh = st.sheeth;
    // Turns the sheet to the picture's orientation; a square picture gets it upright.
    if ((w > h) != (sw > sh)) std::swap(sw, sh);
    const double margin = 72 * 10 / 25.4;
    // The tighter direction decides: 1600 x 1200 on 841.89 x 595.28 gives min(0.491, 0.449).
    double s = std::min((sw - 2 * margin) / w, (sh - 2 * margin) / h);
    return {sw, sh, s, (sw - w * s) / 2, (sh - h * s) / 2};
}

int vecsave(const char *path, const std::string &bytes, std::string *why) {
    PlatOut o;
    if (!platoutopen(o, path)) {
        if (why) *why = platnotcreated(o, "picture");
        return 0;
    }
    if (platwrite(o.fp, bytes.data(), bytes.size()) != bytes.size()) {
        platabandon(o);
        if (why) *why = platnotwritten(o, "picture");
        return 0;
    }
    if (!platcommit(o)) {
        if (why) *why = platnotwritten(o, "picture");
        return 0;
    }
    return 1;
}

}
