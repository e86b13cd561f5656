// threads.cpp -- the thread count (FACET_THREADS or the affinity mask) and a parallel loop on
// a pool of std::thread workers started once: a loop's indices are taken from a shared counter
// by the calling thread and the workers it wakes.
#include "platform/threads.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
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

namespace {

thread_local bool inloop = false;         // this thread runs a loop's fn (a loop inside runs inline)

// One loop at a time: its function, its count and the next index; the workers it wants wake
// for it, take indices until none are left and report when they are through.
struct Pool {
    std::mutex lock;                      // guards the fields below but `next`
    std::condition_variable wake, through;
    std::vector<std::thread> threads;
    pid_t owner = 0;                      // the process the threads belong to (not a forked child)
    const std::function<void(std::size_t, int)> *fn = nullptr;
    std::size_t n = 0;
    std::atomic<std::size_t> next{0};
    long loop = 0;                        // loops started, so a worker joins each loop once
    int wanted = 0, busy = 0;             // workers the loop wants, workers inside it
    std::size_t parked = 0;               // workers that have reached their first wait
    std::atomic<bool> stop{false};        // the program ends: workers leave, loops run inline
    std::exception_ptr failure;
    std::mutex use;                       // held by the thread whose loop the pool runs
};

// Never destroyed: a forked child that exits would wait in vain for the parent's workers to
// leave the pool's condition variables.
Pool &pool = *new Pool;

thread_local bool isworker = false;       // this thread is one of the pool's

// At the program's end the workers leave and are joined, so that no thread of the pool is left
// beside the exit handlers after this one (a leak check among them); a forked child has none.
void poolend()
{
    if (pool.owner != ::getpid() || isworker) return;
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.stop = true;
    }
    pool.wake.notify_all();
    for (std::thread &t : pool.threads) t.join();
    pool.threads.clear();
}

// Indices of the pool's loop until none are left; a failure stops the others taking more.
void take(int worker)
{
    inloop = true;
    try {
        for (std::size_t i; (i = pool.next.fetch_add(1)) < pool.n;) (*pool.fn)(i, worker);
    } catch (...) {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (!pool.failure) pool.failure = std::current_exception();
        pool.next = pool.n;
    }
    inloop = false;
}

void workerrun(int worker)
{
    isworker = true;
    long seen = 0;
    std::unique_lock<std::mutex> hold(pool.lock);
    pool.parked++;
    pool.through.notify_all();
    for (;;) {
        pool.wake.wait(hold, [&] { return pool.stop || (pool.loop != seen && worker < pool.wanted); });
        if (pool.stop) return;
        seen = pool.loop;
        pool.busy++;
        hold.unlock();
        take(worker);
        hold.lock();
        if (--pool.busy == 0) pool.through.notify_all();
    }
}

}  // namespace

void platparallel(std::size_t n, const std::function<void(std::size_t i, int worker)> &fn)
{
    int workers = platworkers(n);
    // Inline: one thread, a loop inside a loop, a forked child (the pool's threads are not in
    // it), a loop of another thread running, or the program ending.
    std::unique_lock<std::mutex> mine(pool.use, std::defer_lock);
    if (workers <= 1 || inloop || (pool.owner && pool.owner != ::getpid()) || !mine.try_lock() || pool.stop) {
        for (std::size_t i = 0; i < n; i++) fn(i, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (!pool.owner) {
            pool.owner = ::getpid();
            std::atexit(poolend);
        }
        while (int(pool.threads.size()) < workers - 1)
            pool.threads.emplace_back(workerrun, int(pool.threads.size()) + 1);
        pool.fn = &fn;
        pool.n = n;
        pool.next = 0;
        pool.failure = nullptr;
        pool.wanted = workers;
        pool.loop++;
    }
    pool.wake.notify_all();
    take(0);
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> hold(pool.lock);
        // The loop is over once every index is taken and no worker is inside it; a worker
        // that wakes later finds no index left.
        // Also until every worker started has parked: a thread still starting may hold locks of
        // the allocator, which a child forked then would find held for ever.
        pool.through.wait(hold, [] { return pool.busy == 0 && pool.parked == pool.threads.size(); });
        pool.wanted = 0;
        pool.fn = nullptr;
        failure = pool.failure;
    }
    if (failure) std::rethrow_exception(failure);
}

}
