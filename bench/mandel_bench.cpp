// mandel_bench.cpp -- times the Mandelbrot explorer's default picture at 1600 x 1200: first on
// a direct-colour device that only counts what it receives (the explorer's own work plus the
// render record stream), then on the real hard-copy device writing a PNG into a private
// temporary folder, or to the file named by the first argument (the whole picture as a user
// gets it).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "drivers/rhard.h"
#include "mandel/mandlset.h"
#include "render/render.h"
#include "render/render_int.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "shell/globals.h"

using namespace facet;

static long polys;

static void nulldevice(DeviceRequest *req)
{
    if (req->code == REQ_CPOLY) polys++;
}

// Best of three runs of the default picture, in seconds; `arg` stands in for a script's
// argument (no forms; for the hard-copy device the picture's file name).
static double timemandel(const char *arg)
{
    const MandelParams start = mandstate.mandparams;
    double best = 1e9;
    for (int run = 0; run < 3; run++) {
        mandstate.mandparams = start;
        polys = 0;
        scriptarg = arg;
        auto t0 = std::chrono::steady_clock::now();
        mandelset();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    mandstate.mandparams = start;
    return best;
}

int main(int argc, char **argv)
{
    static DeviceInfo dev{};
    dev.xres = 1600;
    dev.yres = 1200;
    dev.aspnum = dev.aspden = 1;
    dev.aspect = 1600.0 / 1200.0;
    dev.maxint = 255;
    curentry = nulldevice;
    curdev = &dev;
    hardcopy = 1;
    rendconsole = 1;          // no progress on the prompt line

    double best = timemandel("");
    std::printf("mandel: default picture 1600 x 1200, %ld pixels, %d iterations: %.3f s "
                "(%.1f Mpixel/s)\n", polys, mandstate.mandwork.maxiter, best, polys / best / 1e6);

    // The same picture on the hard-copy device, written as a PNG.
    char dir[] = "/tmp/mandelbenchXXXXXX";
    if (!mkdtemp(dir)) return 1;
    // A file named on the command line keeps the picture for a look.
    std::string png = argc > 1 ? argv[1] : std::string(dir) + "/mandel.png";
    rendinit(rhardentry, nullptr);
    rendin.hardentry = curentry;
    rendin.harddev = curdev;
    hardok = 1;
    rendshard();
    best = timemandel(png.c_str());
    std::printf("mandel: the same on the hard-copy device, PNG %ld bytes: %.3f s\n",
                long(std::filesystem::file_size(png)), best);
    rendterm();
    std::filesystem::remove_all(dir);
    return 0;
}
