// vecpic_bench.cpp -- visible regions and edges of dense painter's-order pictures, and the SVG
// and PDF written from them: a generated heap of 6,000 boxes (36,000 triangles, 1600 x 1200)
// and, when the assimp test models are installed, the IFC house's full render captured from
// the pass. Prints times and file sizes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "../tools/exactcheck_ref.h"
#include "drivers/vecout.h"
#include "drivers/vecpic.h"
#include "model/importer.h"

using namespace facet;

// Times how long painter's-order polygons take to become regions and lines, and to be written as
// SVG and PDF. boxes() and house() each give a polygon list in picture coordinates, and run()
// takes either list through the same steps and prints two lines of results. house() gives an empty
// list when one of its steps fails, and main() then skips that run. With VEC_DUMP set, run() also
// saves the files beside a painted PNG.
static double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Boxes seen from a corner, each three faces of two triangles, farthest first.
static std::vector<VecPoly> boxes(int n, int w, int h) {
    std::vector<VecPoly> polys;
    uint32_t seed = 12345;
    // The fixed seed and the 32-bit wrap-around give the same heap on every run, so times can be
    // compared. Dividing by 2^32 keeps the result in 0 up to but not including 1.
    auto rnd = [&seed]() { return (seed = seed * 1664525u + 1013904223u) / 4294967296.0; };
    const uint32_t shade[3] = {0xe0d0a0, 0x9080c0, 0x405070};
    for (int b = 0; b < n; b++) {
        // Multiplying two random numbers favours small boxes: the size lies between 4 and 44, and
        // two draws of 0.5 give 14.
        double s = 4 + 40 * rnd() * rnd(), cx = rnd() * w, cy = rnd() * h;
        double a = s * 0.8660254, hh = s / 2;
        VecPt c{cx, cy};
        // The outline is a regular hexagon of radius s, going from the top corner through the
        // right side, since y runs down; 0.8660254 is the sine of 60 degrees.
        VecPt rim[6] = {{cx, cy - s}, {cx + a, cy - hh}, {cx + a, cy + hh},
                        {cx, cy + s}, {cx - a, cy + hh}, {cx - a, cy - hh}};
        for (int f = 0; f < 3; f++) {
            // Each face spans three neighbouring corners and the centre. Face 0 takes corners 5,
            // 0, 1, face 1 takes 1, 2, 3 and face 2 takes 3, 4, 5, so neighbouring faces share a
            // corner.
            VecPt p1 = rim[(2 * f + 5) % 6], p2 = rim[2 * f], p3 = rim[(2 * f + 1) % 6];
            // The two triangles share the diagonal from c to p2, and the zero flag in each falls
            // on that side. Both carry the same face number, for instance 7 for face 1 of box 2.
            polys.push_back({{c, p1, p2}, shade[f], 3 * b + f, {1, 1, 0}});
            polys.push_back({{c, p2, p3}, shade[f], 3 * b + f, {0, 1, 1}});
        }
    }
    return polys;
}

// The IFC house's full render on a capturing device, as the polygons it received.
static std::vector<VecPoly> house(int w, int h) {
    const char *file = "/usr/share/assimp/models/IFC/AC14-FZK-Haus.ifc";
    if (access(file, R_OK) != 0) return {};
    char dir[] = "/tmp/vecbenchXXXXXX";
    if (!mkdtemp(dir)) return {};
    exactref::useworkdir(std::string(dir) + "/");
    stereoset.stereoon = 0;
    Scene s;
    sceneinit(s);
    std::string err;
    MeshOptions opt;
    if (meshimport(file, opt, s, err) != 1 || scenewrite(scenepath, s, err) != 1) {
        std::fprintf(stderr, "house: %s\n", err.c_str());
        return {};
    }
    // The bounds start inside out, so the first vertex replaces them. The index modulo 3 picks the
    // axis, as coordinates lie in x, y, z order.
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30}, c[3], eye[3], reach = 0;
    for (size_t i = 0; i < s.verts.size(); i++)
        lo[i % 3] = std::fmin(lo[i % 3], s.verts[i]), hi[i % 3] = std::fmax(hi[i % 3], s.verts[i]);
    const double towards[3] = {1.2, -1.6, 0.8};
    for (int k = 0; k < 3; k++) c[k] = (lo[k] + hi[k]) / 2, reach = std::fmax(reach, hi[k] - lo[k]);
    // This needs its own loop because reach is the longest side over all three axes. For a 10 by 8
    // by 6 model the eye stands 12, -16 and 8 from the centre.
    for (int k = 0; k < 3; k++) eye[k] = c[k] + reach * towards[k];
    exactref::usedevice(int16_t(w), int16_t(h), 0);
    exactref::usecamera(c, eye, 1);
    auto t0 = std::chrono::steady_clock::now();
    int ok = project(mode_full);
    std::printf("house: full render %.3f s, %zu polygons\n", since(t0), exactref::cap.cpolys.size());
    // The work directory goes before ok is tested, so a failed render leaves none behind; the
    // polygons are already captured in memory.
    std::string rm = std::string("rm -rf ") + dir;
    if (std::system(rm.c_str()) != 0 || ok != 1) return {};
    std::vector<VecPoly> polys;
    for (const ColourPolyRecord &p : exactref::cap.cpolys) {
        VecPoly v;
        // Pixel centres; device y runs up, picture y down.
        for (int k = 0; k < p.n; k++) v.p.push_back({p.x[k] + 0.5, h - 0.5 - p.y[k]});
        auto ch = [&](double t) { return uint32_t(std::lround(std::clamp(t * p.shade, 0.0, 1.0) * 255)); };
        // Clamping holds each channel to 0..255, so the shifted channels cannot overlap. Red 0.5
        // at shade 0.8 gives 102.
        v.rgb = ch(p.red) << 16 | ch(p.green) << 8 | ch(p.blue);
        v.face = int32_t(v.rgb);   // no face numbers yet: one shade of one colour is one face
        polys.push_back(std::move(v));
    }
    return polys;
}

static void run(const char *name, const std::vector<VecPoly> &polys, int w, int h) {
    VecPicture pic;
    pic.w = w, pic.h = h;
    auto t0 = std::chrono::steady_clock::now();
    vecbuild(pic, polys, true, false, false);
    double tr = since(t0);
    t0 = std::chrono::steady_clock::now();
    std::string svg = vecsvg(pic, {});
    double ts = since(t0);
    t0 = std::chrono::steady_clock::now();
    std::string pdf = vecpdf(pic, {});
    double tp = since(t0);
    std::printf("%-6s %6zu polygons: regions %.3f s (%zu), SVG %.3f s %zu bytes, PDF %.3f s %zu bytes\n",
                name, polys.size(), tr, pic.regions.size(), ts, svg.size(), tp, pdf.size());
    // Lines are built in a second picture, so their time and file size stay apart from those of
    // the regions.
    VecPicture lines;
    lines.w = w, lines.h = h;
    t0 = std::chrono::steady_clock::now();
    vecbuild(lines, polys, false, true, true);
    double tl = since(t0);
    VecStyle st;
    st.lines = st.hidden = true;
    std::string lsvg = vecsvg(lines, st);
    std::printf("%-6s lines and hidden lines %.3f s: SVG %zu bytes\n", name, tl, lsvg.size());
    // The value is put before the name as it stands, so a directory needs its closing slash:
    // "out/" gives out/boxes.svg, while "out" gives outboxes.svg.
    if (const char *keep = std::getenv("VEC_DUMP")) {
        std::string base = std::string(keep) + name;
        vecsave((base + ".svg").c_str(), svg, nullptr);
        vecsave((base + ".pdf").c_str(), pdf, nullptr);
        vecsave((base + "-lines.svg").c_str(), lsvg, nullptr);
        // The painter's picture of the same polygons, to hold the files' rasters against.
        struct Raw {
            int n;
            std::vector<double> x, y;
            uint32_t rgb;
        };
        std::vector<Raw> raw;
        for (const VecPoly &q : polys) {
            Raw r{int(q.p.size()), {}, {}, q.rgb};
            for (VecPt p : q.p) r.x.push_back(p.x), r.y.push_back(p.y);
            raw.push_back(std::move(r));
        }
        // Each polygon's colour serves as its id, so the painted ids can be used directly as
        // pixels.
        auto im = exactref::painter(raw, w, h, [](const Raw &r) { return int(r.rgb); });
        std::vector<uint32_t> px(im.id.size());
        // Colours have 24 bits and stay non-negative as int, which leaves negative ids free to
        // select the background.
        for (size_t i = 0; i < px.size(); i++) px[i] = im.id[i] < 0 ? pic.background : uint32_t(im.id[i]);
        pngwrite32((base + "-painter.png").c_str(), w, h, px.data());
    }
}

int main() {
    run("boxes", boxes(6000, 1600, 1200), 1600, 1200);
    std::vector<VecPoly> h = house(1600, 1200);
    if (h.empty()) std::printf("house: not installed or not rendered\n");
    else run("house", h, 1600, 1200);
    return 0;
}
