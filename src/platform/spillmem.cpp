// spillmem.cpp -- SPILLMEM: blocks as mappings of their own, anonymous until the file is on,
// then of the file; a watcher thread keeps the file's pages in memory under the limit.
#include "platform/spillmem.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <map>

namespace facet {

namespace {

// How often the watcher looks at the pages in memory.
constexpr auto watch_every = std::chrono::microseconds(500);
// The pages are dropped this far under the limit (half of it at most).
constexpr std::size_t headroom = std::size_t(32) << 20;
// spill_poll looks at the pages in memory once in this many calls on a thread.
constexpr unsigned poll_every = 64;

struct Block {
    std::size_t len;   // whole pages
    off_t off;         // place in the file, -1 for an anonymous block
};

struct State {
    std::mutex lock;
    std::condition_variable wake;
    std::map<void *, Block> blocks;   // by address
    void *cursor = nullptr;           // the block dropped last: the next drop goes on after it
    std::size_t held = 0;
    int fd = -1;              // the file, -1 while the blocks are in memory
    std::atomic<bool> infile{false};   // fd >= 0, for spill_poll without the lock
    off_t end = 0;            // where the next block goes in the file
    std::size_t limit = 0;    // bytes of the file's pages that may stay in memory
    long base = 0;            // pages the process had in memory when the file came on
    int statm = -1;           // /proc/self/statm, for the pages of files in memory
    int users = 0;            // threads working on the file without the lock: it stays open
    int error = 0;
    bool watching = false;    // the watcher thread runs
};

// Never destroyed: the watcher may still wait on it while the program ends.
State &state()
{
    static State &st = *new State;
    return st;
}

std::size_t pagesize()
{
    static const std::size_t n = std::size_t(sysconf(_SC_PAGESIZE));
    return n;
}

std::size_t whole(std::size_t n) { return (n + pagesize() - 1) / pagesize() * pagesize(); }

// Pages the process has in memory, or -1.
long residentpages(const State &st)
{
    char text[200];
    ssize_t got = st.statm >= 0 ? pread(st.statm, text, sizeof text - 1, 0) : -1;
    if (got <= 0)
        return -1;
    text[got] = 0;
    long size = 0, resident = 0;
    return std::sscanf(text, "%ld %ld", &size, &resident) == 2 ? resident : -1;
}

// Room on the disk for len bytes of the file from off (so that no write to a mapping fails
// later); the system's error number on failure.
int reserve(const State &st, off_t off, std::size_t len) { return posix_fallocate(st.fd, off, off_t(len)); }

// Drops the file's pages from memory when the process holds more than the limit beyond what
// it held when the file came on (the lock held): what else the process took since counts too.
// The blocks are dropped round the table from where the last drop ended, twice as many bytes
// as are over and some more (not all of them are in memory), until enough are out or the
// table was gone round once: a sweep through more blocks than the limit keeps a part of them.
void trim(State &st)
{
    if (st.fd < 0 || st.blocks.empty())
        return;
    // Some room under the limit for what the process takes before the next look.
    const std::size_t most = st.limit - std::min(st.limit / 2, headroom);
    for (std::size_t walked = 0; walked < st.held;) {
        long pages = residentpages(st);
        if (pages < 0 || pages <= st.base || std::size_t(pages - st.base) * pagesize() <= most)
            return;
        const std::size_t over = std::size_t(pages - st.base) * pagesize() - most;
        std::size_t dropped = 0;
        auto it = st.blocks.upper_bound(st.cursor);
        while (dropped < 2 * over + most / 2 && walked < st.held) {
            if (it == st.blocks.end())
                it = st.blocks.begin();
            if (it->second.off >= 0)
                madvise(it->first, it->second.len, MADV_DONTNEED);
            dropped += it->second.len, walked += it->second.len;
            st.cursor = it->first;
            ++it;
        }
    }
}

void watch()
{
    State &st = state();
    std::unique_lock<std::mutex> hold(st.lock);
    for (;;) {
        if (st.fd < 0)
            st.wake.wait(hold);
        else
            st.wake.wait_for(hold, watch_every);
        trim(st);
    }
}

// The file goes with the last block (the lock held).
void closefile(State &st)
{
    if (st.fd >= 0)
        close(st.fd);
    if (st.statm >= 0)
        close(st.statm);
    st.fd = st.statm = -1;
    st.infile = false;
    st.end = 0;
    st.error = 0;
}

// An unnamed file in dir: gone with its last descriptor.
int openfile(const char *dir)
{
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    std::string name = std::string(dir) + "/spillXXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        unlink(name.c_str());
    return fd;
}

}  // namespace

void *spill_get(std::size_t n)
{
    State &st = state();
    std::size_t len = whole(n ? n : 1);
    // The file's room and the mapping are made without the lock (they may wait on the disk,
    // and the watcher must not).
    int fd = -1;
    off_t off = -1;
    {
        std::lock_guard<std::mutex> hold(st.lock);
        if (st.fd >= 0) {
            fd = st.fd, off = st.end;
            st.end += off_t(len);
            st.users++;
        }
    }
    void *p = MAP_FAILED;
    int err = 0;
    if (fd >= 0) {
        err = reserve(st, off, len);
        if (!err && (p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off)) == MAP_FAILED)
            err = errno;
    }
    if (p == MAP_FAILED) {
        off = -1;
        p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    std::lock_guard<std::mutex> hold(st.lock);
    if (fd >= 0)
        st.users--;
    if (err && !st.error)
        st.error = err;
    if (p == MAP_FAILED) {
        if (st.blocks.empty() && !st.users)
            closefile(st);
        return nullptr;
    }
    st.blocks[p] = {len, off};
    st.held += len;
    return p;
}

void spill_put(void *p, std::size_t)
{
    if (!p)
        return;
    State &st = state();
    Block b;
    int fd = -1;
    {
        std::lock_guard<std::mutex> hold(st.lock);
        auto it = st.blocks.find(p);
        if (it == st.blocks.end())
            return;
        b = it->second;
        st.held -= b.len;
        st.blocks.erase(it);
        if (b.off >= 0) {
            fd = st.fd;
            st.users++;
        }
    }
    // Out of the table, so that the watcher no longer drops its pages.
    munmap(p, b.len);
    if (fd >= 0)
        fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, b.off, off_t(b.len));
    std::lock_guard<std::mutex> hold(st.lock);
    if (fd >= 0)
        st.users--;
    if (st.blocks.empty() && !st.users)
        closefile(st);
}

std::size_t spill_held()
{
    State &st = state();
    std::lock_guard<std::mutex> hold(st.lock);
    return st.held;
}

bool spill_infile()
{
    State &st = state();
    std::lock_guard<std::mutex> hold(st.lock);
    return st.fd >= 0;
}

int spill_tofile(const char *dir, std::size_t limit)
{
    State &st = state();
    std::lock_guard<std::mutex> hold(st.lock);
    if (st.fd >= 0) {
        st.limit = limit;
        return 0;
    }
    int fd = openfile(dir);
    if (fd < 0)
        return errno ? errno : EIO;
    st.fd = fd;
    st.infile = true;
    st.statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    st.limit = limit;
    // The blocks made so far move into the file at their addresses.
    for (auto &[p, b] : st.blocks) {
        if (b.off >= 0)
            continue;
        off_t off = st.end;
        if (int e = reserve(st, off, b.len)) {
            if (!st.error)
                st.error = e;
            continue;
        }
        bool written = true;
        for (std::size_t at = 0; at < b.len && written;) {
            ssize_t put = pwrite(fd, static_cast<char *>(p) + at, b.len - at, off + off_t(at));
            written = put > 0;
            at += written ? std::size_t(put) : 0;
        }
        if (!written || mmap(p, b.len, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, off) == MAP_FAILED) {
            if (!st.error)
                st.error = errno ? errno : EIO;
            continue;
        }
        b.off = off;
        st.end += off_t(b.len);
    }
    st.base = std::max(residentpages(st), 0L);
    if (!st.watching) {
        st.watching = true;
        std::thread(watch).detach();
    }
    st.wake.notify_all();
    return 0;
}

void spill_setlimit(std::size_t limit)
{
    State &st = state();
    std::lock_guard<std::mutex> hold(st.lock);
    st.limit = limit;
    trim(st);
}

void spill_poll()
{
    thread_local unsigned calls;
    if (++calls % poll_every)
        return;
    State &st = state();
    if (!st.infile.load(std::memory_order_relaxed))
        return;
    std::unique_lock<std::mutex> hold(st.lock, std::try_to_lock);
    if (hold.owns_lock())
        trim(st);
}

int spill_error()
{
    State &st = state();
    std::lock_guard<std::mutex> hold(st.lock);
    return st.error;
}

void spill_trimheap() { malloc_trim(0); }

}  // namespace facet
