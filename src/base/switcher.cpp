// switcher.cpp -- queues, heap blocks with their accounts, and the fatal stop.
#include "base/switcher.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "base/notify.h"
#include "base/strutil.h"

namespace facet {

MemState memstate;


// ---- Queues

void qinit(Queue *q) { q->next = q->prev = q; }

void qinsert(Queue *q, void *e)
{
    Queue *el = static_cast<Queue *>(e);
    el->next = q;
    el->prev = q->prev;
    q->prev = el;
    el->prev->next = el;
}

// At the head: just before the first element.
void qpush(Queue *q, void *e) { qinsert(q->next, e); }

void *qremove(Queue *q)
{
    Queue *f = q->next;
    if (f == q) return nullptr;
    q->next = f->next;
    f->next->prev = q;
    return f;
}

void *qnext(void *e, Queue *q)
{
    Queue *r = static_cast<Queue *>(e)->next;
    return r == q ? nullptr : r;
}

// ---- Heap blocks
//
// Each block is preceded by a 16-byte header (16 keeps the caller's data aligned for any type);
// the accounts count the gross size of the original heap: request rounded up to even, plus 8.

namespace {

constexpr uint32_t blockmagic = 0x6d656d42;
struct BlockHead {
    uint32_t gross;
    uint32_t magic;
    uint64_t pad;
};
static_assert(sizeof(BlockHead) == 16);

constexpr int64_t defaultbudget = 256LL * 1024 * 1024;
int64_t budget = 0;             // 0: not read yet

BlockHead *headof(void *p) { return static_cast<BlockHead *>(p) - 1; }

}

// FACET_MEMORY: a whole number of KiB, at most what the 32-bit accounts hold.
static constexpr long long maxbudgetkib = INT32_MAX / 1024;

int64_t membudget()
{
    if (budget == 0) {
        budget = defaultbudget;
        if (const char *s = std::getenv("FACET_MEMORY")) {
            long long kib = wholesetting(s, maxbudgetkib);
            if (kib < 0) {
                std::fprintf(stderr, "facet: FACET_MEMORY is the memory budget in KiB, a whole number "
                                     "from 1 to %lld; '%s' is not one\n", maxbudgetkib, s);
                std::exit(1);
            }
            budget = kib * 1024;
        }
    }
    return budget;
}

void memsetbudget(int64_t bytes) { budget = bytes > 0 ? std::min<int64_t>(bytes, INT32_MAX) : 0; }

void *alloc(std::size_t n)
{
    void *block = nullptr;
    uint32_t gross = 0;
    if (n <= allocmax) {
        gross = uint32_t((n + 1) & ~std::size_t(1)) + 8;
        if (memstate.memused + int64_t(gross) <= membudget()) block = std::malloc(sizeof(BlockHead) + gross);
    }
    if (!block) {
        if (memstate.allocsoft) return nullptr;
        switchstop();
        std::fprintf(stderr, "facet: out of memory (a block of %zu bytes was asked for)\n", n);
        if (std::getenv("FACET_MEMORY"))
            std::fprintf(stderr, "facet: the budget FACET_MEMORY sets, %lld KiB, is too small; raise it\n",
                         (long long)(membudget() / 1024));
        abterm();
    }
    BlockHead *h = static_cast<BlockHead *>(block);
    h->gross = gross;
    h->magic = blockmagic;
    memstate.memused += int32_t(gross);
    memstate.memchanged = 1;
    if (memstate.memused > memstate.mempeak) memstate.mempeak = memstate.memused;
    return h + 1;
}

void memfree(void *p)
{
    if (!p) return;
    BlockHead *h = headof(p);
    if (h->magic != blockmagic) kaboom("memfree of a block not from alloc");
    h->magic = 0;
    memstate.memused -= int32_t(h->gross);
    memstate.memchanged = 1;
    std::free(h);
}

int16_t memok()
{
    // With a fixed budget the least free memory is the budget less the peak, so the sum with
    // the peak is the budget itself. 64-bit: memused * 100 overflows 32 bits above 21 MB.
    int64_t avail = membudget() - memstate.memreserve;
    if (avail <= 0) avail = 1;
    memstate.mempercent = int16_t(int64_t(memstate.memused) * 100 / avail);
    if (memstate.mempercent != memstate.memshown) {
        memstate.memshown = memstate.mempercent;
        notestatus(0);
    }
    return memstate.mempercent < 100 ? 1 : 0;
}

void movmem(const void *src, void *dst, std::size_t n)
{
    const unsigned char *s = static_cast<const unsigned char *>(src);
    unsigned char *d = static_cast<unsigned char *>(dst);
    for (std::size_t i = 0; i < n; i++) d[i] = s[i];
}

// ---- Fatal stop

void (*stophook)() = nullptr;

// The stop hook once: a fatal error inside it must not loop.
void switchstop()
{
    static int stopping = 0;
    if (stopping || stophook == nullptr) return;
    stopping = 1;
    stophook();
}

void kaboom(const char *msg)
{
    switchstop();
    char buf[132];
    std::snprintf(buf, sizeof buf, "facet: fatal error: %s", msg ? msg : "");
    std::fprintf(stderr, "%s\n", buf);
    abterm();
}

void abterm() { std::_Exit(255); }

void zabort() { kaboom("the run time aborted"); }
void undmeth() { kaboom("undefined operation"); }
void never() { kaboom("unexpected case"); }
void dummy() {}

}
