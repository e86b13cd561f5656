// vecpdf.cpp -- a VecPicture as a one-page PDF: catalog, page tree, page, and one content
// stream compressed with zlib; the page is the picture at the style's scale (or on its sheet),
// y turned down by the page's matrix so that the paths keep the picture's coordinates.
#include <algorithm>
#include <cstdio>
#include <zlib.h>

#include "drivers/vecout.h"

namespace facet {

// Each byte of 0xRRGGBB becomes an operand from 0 to 1, so 0xff8000 with "rg" (fill; "RG" is
// stroke) gives "1 0.502 0 rg".
static void rgbop(std::string &s, uint32_t rgb, const char *op) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4g %.4g %.4g %s\n", ((rgb >> 16) & 255) / 255.0,
                  ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, op);
    s += buf;
}

// Appends path construction only; the caller adds the painting operator, so many rings or lines
// can share one.
static void pdfpath(std::string &s, const std::vector<VecPt> &pts, bool ring) {
    for (size_t k = 0; k < pts.size(); k++) {
        vecnum(s, vechund(pts[k].x));
        s += ' ';
        vecnum(s, vechund(pts[k].y));
        s += k == 0 ? " m " : " l ";
    }
    s += ring ? "h\n" : "\n";
}

static std::string content(const VecPicture &pic, const VecStyle &st) {
    std::string s;
    char buf[128];
    VecPage pg = vecpage(pic, st);
    // Page y is pg.y + (pic.h - y) * scale: with pic.h 100, scale 0.75 and pg.y 0, y 0 lands at 75
    // and y 100 at 0.
    std::snprintf(buf, sizeof buf, "%.6g 0 0 %.6g %.6g %.6g cm\n", pg.scale, -pg.scale, pg.x, pg.y + pic.h * pg.scale);
    s += buf;
    rgbop(s, pic.background, "rg");
    std::snprintf(buf, sizeof buf, "0 0 %d %d re f\n", pic.w, pic.h);
    s += buf;
    if (!st.lines) {
        if (st.seal > 0) {
            s += "1 j ";
            vecnum(s, vechund(st.seal));
            s += " w\n";
        }
        // Sealed: every colour filled and stroked in its colour to close the seams, then the
        // background and every colour filled alone, so that no colour keeps what its stroke
        // took from a neighbour.
        auto order = vecbycolour(pic);
        // Without a seal only the plain fill pass runs.
        for (int pass = st.seal > 0 ? 0 : 1; pass < 2; pass++) {
            // A stroke spills half its width outward, 0.25 for a seal of 0.5, so the bare
            // background is painted again too.
            if (pass == 1 && st.seal > 0 && !pic.bare.empty()) {
                rgbop(s, pic.background, "rg");
                for (const auto &ring : pic.bare) pdfpath(s, ring, true);
                s += "f*\n";
            }
            for (size_t i = 0; i < order.size();) {
                uint32_t rgb = order[i]->rgb;
                rgbop(s, rgb, "rg");
                if (pass == 0) rgbop(s, rgb, "RG");
                // The inner loop moves i past the whole run of one colour, at least one region, so
                // the outer loop needs no step of its own.
                for (; i < order.size() && order[i]->rgb == rgb; i++)
                    for (const auto &ring : order[i]->rings) pdfpath(s, ring, true);
                s += pass == 0 ? "B*\n" : "f*\n";
            }
        }
        return s;
    }
    rgbop(s, st.ink, "RG");
    s += "1 J 1 j\n";
    const VecLines &l = pic.lines;
    auto strokes = [&](const std::vector<std::vector<VecPt>> &lines, size_t from, size_t to, double w) {
        // An empty range must not emit a stroke operator with no path.
        if (from >= to) return;
        vecnum(s, vechund(w));
        s += " w\n";
        for (size_t i = from; i < to; i++) pdfpath(s, lines[i], false);
        s += "S\n";
    };
    if (st.hidden) {
        std::vector<std::vector<VecPt>> dashed = vecdashed(l.hidden, vecdash(st));
        if (!dashed.empty()) {
            // q and Q confine the dash and the butt caps to hidden lines; round caps would eat
            // into the gaps. One number in the array means equal on and off: crease 1 gives "[4] 0
            // d".
            s += "q 0 J [";
            vecnum(s, vechund(vecdash(st)));
            s += "] 0 d\n";
            strokes(dashed, 0, dashed.size(), st.crease);
            s += "Q\n";
        }
    }
    size_t outlines = std::min(l.outlines, l.shown.size());
    // Painted after hidden lines and before outlines, so that the heavier outlines end up on top.
    strokes(l.shown, outlines, l.shown.size(), st.crease);
    strokes(l.shown, 0, outlines, st.width);
    return s;
}

std::string vecpdf(const VecPicture &pic, const VecStyle &st) {
    std::string raw = content(pic, st);
    // zn goes in as the worst-case capacity and comes back as the length used, hence the resize
    // below. A failure returns an empty string.
    uLongf zn = compressBound(uLong(raw.size()));
    std::string z(zn, '\0');
    if (compress2(reinterpret_cast<Bytef *>(z.data()), &zn,
                  reinterpret_cast<const Bytef *>(raw.data()), uLong(raw.size()), 6) != Z_OK)
        return {};
    z.resize(zn);

    std::string s = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    std::vector<size_t> at;
    char buf[256];
    // Numbers follow call order, and the references written into the bodies (2 0 R, 3 0 R, 4 0 R)
    // depend on it. The offset is noted before the header is written, for the xref table. body is
    // a copy, so reusing buf here is harmless.
    auto object = [&](const std::string &body) {
        at.push_back(s.size());
        std::snprintf(buf, sizeof buf, "%zu 0 obj\n", at.size());
        s += buf;
        s += body;
        s += "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    std::snprintf(buf, sizeof buf,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %g %g] /Contents 4 0 R "
                  "/Resources << >> >>",
                  vecpage(pic, st).w, vecpage(pic, st).h);
    object(buf);
    // Length counts the compressed bytes alone, not the newline before endstream.
    std::snprintf(buf, sizeof buf, "<< /Length %zu /Filter /FlateDecode >>\nstream\n", z.size());
    object(buf + z + "\nendstream");
    size_t xref = s.size();
    // Entry 0 heads the free list, so four objects make five entries.
    std::snprintf(buf, sizeof buf, "xref\n0 %zu\n0000000000 65535 f \n", at.size() + 1);
    s += buf;
    for (size_t off : at) {
        // Every entry must be exactly 20 bytes, which is why a space precedes the newline.
        std::snprintf(buf, sizeof buf, "%010zu 00000 n \n", off);
        s += buf;
    }
    std::snprintf(buf, sizeof buf, "trailer\n<< /Size %zu /Root 1 0 R >>\nstartxref\n%zu\n%%%%EOF\n",
                  at.size() + 1, xref);
    s += buf;
    return s;
}

}
