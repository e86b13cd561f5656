// threads.cpp -- the thread count (FACET_THREADS or the affinity mask) and a parallel loop on
// std::thread: workers started per call take the next index from a shared counter.
#include "platform/threads.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "base/strutil.h"
#include "platform/procs.h"

namespace facet {

static int count = 0;                     // 0: not read yet

int platthreads()
{
    if (count == 0) {
        count = platcores();
        if (const char *s = std::getenv("FACET_THREADS")) {
            count = int(wholesetting(s, THREADSMAX));
            if (count < 0) {
                std::fprintf(stderr, "facet: FACET_THREADS is the number of threads a picture uses, "
                                     "a whole number from 1 to %d; '%s' is not one\n", THREADSMAX, s);
                std::exit(1);
            }
        }
    }
    return count;
}

int platworkers(std::size_t n) { return int(std::min<std::size_t>(std::size_t(platthreads()), n)); }

void platparallel(std::size_t n, const std::function<void(std::size_t i, int worker)> &fn)
{
    int workers = platworkers(n);
    if (workers <= 1) {
        for (std::size_t i = 0; i < n; i++) fn(i, 0);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex lock;
    auto work = [&](int worker) {
        try {
            for (std::size_t i; (i = next.fetch_add(1)) < n;) fn(i, worker);
        } catch (...) {
            std::lock_guard<std::mutex> hold(lock);
            if (!failure) failure = std::current_exception();
            next = n;
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(std::size_t(workers - 1));
    for (int k = 1; k < workers; k++) pool.emplace_back(work, k);
    work(0);
    for (std::thread &t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

}
