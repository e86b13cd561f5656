// vecsvg.cpp -- a VecPicture as SVG: one path per colour, its regions' rings as subpaths in
// relative steps (even-odd fill), or the edges as stroked polylines.
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "drivers/vecout.h"

namespace facet {

static void colour(std::string &s, uint32_t rgb) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%06x", unsigned(rgb & 0xffffff));
    s += buf;
}

// One subpath: M x y, then steps of hundredths from the point before; z closes it when ring.
// A point that rounds onto the one before is left out, and a subpath left with no step is not
// written: "M x y l" without one is an error that stops a reader drawing the rest of the path.
static void subpath(std::string &s, const std::vector<VecPt> &pts, bool ring) {
    std::vector<std::pair<long, long>> at;
    at.reserve(pts.size());
    for (const VecPt &p : pts) {
        std::pair<long, long> q{vechund(p.x), vechund(p.y)};
        if (at.empty() || q != at.back()) at.push_back(q);
    }
    if (at.size() < (ring ? 3u : 2u)) return;
    s += 'M';
    vecnum(s, at[0].first);
    s += ' ';
    vecnum(s, at[0].second);
    s += 'l';
    for (size_t k = 1; k < at.size(); k++) {
        long dx = at[k].first - at[k - 1].first, dy = at[k].second - at[k - 1].second;
        if (k > 1 && dx >= 0) s += ' ';
        vecnum(s, dx);
        if (dy >= 0) s += ' ';
        vecnum(s, dy);
    }
    if (ring) s += 'z';
}

// Lines from..to of lines as one path, stroke width w.
static void strokes(std::string &s, const std::vector<std::vector<VecPt>> &lines, size_t from,
                    size_t to, double w, const char *more = "") {
    if (from >= to) return;
    s += "<path stroke-width=\"";
    vecnum(s, vechund(w));
    s += '"';
    s += more;
    s += " d=\"";
    for (size_t i = from; i < to; i++) subpath(s, lines[i], false);
    s += "\"/>\n";
}

std::string vecsvg(const VecPicture &pic, const VecStyle &st) {
    std::string s;
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                  "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"",
                  pic.w, pic.h, pic.w, pic.h);
    s += buf;
    colour(s, pic.background);
    s += "\"/>\n";
    if (!st.lines) {
        auto order = vecbycolour(pic);
        s += "<g fill-rule=\"evenodd\">\n";
        if (st.seal <= 0) {
            for (size_t i = 0; i < order.size();) {
                uint32_t rgb = order[i]->rgb;
                s += "<path fill=\"";
                colour(s, rgb);
                s += "\" d=\"";
                for (; i < order.size() && order[i]->rgb == rgb; i++)
                    for (const auto &ring : order[i]->rings) subpath(s, ring, true);
                s += "\"/>\n";
            }
        } else {
            // Each colour's path once, used twice: stroked in its colour to close the seams,
            // then filled alone over all of them (the background too), so that no colour keeps
            // what its stroke took from a neighbour.
            std::vector<uint32_t> runs;
            s += "<defs>\n";
            for (size_t i = 0; i < order.size();) {
                uint32_t rgb = order[i]->rgb;
                s += "<path id=\"c" + std::to_string(runs.size()) + "\" fill=\"";
                colour(s, rgb);
                s += "\" d=\"";
                for (; i < order.size() && order[i]->rgb == rgb; i++)
                    for (const auto &ring : order[i]->rings) subpath(s, ring, true);
                s += "\"/>\n";
                runs.push_back(rgb);
            }
            s += "</defs>\n<g stroke-linejoin=\"round\" stroke-width=\"";
            vecnum(s, vechund(st.seal));
            s += "\">\n";
            auto use = [&](size_t k, bool stroke) {
                s += "<use xlink:href=\"#c" + std::to_string(k);
                if (stroke) {
                    s += "\" stroke=\"";
                    colour(s, runs[k]);
                }
                s += "\"/>\n";
            };
            for (size_t k = 0; k < runs.size(); k++) use(k, true);
            s += "</g>\n";
            if (!pic.bare.empty()) {
                s += "<path fill=\"";
                colour(s, pic.background);
                s += "\" d=\"";
                for (const auto &ring : pic.bare) subpath(s, ring, true);
                s += "\"/>\n";
            }
            for (size_t k = 0; k < runs.size(); k++) use(k, false);
        }
        s += "</g>\n";
    } else {
        s += "<g fill=\"none\" stroke=\"";
        colour(s, st.ink);
        s += "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
        const VecLines &l = pic.lines;
        if (st.hidden) {
            std::vector<std::vector<VecPt>> dashed = vecdashed(l.hidden, vecdash(st));
            std::string more = " stroke-linecap=\"butt\" stroke-dasharray=\"";
            vecnum(more, vechund(vecdash(st)));
            more += '"';
            strokes(s, dashed, 0, dashed.size(), st.crease, more.c_str());
        }
        strokes(s, l.shown, std::min(l.outlines, l.shown.size()), l.shown.size(), st.crease);
        strokes(s, l.shown, 0, std::min(l.outlines, l.shown.size()), st.width);
        s += "</g>\n";
    }
    s += "</svg>\n";
    return s;
}

}
