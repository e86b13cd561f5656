// exactcheck [options] DRAWING: renders the drawing with the full render and with a plain
// depth-tested reference and prints, view by view, the share of interior pixels (off every
// edge by more than two pixels) where the two differ, then the worst view. The views are the
// drawing's shots, or a ring around the scene: eight directions at 30 degrees elevation, one
// from above and one from below. Every face gets a colour of its own as far as the colours go.
// Pixels where the reference itself meets faces of two colours at one depth (within two
// single-precision steps: coincident faces) are ties, left out of the count where the render
// shows one of the two.
//   -ring          the ring of views even when the drawing has shots
//   -round N       coordinates written with N significant digits and read back first
//   -size WxH      picture size (default 800x600)
//   -grid G        vertices in 1/G pixel steps, as a device with a finer grid gets them (default 1)
//   -lines         also the line drawing, of a second render in the drawing's own colours
//                  (so that what the line rules say of faces of one colour is checked): the
//                  share of drawn line pixels more than two pixels from every boundary of two
//                  faces in the reference (an edge seen through a face), and of boundary pixels
//                  that far from every line (an edge left out), boundaries between flat
//                  neighbours of one colour (within the crease angle, along a whole side or a
//                  part of one) being no edges;
//                  with -dump, VIEW-lines.png of the worst (both counted): red a line seen
//                  through a face, blue an edge left out
//   -dump DIR      PNGs of the render and the reference of the worst view into DIR
//   -pictures DIR  a PNG of every view's render into DIR (VIEW.png)
//   -only VIEW     that view alone
//   -limit P       exit status 1 when a view is more than P per cent wrong (default 0.1)
// Exit status: 0 all views within the limit, 1 a view beyond it, 2 the drawing or a render
// failed.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exactcheck_ref.h"
#include "drivers/rhard.h"
#include "pipeline/edgesides.h"
#include "pipeline/project.h"
#include "scene/drwload.h"
#include "pipeline/scenefile.h"
#include "shell/globals.h"

using namespace facet;
using namespace exactref;

namespace {


struct Options {
    bool ring = false;
    int digits = 0;
    int w = 800, h = 600;
    int grid = 1;
    bool lines = false;
    std::string dump, pictures, only;
    double limit = 0.1;
    const char *drawing = nullptr;
};

int usage()
{
    std::fprintf(stderr, "usage: exactcheck [-ring] [-round N] [-size WxH] [-grid G] [-lines] [-dump DIR] [-pictures DIR] [-only VIEW] [-limit P] DRAWING\n");
    return 2;
}

bool parse(int argc, char **argv, Options &o)
{
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool more = i + 1 < argc;
        if (a == "-ring")
            o.ring = true;
        else if (a == "-round" && more)
            o.digits = std::atoi(argv[++i]);
        else if (a == "-size" && more) {
            if (std::sscanf(argv[++i], "%dx%d", &o.w, &o.h) != 2 || o.w < 16 || o.h < 16 || o.w > 8000 ||
                o.h > 8000)
                return false;
        } else if (a == "-lines") {
            o.lines = true;
            rhardlines = RHARD_LINES;   // the pass decides the edges for a line drawing
        } else if (a == "-grid" && more) {
            o.grid = std::atoi(argv[++i]);
            if (o.grid < 1 || o.grid > 16) return false;
        } else if (a == "-dump" && more)
            o.dump = std::string(argv[++i]) + "/";
        else if (a == "-pictures" && more)
            o.pictures = std::string(argv[++i]) + "/";
        else if (a == "-only" && more)
            o.only = argv[++i];
        else if (a == "-limit" && more)
            o.limit = std::atof(argv[++i]);
        else if (a[0] != '-' && !o.drawing)
            o.drawing = argv[i];
        else
            return false;
    }
    return o.drawing && (o.digits == 0 || (o.digits >= 1 && o.digits <= 9)) &&
           long(o.grid) * std::max(o.w, o.h) <= 32767;
}

std::vector<View> shots(const Scene &s)
{
    std::vector<View> out;
    for (const SceneShot &sh : s.shots) {
        const ViewRecord &r = s.views[size_t(sh.view)];
        View v{sh.name, {r.target[0], r.target[1], r.target[2]}, {r.camera[0], r.camera[1], r.camera[2]}};
        out.push_back(v);
    }
    return out;
}

}  // namespace

// A fresh folder for the work files (under $TMPDIR or /tmp), ending in '/'; "" when none.
static std::string workdir()
{
    const char *base = std::getenv("TMPDIR");
    std::string t = std::string(base && *base ? base : "/tmp") + "/exactcheckXXXXXX";
    return mkdtemp(t.data()) ? t + "/" : std::string();
}

int main(int argc, char **argv)
{
    Options o;
    if (!parse(argc, argv, o))
        return usage();
    Scene s;
    sceneinit(s);
    std::string err;
    if (!drwread(o.drawing, s, err)) {
        std::fprintf(stderr, "exactcheck: %s\n", err.c_str());
        return 2;
    }
    if (o.digits)
        roundscene(s, o.digits);
    Scene own = s;   // the drawing's colours, for the line drawing
    scattercolours(s);
    std::string dir = workdir();
    if (dir.empty()) {
        std::fprintf(stderr, "exactcheck: cannot make a folder for the work files\n");
        return 2;
    }
    useworkdir(dir);
    const std::string facespath = scenepath, linespath = dir + "lines.scn";
    if (!scenewrite(facespath.c_str(), s, err) || (o.lines && !scenewrite(linespath.c_str(), own, err))) {
        std::fprintf(stderr, "exactcheck: %s\n", err.c_str());
        return 2;
    }
    std::vector<Tri> tris = scenetris(s), owntris = o.lines ? scenetris(own) : std::vector<Tri>{};
    std::vector<int> faceids = o.lines ? sceneedgeids(own, EDGECREASE_DEFAULT) : std::vector<int>{};
    std::vector<View> views = o.ring || s.shots.empty() ? ringviews(s) : shots(s);
    stereoset.stereoon = 0;
    std::printf("%s: %zu triangles%s\n", o.drawing, tris.size(), o.digits ? ", coordinates rounded" : "");
    double worst = -1, linesworst = 0, linesdumped = -1;
    std::string worstname;
    Check worstcheck;
    bool failed = false;
    for (const View &v : views) {
        if (!o.only.empty() && v.name != o.only)
            continue;
        auto t0 = std::chrono::steady_clock::now();
        Check c = checkview(tris, v.target, v.eye, int16_t(o.w), int16_t(o.h), int16_t(o.grid));
        if (o.lines) {
            std::snprintf(scenepath, sizeof scenepath, "%s", linespath.c_str());
            Check l = checkview(owntris, v.target, v.eye, int16_t(o.w), int16_t(o.h), int16_t(o.grid), &faceids);
            std::snprintf(scenepath, sizeof scenepath, "%s", facespath.c_str());
            c.rendered = c.rendered && l.rendered;
            c.lines = std::move(l.lines);
        }
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double share = c.tally.interior ? 100.0 * double(c.tally.wrong) / double(c.tally.interior) : 0;
        std::printf("  %-12s %8.4f %% wrong  (%ld of %ld interior pixels, %ld ties left out, %.2f s)%s\n",
                    v.name.c_str(), share, c.tally.wrong, c.tally.interior, c.tally.ties, secs,
                    c.rendered ? "" : "  render failed");
        if (o.lines) {
            const LineTally &l = c.lines;
            double off = l.drawn ? 100.0 * double(l.off) / double(l.drawn) : 0;
            double missed = l.boundary ? 100.0 * double(l.missed) / double(l.boundary) : 0;
            std::printf("  %-12s %8.4f %% of line pixels off every edge (%ld of %ld), %.4f %% of edge pixels "
                        "without a line (%ld of %ld)\n",
                        "", off, l.off, l.drawn, missed, l.missed, l.boundary);
            if (off + missed > linesdumped && !o.dump.empty()) {
                linesdumped = off + missed;
                std::vector<uint32_t> up(l.picture.size());   // rows top down
                for (int y = 0; y < o.h; y++)
                    std::copy_n(&l.picture[size_t(o.h - 1 - y) * o.w], o.w, &up[size_t(y) * o.w]);
                if (pngwrite32((o.dump + v.name + "-lines.png").c_str(), o.w, o.h, up.data()) != 1)
                    std::fprintf(stderr, "exactcheck: cannot write the pictures into %s\n", o.dump.c_str());
            }
            linesworst = std::max(linesworst, off);
        }
        std::fflush(stdout);
        failed |= !c.rendered;
        if (!o.pictures.empty() && !dumppng(c.got, o.pictures + v.name + ".png"))
            std::fprintf(stderr, "exactcheck: cannot write the pictures into %s\n", o.pictures.c_str());
        if (share > worst) {
            worst = share, worstname = v.name;
            if (!o.dump.empty())
                worstcheck = std::move(c);
        }
    }
    std::printf("  worst: %s %.4f %%\n", worstname.c_str(), worst);
    if (o.lines) std::printf("  worst line drawing: %.4f %% of line pixels off every edge\n", linesworst);
    if (!o.dump.empty()) {
        std::string base = o.dump + worstname;
        if (!dumppng(worstcheck.got, base + "-got.png") || !dumppng(worstcheck.ref, base + "-ref.png"))
            std::fprintf(stderr, "exactcheck: cannot write the pictures into %s\n", o.dump.c_str());
    }
    std::error_code ec;
    if (std::filesystem::remove_all(dir, ec) == static_cast<std::uintmax_t>(-1) || ec)
        std::fprintf(stderr, "exactcheck: cannot remove %s\n", dir.c_str());
    if (failed)
        return 2;
    return worst > o.limit || linesworst > o.limit ? 1 : 0;
}
