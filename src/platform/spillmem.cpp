// spillmem.cpp -- SPILLMEM: blocks as mappings of their own, anonymous until the file is on,
// then of the file; a watcher thread keeps the file's pages in memory under the limit.
#include "platform/spillmem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace facet {

namespace {

// How often the watcher looks at the pages in memory.
constexpr auto watch_every = std::chrono::microseconds(500);

struct Block {
    std::size_t len;   // whole pages
    off_t off;         // place in the file, -1 for an anonymous block
};

struct State {
    std::mutex lock;
    std::condition_variable wake;
    std::unordered_map<void *, Block> blocks;
    std::size_t held = 0;
    int fd = -1;              // the file, -1 while the blocks are in memory
    off_t end = 0;            // where the next block goes in the file
    std::size_t limit = 0;    // bytes of the file's pages that may stay in memory
    long base = 0;            // pages of other files in memory when the file came on
    int statm = -1;           // /proc/self/statm, for the pages of files in memory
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

// Pages of files (and shared memory) the process has in memory, or -1.
long filepages(const State &st)
{
    char text[200];
    ssize_t got = st.statm >= 0 ? pread(st.statm, text, sizeof text - 1, 0) : -1;
    if (got <= 0)
        return -1;
    text[got] = 0;
    long size = 0, resident = 0, shared = 0;
    return std::sscanf(text, "%ld %ld %ld", &size, &resident, &shared) == 3 ? shared : -1;
}

// Room on the disk for len bytes of the file from off (so that no write to a mapping fails
// later); the system's error number on failure.
int reserve(const State &st, off_t off, std::size_t len) { return posix_fallocate(st.fd, off, off_t(len)); }

// Drops the file's pages from memory when more than the limit are in (the lock held).
void trim(State &st)
{
    if (st.fd < 0)
        return;
    long pages = filepages(st);
    if (pages < 0 || std::size_t(pages - st.base) * pagesize() <= st.limit)
        return;
    for (auto &[p, b] : st.blocks)
        if (b.off >= 0)
            madvise(p, b.len, MADV_DONTNEED);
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

// A new block of the file at its end, mapped at `at` (null: anywhere); null on failure.
void *filemap(State &st, void *at, std::size_t len, off_t &off)
{
    off = st.end;
    if (int e = reserve(st, off, len)) {
        if (!st.error)
            st.error = e;
        return nullptr;
    }
    void *p = mmap(at, len, PROT_READ | PROT_WRITE, MAP_SHARED | (at ? MAP_FIXED : 0), st.fd, off);
    if (p == MAP_FAILED) {
        if (!st.error)
            st.error = errno;
        return nullptr;
    }
    st.end += off_t(len);
    return p;
}

// The file goes with the last block (the lock held).
void closefile(State &st)
{
    if (st.fd >= 0)
        close(st.fd);
    if (st.statm >= 0)
        close(st.statm);
    st.fd = st.statm = -1;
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
    std::lock_guard<std::mutex> hold(st.lock);
    off_t off = -1;
    void *p = st.fd >= 0 ? filemap(st, nullptr, len, off) : nullptr;
    if (!p) {
        off = -1;
        p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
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
    std::lock_guard<std::mutex> hold(st.lock);
    auto it = st.blocks.find(p);
    if (it == st.blocks.end())
        return;
    munmap(p, it->second.len);
    if (it->second.off >= 0)
        fallocate(st.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, it->second.off, off_t(it->second.len));
    st.held -= it->second.len;
    st.blocks.erase(it);
    if (st.blocks.empty())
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
    st.statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    st.base = std::max(filepages(st), 0L);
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

int spill_error()
{
    State &st = state();
    std::lock_guard<std::mutex> hold(st.lock);
    return st.error;
}

}  // namespace facet
