// hidden_bench.cpp -- the hidden-surface stages on generated scenes of 1,000, 10,000 and 50,000
// triangles: a wavy surface seen at a slant (one mesh, hiding itself) and a soup of small
// triangles crossing each other. Prints each stage's time and triangles per second.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "../tests/pipeline/zref.h"
#include "pipeline/hidden.h"
#include "shell/globals.h"

using namespace facet;
using zref::RefTri;

// Builds a scene with surface or soup, loads it into the global pass and times each stage that
// then works on that pass. main opens the pager before a round and closes it after, so no round
// reuses another's store. Within a round the order is fixed: store, depthorder, the option stage
// with a second depthorder in the second half of the runs, then the final stage. row prints a
// stage's time together with the triangle count it left behind.
static std::vector<RefTri> surface(int n)
{
    // Two triangles a cell, rounded down to whole cells: n = 1000 gives 22 cells a side and 968
    // triangles.
    int side = std::max(2, int(std::sqrt(n / 2.0)));
    std::vector<RefTri> s;
    auto at = [side](int i, int j, double *p) {
        double u = -4 + 8.0 * i / side, w = -4 + 8.0 * j / side;
        double h = 0.6 * std::sin(1.7 * u) * std::cos(1.3 * w);
        p[0] = u, p[1] = 0.5 * w + h, p[2] = -0.8 * w + 0.5 * h;   // tilted toward the viewer
    };
    for (int i = 0; i < side && int(s.size()) < n; i++)
        for (int j = 0; j < side && int(s.size()) < n; j++) {
            RefTri a, b;
            // Both triangles take the diagonal's ends from the same grid indexes, so their shared
            // edge matches exactly and leaves no gap.
            at(i, j, a.v[0]), at(i + 1, j, a.v[1]), at(i + 1, j + 1, a.v[2]);
            at(i, j, b.v[0]), at(i + 1, j + 1, b.v[1]), at(i, j + 1, b.v[2]);
            // The two halves of a cell share an id, kept within 1 to 30000 so that it fits
            // int16_t.
            a.id = b.id = int16_t(1 + (i * side + j) % 30000);
            s.push_back(a);
            if (int(s.size()) < n)
                s.push_back(b);
        }
    return s;
}

static std::vector<RefTri> soup(int n)
{
    std::vector<RefTri> s;
    uint32_t seed = 777;
    auto rnd = [&seed](double lo, double hi) {
        // The fixed seed and wrapping 32-bit arithmetic give the same soup on each run; the upper
        // 24 bits divided by 2^24 lie in [0, 1).
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * ((seed >> 8) / 16777216.0);
    };
    double r = 8.0 / std::sqrt(double(n)) * 1.2;   // about four layers deep everywhere
    for (int k = 0; k < n; k++) {
        double cx = rnd(-4, 4), cy = rnd(-4, 4), cz = rnd(-2, 2);
        RefTri t;
        for (auto &v : t.v)
            v[0] = cx + rnd(-r, r), v[1] = cy + rnd(-r, r), v[2] = cz + rnd(-r, r);
        // Ids repeat in large scenes: triangle 30000 gets id 1 again.
        t.id = int16_t(1 + k % 30000);
        s.push_back(t);
    }
    return s;
}

static double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

static void row(const char *scene, int n, const char *stage, double secs, int32_t tris)
{
    std::printf("%-8s %6d  %-12s %8.1f ms  %10.0f tri/s  (%d triangles after)\n", scene, n, stage,
                secs * 1e3, n / std::max(secs, 1e-9), tris);
}

int main()
{
    char dir[] = "/tmp/hsbenchXXXXXX";
    if (!mkdtemp(dir))
        return 1;
    std::snprintf(pagepath, sizeof pagepath, "%s/facet.pag", dir);
    zref::setview(true, 14);
    for (int option = 0; option < 2; option++)
        for (auto [name, make] : {std::pair<const char *, std::vector<RefTri> (*)(int)>{"surface", surface},
                                   std::pair<const char *, std::vector<RefTri> (*)(int)>{"soup", soup}})
            for (int n : {1000, 10000, 50000}) {
                std::vector<RefTri> scene = make(n);
                // Cleared here so that a failed store in one round is not reported for the next.
                pass.ioerror = 0;
                pager_init(pass);
                auto t0 = std::chrono::steady_clock::now();
                zref::store(scene);
                row(name, n, "store", since(t0), tricount(pass));
                t0 = std::chrono::steady_clock::now();
                depthorder(pass);
                row(name, n, "depthorder", since(t0), tricount(pass));
                // The total starts after store and the first depthorder; with the option it takes
                // in the second depthorder, which has no row of its own.
                auto all = std::chrono::steady_clock::now();
                if (option) {
                    t0 = std::chrono::steady_clock::now();
                    zref::zoption();
                    row(name, n, "optionstage", since(t0), tricount(pass));
                    depthorder(pass);
                }
                // Reset after the option stage, so the pairs and cuts printed below belong to the
                // final stage alone.
                zref::zcounts = {};
                t0 = std::chrono::steady_clock::now();
                zref::zfinal();
                row(name, n, "finalstage", since(t0), tricount(pass));
                row(name, n, option ? "all (option)" : "all", since(all), tricount(pass));
                std::printf("%-8s %6d  pairs tested %d, cut %d%s\n\n", name, n, zref::zcounts.tested, zref::zcounts.cut,
                            pass.ioerror ? "  STORE FAILED" : "");
                pager_term(pass);
            }
    ::rmdir(dir);
    return 0;
}
