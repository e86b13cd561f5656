// pass_bench.cpp -- the whole rendering pass, from reading the work file to the last polygon
// sent, on generated scenes and on a real model, into a device that only counts polygons.
// Prints triangles per second for the quick and the full render.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include <unistd.h>

#include "geometry/trans3d.h"
#include "pipeline/pager.h"
#include "outputs/picture.h"
#include "pipeline/project.h"
#include "render/render.h"
#include "base/binio.h"
#include "platform/platio.h"
#include "model/importer.h"
#include "pipeline/scenefile.h"
#include "shell/globals.h"

using namespace facet;

static long polys;
static DeviceInfo dev;

static void countentry(DeviceRequest *r) {
    if (r->code == REQ_POLY || r->code == REQ_CPOLY) polys++;
    if (r->code == REQ_FNAME) reqput16(r, 0, 0);
}

static void usecamera(const double *target, const double *eye) {
    ViewParameters &v = current_view;
    for (int i = 0; i < 3; i++) v.target[i] = target[i], v.camera[i] = eye[i];
    v.perspective = 1;
    v.clip_left_on = v.clip_right_on = v.clip_top_on = v.clip_bottom_on = 1;
    v.clip_front_on = 1;
    v.auto_front = 1;
    v.proj_limit = 0.9;
    compute_rotation_angles(&v);
    compute_view_distance(&v);
    compute_window(&v);
}

// n random small triangles, written as faces only. A slab whose area grows with n keeps
// the depth complexity of the picture constant (about four layers), as real models do; the
// dense variant packs every n into the same cube, so overlaps grow as n squared.
static void genscene(int n, unsigned seed, bool dense) {
    std::mt19937 rng(seed);
    double side = dense ? 10 : 10 * std::sqrt(n / 1000.0);
    std::uniform_real_distribution<double> c(-side, side), h(-10, 10), d(-0.6, 0.6);
    FILE *fp = std::fopen(scenepath, "wb");
    for (int i = 0; i < n; i++) {
        Binbuf b;
        binput16(b, 4 + 36);
        binput16(b, int16_t(10 + (i % 240)));
        binput16(b, 3);
        double x = c(rng), y = c(rng), z = dense ? c(rng) : h(rng) * 0.3;
        for (int k = 0; k < 3; k++) {
            binputf(b, float(x + d(rng)));
            binputf(b, float(y + d(rng)));
            binputf(b, float(z + d(rng)));
        }
        binwrite(fp, b);
    }
    std::fclose(fp);
}

static void run(const char *name, int16_t mode) {
    polys = 0;
    auto t0 = std::chrono::steady_clock::now();
    int16_t ok = project(mode);
    auto t1 = std::chrono::steady_clock::now();
    double s = std::chrono::duration<double>(t1 - t0).count();
    std::printf("%-28s %-5s %s %7ld triangles drawn  %8.3f s  %10.0f triangles/s\n", name,
                mode == 2 ? "quick" : "full", ok ? "ok  " : "FAIL", polys, s, polys / s);
}

// With an argument only that scene runs (for profiling): "house", or "slab" / "cube" with
// an optional triangle count.
int main(int argc, char **argv) {
    const char *only = argc > 1 ? argv[1] : nullptr;
    const int onlyn = argc > 2 ? std::atoi(argv[2]) : 0;
    auto skip = [&](const char *what, int n) {
        return only && (std::strcmp(only, what) != 0 || (onlyn && n != onlyn));
    };
    char dir[] = "/tmp/passbenchXXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::snprintf(scenepath, sizeof scenepath, "%s/facet.scn", dir);
    std::snprintf(pagepath, sizeof pagepath, "%s/facet.pag", dir);
    dev.xres = 1600;
    dev.yres = 1200;
    dev.aspnum = dev.aspden = 1;
    dev.aspect = 1600.0 / 1200.0;
    dev.cmapsize = 0;
    dev.maxint = 255;
    dev.shades = 16;
    curentry = countentry;
    curdev = &dev;

    const double origin[3] = {0, 0, 0};
    for (int n : {1000, 10000, 50000}) {
        if (skip("slab", n)) continue;
        double r = 10 * std::sqrt(n / 1000.0);
        const double eye[3] = {1.2 * r, -1.6 * r, 1.4 * r};
        genscene(n, unsigned(n), false);
        usecamera(origin, eye);
        char name[40];
        std::snprintf(name, sizeof name, "random slab %d", n);
        run(name, 2);
        run(name, 3);
    }
    for (int n : {1000, 10000, 50000}) {
        if (skip("cube", n)) continue;
        const double eye[3] = {25, -35, 20};
        genscene(n, unsigned(n), true);
        usecamera(origin, eye);
        char name[40];
        std::snprintf(name, sizeof name, "dense cube %d", n);
        run(name, 3);
    }

    const char *ifc = "/usr/share/assimp/models/IFC/AC14-FZK-Haus.ifc";
    if (skip("house", 0)) {
    } else if (access(ifc, R_OK) != 0) {
        std::printf("%s not installed: house skipped\n", ifc);
    } else {
        Scene s;
        sceneinit(s);
        std::string err;
        MeshOptions opt;
        if (!meshimport(ifc, opt, s, err) || !scenewrite(scenepath, s, err)) {
            std::printf("house: %s\n", err.c_str());
        } else {
            double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
            for (size_t i = 0; i < s.verts.size(); i++) {
                lo[i % 3] = std::fmin(lo[i % 3], s.verts[i]);
                hi[i % 3] = std::fmax(hi[i % 3], s.verts[i]);
            }
            double c[3], e[3], r = 0;
            for (int k = 0; k < 3; k++) c[k] = (lo[k] + hi[k]) / 2, r = std::fmax(r, hi[k] - lo[k]);
            e[0] = c[0] + 1.2 * r, e[1] = c[1] - 1.6 * r, e[2] = c[2] + 0.8 * r;
            usecamera(c, e);
            char name[40];
            std::snprintf(name, sizeof name, "IFC house (%d faces)", int(scenefaces(s)));
            run(name, 2);
            run(name, 3);
        }
    }
    std::remove(scenepath);
    rmdir(dir);
    return 0;
}
