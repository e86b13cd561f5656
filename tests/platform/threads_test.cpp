// threads_test.cpp -- the parallel loop: every index exactly once on a worker of its own range,
// loops one after another on the same workers, a loop inside a loop, loops of two threads at
// once, a failure thrown again, and a forked child (without the pool's threads) still looping
// and ending.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/threads.h"

namespace {

using facet::platparallel;
using facet::platworkers;

// Several workers even on a small machine (read before the first loop asks for the count).
const bool sixthreads = setenv("FACET_THREADS", "6", 0) == 0;

// Runs a loop of n and checks that each index came once, on a worker below platworkers(n).
void checkloop(size_t n)
{
    std::vector<std::atomic<int>> hits(n);
    std::atomic<bool> badworker{false};
    const int workers = platworkers(n);
    platparallel(n, [&](size_t i, int worker) {
        hits[i]++;
        if (worker < 0 || worker >= workers) badworker = true;
    });
    for (size_t i = 0; i < n; i++) ASSERT_EQ(hits[i].load(), 1) << "index " << i << " of " << n;
    EXPECT_FALSE(badworker) << n;
}

TEST(ParallelLoop, EveryIndexOnceOnItsWorkers)
{
    ASSERT_TRUE(sixthreads);
    for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(5), size_t(64), size_t(100000)}) {
        SCOPED_TRACE(n);
        checkloop(n);
    }
    // Many short loops one after another: each waits for its own indices only.
    for (int k = 0; k < 2000; k++) {
        std::atomic<size_t> sum{0};
        platparallel(7, [&](size_t i, int) { sum += i + 1; });
        ASSERT_EQ(sum.load(), 28u) << "loop " << k;
    }
}

TEST(ParallelLoop, InsideAnotherAndFromTwoThreads)
{
    std::atomic<size_t> inner{0};
    platparallel(8, [&](size_t, int) { platparallel(50, [&](size_t i, int) { inner += i; }); });
    EXPECT_EQ(inner.load(), 8u * (49 * 50 / 2));

    std::atomic<size_t> a{0}, b{0};
    std::thread other([&] {
        for (int k = 0; k < 200; k++) platparallel(100, [&](size_t i, int) { a += i; });
    });
    for (int k = 0; k < 200; k++) platparallel(100, [&](size_t i, int) { b += i; });
    other.join();
    EXPECT_EQ(a.load(), 200u * 4950);
    EXPECT_EQ(b.load(), 200u * 4950);
}

TEST(ParallelLoop, AFailureIsThrownAgain)
{
    EXPECT_THROW(platparallel(1000,
                              [](size_t i, int) {
                                  if (i == 500) throw std::runtime_error("index 500");
                              }),
                 std::runtime_error);
    checkloop(1000);   // the workers are back for the next loop
}

TEST(ParallelLoop, AForkedChildStillLoops)
{
    checkloop(1000);   // the pool's threads exist in this process
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::atomic<size_t> sum{0};
        platparallel(1000, [&](size_t i, int) { sum += i; });
        std::exit(sum == 999u * 1000 / 2 ? 0 : 1);   // with the exit handlers of the program
    }
    int status = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pid_t got = 0;
    while ((got = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (got == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the child's loop never ended";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
