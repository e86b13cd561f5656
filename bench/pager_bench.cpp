// pager_bench.cpp -- the face store: making items, reading and changing them in handle order,
// for 1,000, 10,000 and 50,000 items, in memory and with a small budget that forces paging.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "shell/globals.h"
#include "base/switcher.h"
#include "../tests/pipeline/testpass.h"

using namespace facet;

// Fills the global pass with n items, then walks their handles twice, once reading and once
// writing, and turns each loop's time into items per second. The sizes run first with a budget of
// 0 and then with 512 KiB, and pager_init and pager_term bracket each round so that it starts from
// an empty store.
static double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int main()
{
    char dir[] = "/tmp/pgbenchXXXXXX";
    if (!mkdtemp(dir))
        return 1;
    std::snprintf(pagepath, sizeof pagepath, "%s/facet.pag", dir);
    for (int64_t budget : {int64_t(0), int64_t(512) * 1024})
        for (int n : {1000, 10000, 50000}) {
            memsetbudget(budget);
            pass.ioerror = 0;
            pass.ntris = 0;
            pager_init(pass);
            auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < n; i++) {
                TriItem *t = getatritem(pass);
                if (!t)
                    break;
                // Filling the whole item puts the cost of writing it into the make time; the mask
                // keeps the fill to one byte, so item 300 is filled with 44.
                std::memset(t, i & 0xFF, sizeof *t);
            }
            double make = since(t0);
            t0 = std::chrono::steady_clock::now();
            for (int h = 0; h < n; h++)
                gettaddr(pass, h, 0);
            double read = since(t0);
            t0 = std::chrono::steady_clock::now();
            // Unlike the read loop, this one passes 1 and stores through the returned address.
            for (int h = 0; h < n; h++)
                gettaddr(pass, h, 1)->colour = int16_t(h);
            double update = since(t0);
            // An I/O error is tested first, so a failed round says FAILED even when paging was on.
            std::printf("%-7s %6d items: make %10.0f/s  read %10.0f/s  update %10.0f/s%s\n",
                        budget ? "paging" : "memory", n, n / make, n / read, n / update,
                        pass.ioerror ? "  FAILED" : memstate.pagingon ? "  (paged)" : "");
            pager_term(pass);
        }
    memsetbudget(0);
    ::rmdir(dir);
    return 0;
}
