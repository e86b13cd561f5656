// scale_bench.cpp -- the rendering pass as scenes grow: random slabs of 100,000, 1,000,000 and
// 4,000,000 small triangles whose area grows with their number, so that the depth complexity
// stays about four layers. Each picture is a whole process at 1600 x 1200: quick and full with
// the default budget, full with a budget of 64 MiB (the store pages), and the depth-buffer
// peer (bench_peers_bench --zbuffer, where it is built beside this program). Prints time and
// peak memory of each, whether the paged picture is the same file, and the exponent of the
// full render's time fitted over the sizes beside that of n log n.
//   bench_scale_bench [FACET [LARGEST]]   FACET: the program to time (default: facet beside
//                                         this one); LARGEST: the last size (default 4,000,000)
// BENCH_RUNS sets the runs of each command (default 1: the large scenes take a while).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "benchrun.h"

using namespace benchrun;

namespace {

// n random triangles, corners within 0.6 of a centre, in a slab of side 20 sqrt(n / 1000) and
// height 6, seen from above at a distance that grows with the side; as face lines of a drawing.
bool writeslab(const std::string &path, long n)
{
    std::mt19937 rng{unsigned(n)};
    double side = 10 * std::sqrt(n / 1000.0);
    std::uniform_real_distribution<double> c(-side, side), h(-3, 3), d(-0.6, 0.6);
    FILE *fp = std::fopen(path.c_str(), "w");
    if (!fp)
        return false;
    std::fprintf(fp, "camera main target 0 0 0 eye %.6g %.6g %.6g\n", 1.2 * side, -1.6 * side, 1.4 * side);
    for (long i = 0; i < n; i++) {
        double x = c(rng), y = c(rng), z = h(rng);
        std::fprintf(fp, "face %ld", 10 + i % 240);
        for (int k = 0; k < 3; k++)
            std::fprintf(fp, " %.4f %.4f %.4f", x + d(rng), y + d(rng), z + d(rng));
        std::fputc('\n', fp);
    }
    return std::fclose(fp) == 0;
}

bool samefile(const std::string &a, const std::string &b)
{
    std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
    std::string ta((std::istreambuf_iterator<char>(fa)), {}), tb((std::istreambuf_iterator<char>(fb)), {});
    return fa && fb && !ta.empty() && ta == tb;
}

// Least-squares slope of log y over log x.
double slope(const std::vector<double> &x, const std::vector<double> &y)
{
    double n = double(x.size()), sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < x.size(); i++) {
        double lx = std::log(x[i]), ly = std::log(y[i]);
        sx += lx, sy += ly, sxx += lx * lx, sxy += lx * ly;
    }
    double den = n * sxx - sx * sx;
    return den != 0 ? (n * sxy - sx * sy) / den : 0;
}

void row(const char *what, long n, const Run &r, const char *note = "")
{
    std::printf("%-10ld %-22s %9.2f s %8ld MiB%s%s\n", n, what, r.secs, r.peakkib / 1024, r.ok ? "" : "  (failed)",
                note);
}

}  // namespace

int main(int argc, char **argv)
{
    std::string self = std::filesystem::canonical("/proc/self/exe").string();
    std::filesystem::path here = std::filesystem::path(self).parent_path();
    std::string facet = argc > 1 ? argv[1] : (here / "facet").string();
    long largest = argc > 2 ? std::atol(argv[2]) : 4000000;
    std::string peer = (here / "bench_peers_bench").string();
    bool havepeer = access(peer.c_str(), X_OK) == 0;
    const char *runsenv = std::getenv("BENCH_RUNS");
    int runs = runsenv ? std::max(1, std::atoi(runsenv)) : 1;
    if (access(facet.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "bench: needs %s\n", facet.c_str());
        return 1;
    }
    char dirt[] = "/tmp/scalebenchXXXXXX";
    if (!mkdtemp(dirt))
        return 1;
    std::string dir = std::string(dirt) + "/";
    std::printf("%u cores; medians of %d runs, whole processes, 1600x1200, one core each%s\n",
                std::thread::hardware_concurrency(), runs, havepeer ? "" : "; no depth-buffer peer built");
    std::printf("%-10s %-22s %11s %12s\n", "triangles", "work", "time", "peak");
    std::vector<double> sizes, fulls;
    bool ok = true;
    for (long n : {100000L, 1000000L, 4000000L}) {
        if (n > largest)
            break;
        std::string drw = dir + "slab.drw";
        if (!writeslab(drw, n))
            return 1;
        auto picture = [&](const char *mode, const std::string &out, const std::string &memory) {
            Child child;
            child.memory = memory;
            return median({facet, "--render", drw, mode, "--shot", "main", "--size", "1600x1200", "--jobs", "1",
                           "--quiet", "-o", out},
                          runs, child);
        };
        Run quick = picture("--quick", dir + "quick.png", "");
        Run full = picture("--full", dir + "full.png", "");
        Run paged = picture("--full", dir + "paged.png", "65536");
        row("quick", n, quick);
        row("full", n, full);
        row("full, 64 MiB budget", n, paged, samefile(dir + "full.png", dir + "paged.png") ? "  same picture"
                                                                                          : "  OTHER PICTURE");
        if (havepeer) {
            Run z = median({peer, "--zbuffer", drw, dir + "peer.png"}, runs);
            char note[40];
            std::snprintf(note, sizeof note, "  full / peer %.2f", full.secs / z.secs);
            row("depth-buffer peer", n, z, note);
        }
        ok &= quick.ok && full.ok && paged.ok;
        sizes.push_back(double(n));
        fulls.push_back(full.secs);
    }
    if (sizes.size() >= 2) {
        std::vector<double> nlogn;
        for (double n : sizes)
            nlogn.push_back(n * std::log(n));
        std::printf("full render: time grows as n^%.2f (n log n over these sizes: n^%.2f)\n", slope(sizes, fulls),
                    slope(sizes, nlogn));
    }
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
