// mandel_bench.cpp -- times the Mandelbrot explorer's default picture at 1600 x 1200 on a
// direct-colour device that only counts what it receives, so the figure is the explorer's
// own work plus the render record stream.
#include <chrono>
#include <cstdio>

#include "mandel/mandlset.h"
#include "render/render.h"
#include "scene/shot.h"

using namespace facet;

static long polys;

static void nulldevice(DeviceRequest *req)
{
    if (req->code == REQ_CPOLY) polys++;
}

int main()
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
    scriptarg = "";           // no forms: the current (default) parameters

    const MandelParams start = mandparams;
    double best = 1e9;
    for (int run = 0; run < 3; run++) {
        mandparams = start;
        polys = 0;
        auto t0 = std::chrono::steady_clock::now();
        mandelset();
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        if (s < best) best = s;
    }
    std::printf("mandel: default picture 1600 x 1200, %ld pixels, %d iterations: %.3f s "
                "(%.1f Mpixel/s)\n", polys, mandwork.maxiter, best, polys / best / 1e6);
    return 0;
}
