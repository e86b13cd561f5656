// threads.h -- the threads one picture may use, and a parallel loop over them. The stages and
// writers hand each index its own slot of the result and merge the slots in index order
// afterwards, so what they make does not depend on the number of threads.
#pragma once
#include <cstddef>
#include <functional>

namespace facet {

constexpr int THREADSMAX = 1024;          // the most FACET_THREADS may ask for

// The count: FACET_THREADS when set (a bad value ends the program with a message, exit 1),
// else the processors of the process's affinity; 1 runs everything on the calling thread.
int platthreads();

// fn(i, worker) once for every i < n, spread over platworkers(n) threads (indices taken in
// order, one at a time; worker, 0 .. platworkers(n) - 1, names the thread, for scratch space of
// its own); returns when all are done. An exception of fn is thrown again here.
int platworkers(std::size_t n);
void platparallel(std::size_t n, const std::function<void(std::size_t i, int worker)> &fn);

}
