// pager.cpp -- PAGER: the paged face store. Pages come from the heap while the memory budget
// has room, otherwise the least recently used page in memory is pushed out to the page file;
// pages on disk come back on demand. Every failure sets ioerror and returns null.
#include "pipeline/pager.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pipeline/project.h"
#include "pipeline/pass_int.h"
#include "platform/platfile.h"
#include "platform/platio.h"
#include "base/binio.h"
#include "base/notify.h"
#include "base/flags.h"
#include "base/strutil.h"

namespace facet {

static int32_t limit = MAX_TRIS;   // items a store may hold (tests lower it)

static const char fmt_full[] =
    "The picture has too many triangles: the face store holds at most %s. "
    "Narrow the view or simplify the scene.";
static const char fmt_nomem[] =
    "Not enough memory for the triangles of this picture: the face store was full after %s, "
    "with the memory budget of %s used up and %s in the page file. "
    "The picture is stopped; a larger FACET_MEMORY lets it hold more.";
static const char fmt_figures[] =
    " The face store was full after %s, with its memory budget of %s and %s in the page file.";
// The page file's name and the system's reason, in the messages of a failed open or write.
static std::string pagefailtext(const char *what, int err)
{
    return std::string("Cannot ") + what + " the page file " + pagepath + ": " +
           (err ? std::strerror(err) : "the system gave no reason") + ". The picture is stopped.";
}
static const char msg_read[] = "Cannot read a page back from the page file. The picture is stopped.";

// ---- Small helpers -------------------------------------------------------------------

static Page *aspage(Queue *q) { return reinterpret_cast<Page *>(q); }

// fileoff of an entry of pages, Page or SwappedPage alike (both start with link, fileoff).
static int64_t nodeoff(const void *node)
{
    int64_t v;
    std::memcpy(&v, static_cast<const char *>(node) + offsetof(SwappedPage, fileoff), sizeof v);
    return v;
}

// Share of the budget in use, in percent, counting what is lent.
static int64_t usedshare(const FaceStore &store)
{
    int64_t avail = membudget() - memstate.memreserve;
    return (memstate.memused + store.lent) * 100 / (avail > 0 ? avail : 1);
}

static void unlink(Queue *e)
{
    e->prev->next = e->next;
    e->next->prev = e->prev;
}

static void fail(FaceStore &store, const char *msg)
{
    if (msg)
        notemsg(msg);
    store.ioerror = 1;
}

// A size for a message: KiB below a MiB, else MiB.
static std::string sizetext(int64_t bytes)
{
    char text[40];
    if (bytes < 1024 * 1024)
        std::snprintf(text, sizeof text, "%s KiB", grouped((bytes + 1023) / 1024).c_str());
    else
        std::snprintf(text, sizeof text, "%s MiB", grouped((bytes + 512 * 1024) / (1024 * 1024)).c_str());
    return text;
}

// The store has no room left: says so once a pass.
static void failfull(FaceStore &store, const char *text)
{
    fail(store, store.fulltold ? nullptr : text);
    store.fulltold = 1;
}

// No room left in memory and the page file: the message (after `lead`) with the figures.
static void full(FaceStore &store, const char *format, const std::string &lead = "")
{
    char text[400];
    std::string count = grouped(store.ntris) + (store.ntris == 1 ? " triangle" : " triangles");
    std::snprintf(text, sizeof text, format, count.c_str(), sizetext(membudget()).c_str(),
                  sizetext(store.fileend).c_str());
    failfull(store, (lead + text).c_str());
}

static uint32_t &handleword(const FaceStore &store, int32_t h) { return store.handleblocks[size_t(h / HANDLE_BLOCKWORDS)][h % HANDLE_BLOCKWORDS]; }

// The least recently used page in memory (the last in lru), or null when none is.
static Page *victim(FaceStore &store) { return store.lru.prev != &store.lru ? aspage(store.lru.prev) : nullptr; }

static int64_t imageoff(int32_t pageno) { return PAGE_FILEBASE + int64_t(PAGE_IMAGESIZE) * pageno; }

// The store's buffer of one page image.
static uint8_t *imagebuf(FaceStore &store)
{
    store.image.resize(PAGE_IMAGESIZE);
    return store.image.data();
}

// The page image: 24 header bytes (link zeroed, fileoff, pageno, dirty, padding), then the items.
static int16_t writeimage(FaceStore &store, const Page *pg, int64_t off)
{
    uint8_t *image = imagebuf(store);
    Binbuf head;
    for (int i = 0; i < 8; i++)
        binput8(head, 0);
    binput32(head, int32_t(pg->head.fileoff & 0xFFFFFFFF));
    binput32(head, int32_t(pg->head.fileoff >> 32));
    binput32(head, pg->head.pageno);
    binput16(head, pg->head.dirty);
    binput16(head, 0);
    std::memcpy(image, head.bytes.data(), PAGE_HEADSIZE);
    std::memcpy(image + PAGE_HEADSIZE, pg->items, sizeof pg->items);
    if (std::fseek(store.pagefp, long(off), SEEK_SET) != 0)
        return 0;
    if (platwrite(store.pagefp, image, PAGE_IMAGESIZE) != size_t(PAGE_IMAGESIZE))
        return 0;
    if (platflush(store.pagefp) != 0 || diskerr)
        return 0;
    if (off + PAGE_IMAGESIZE > store.fileend)
        store.fileend = off + PAGE_IMAGESIZE;
    return 1;
}

static int16_t readimage(FaceStore &store, Page *pg, int64_t off, int32_t pageno)
{
    uint8_t *image = imagebuf(store);
    if (std::fseek(store.pagefp, long(off), SEEK_SET) != 0)
        return 0;
    if (std::fread(image, 1, PAGE_IMAGESIZE, store.pagefp) != size_t(PAGE_IMAGESIZE))
        return 0;
    Bincursor c = binstart(image + 16, 4);
    int32_t no = -1;
    binget32(c, &no);
    if (no != pageno)
        return 0;
    std::memcpy(pg->items, image + PAGE_HEADSIZE, sizeof pg->items);
    pg->head.pageno = no;
    return 1;
}

static int16_t openpagefile(FaceStore &store)
{
    if (store.pagefp)
        return 1;
    store.pagefp = platcreateown(pagepath, "w+b");
    if (!store.pagefp) {
        fail(store, pagefailtext("open", errno).c_str());
        return 0;
    }
    memstate.pagingon = 1;
    notestatus(1);
    return 1;
}

// A heap block under allocsoft; the caller's allocsoft setting is kept.
static void *softalloc(size_t n)
{
    int16_t was = memstate.allocsoft;
    memstate.allocsoft = 1;
    void *p = alloc(n);
    memstate.allocsoft = was;
    return p;
}

// ---- Life cycle ------------------------------------------------------------------------

void pager_init(FaceStore &store)
{
    qinit(&store.lru);
    memstate.pagingon = 0;
    store.chopping = 0;
    store.fulltold = 0;
    store.fileend = 0;
    store.lent = 0;
    notestatus(1);
}

void pager_term(FaceStore &store)
{
    for (int32_t i = 0; i < store.nblocks; i++)
        memfree(store.handleblocks[size_t(i)]);
    store.handleblocks.clear();
    store.handleblocks.shrink_to_fit();
    store.image = {};
    store.nblocks = 0;
    for (int32_t i = 0; i < store.npages; i++)
        memfree(store.pages[size_t(i)]);
    store.pages.clear();
    store.pages.shrink_to_fit();
    store.npages = 0;
    store.fillpage = nullptr;
    qinit(&store.lru);
    if (store.pagefp) {
        std::fclose(store.pagefp);
        std::remove(pagepath);
        store.pagefp = nullptr;
    }
    memstate.pagingon = 0;
    notestatus(1);
}

// ---- Paging ----------------------------------------------------------------------------

void pager_nomemory(FaceStore &store) { full(store, fmt_nomem); }

Page *stealatdata(FaceStore &store)
{
    Page *v = victim(store);
    if (!v) {
        pager_nomemory(store);
        return nullptr;
    }
    if (!openpagefile(store))
        return nullptr;
    auto *s = static_cast<SwappedPage *>(softalloc(sizeof(SwappedPage)));
    if (!s) {
        pager_nomemory(store);
        return nullptr;
    }
    // s takes the victim's place in pages; lru keeps only pages in memory, so that the
    // victim is always its last.
    unlink(&v->head.link);
    qinit(&s->link);
    s->fileoff = imageoff(v->head.pageno);
    store.pages[size_t(v->head.pageno)] = s;
    if (v->head.dirty) {
        if (!writeimage(store, v, s->fileoff)) {
            full(store, fmt_figures, pagefailtext("write to", platerror(store.pagefp)));
            memfree(v);
            return nullptr;
        }
    }
    return v;
}

// Pushes one page out and frees its buffer, to make room on the heap.
static int16_t pushone(FaceStore &store)
{
    Page *p = stealatdata(store);
    if (!p)
        return 0;
    memfree(p);
    return 1;
}

// Bytes of the pages in memory.
static int64_t pagebytes(const FaceStore &store)
{
    int64_t pages = 0;
    for (Queue *q = store.lru.next; q != &store.lru; q = q->next)
        pages += int64_t(sizeof(Page));
    return pages;
}

int64_t pager_lendmost(const FaceStore &store)
{
    return std::max<int64_t>(membudget() - memstate.memreserve - (memstate.memused - pagebytes(store)), 0);
}

int16_t pager_lend(FaceStore &store, int64_t n)
{
    store.lent = 0;
    if (n <= 0)
        return 1;
    // Pages pushed out for records that would not fit even with every page out only slow
    // the stage down: then the store keeps them.
    if (n > pager_lendmost(store))
        return 0;
    store.lent = n;
    while (usedshare(store) > 100 && victim(store))
        if (!pushone(store))
            return 0;
    return usedshare(store) <= 100;
}

// A buffer for a page coming back from disk: pushes a page out, or takes fresh memory
// when no page in memory is left to push out.
static Page *backbuffer(FaceStore &store)
{
    if (victim(store))
        return stealatdata(store);
    if (auto *p = static_cast<Page *>(softalloc(sizeof(Page))))
        return p;
    return stealatdata(store);
}

// ---- Items -----------------------------------------------------------------------------

static int16_t newpage(FaceStore &store)
{
    memstate.allocsoft = 1;
    if (memok() == 1 && usedshare(store) <= 85)
        store.fillpage = static_cast<Page *>(alloc(sizeof(Page)));
    // With no page in memory yet there is nothing to push out: take the page from the
    // budget's rest while it lasts, however full the budget already is.
    if (!store.fillpage && !victim(store))
        store.fillpage = static_cast<Page *>(alloc(sizeof(Page)));
    if (!store.fillpage)
        store.fillpage = stealatdata(store);
    memstate.allocsoft = 0;
    if (!store.fillpage) {
        store.ioerror = 1;
        return 0;
    }
    store.fillpage->head.link = {nullptr, nullptr};
    store.fillpage->head.fileoff = 0;
    store.fillpage->head.pageno = store.npages;
    store.fillpage->head.dirty = 0;
    store.pages.push_back(store.fillpage);
    store.npages++;
    return 1;
}

static int16_t newblock(FaceStore &store)
{
    for (;;) {
        auto *b = static_cast<uint32_t *>(softalloc(HANDLE_BLOCKWORDS * sizeof(uint32_t)));
        if (b) {
            store.handleblocks.push_back(b);
            store.nblocks++;
            // Keep headroom for later pages; nothing to push out is not an error here.
            if (usedshare(store) > 90 && victim(store))
                return pushone(store);
            return 1;
        }
        if (!pushone(store))
            return 0;
    }
}

TriItem *getatritem(FaceStore &store)
{
    if (store.chopping) {
        if (store.ntris < store.chopend) {
            store.ntris++;
            return gettaddr(store, store.chopnext++, 1);
        }
        store.chopping = 0;
    }
    int32_t n = store.ntris;
    if (n >= limit) {
        char text[200];
        std::snprintf(text, sizeof text, fmt_full, grouped(limit).c_str());
        failfull(store, text);
        return nullptr;
    }
    if (!store.fillpage && !newpage(store))
        return nullptr;
    if (n / HANDLE_BLOCKWORDS >= store.nblocks && !newblock(store))
        return nullptr;
    store.ntris = n + 1;
    handleword(store, n) = uint32_t(n) + 1;
    int slot = n % PAGE_ITEMS;
    auto *t = reinterpret_cast<TriItem *>(store.fillpage->items + TRI_SIZE * slot);
    store.fillpage->head.dirty = 1;
    if (slot == PAGE_ITEMS - 1) {
        qpush(&store.lru, store.fillpage);
        store.fillpage = nullptr;
    }
    return t;
}

TriItem *gettaddr(FaceStore &store, int32_t h, int16_t forupdate)
{
    if (h < 0 || h / HANDLE_BLOCKWORDS >= store.nblocks)
        return nullptr;
    uint32_t w = handleword(store, h);
    if (w == 0 || w > uint32_t(store.npages) * PAGE_ITEMS)
        return nullptr;
    int32_t i = int32_t(w - 1), p = i / PAGE_ITEMS;
    if (nodeoff(store.pages[size_t(p)]) != 0) {
        auto *sw = static_cast<SwappedPage *>(store.pages[size_t(p)]);
        Page *b = backbuffer(store);
        if (!b) {
            store.ioerror = 1;
            return nullptr;
        }
        if (!readimage(store, b, sw->fileoff, p)) {
            fail(store, msg_read);
            memfree(b);
            return nullptr;
        }
        b->head.fileoff = 0;
        b->head.dirty = 0;
        store.pages[size_t(p)] = b;
        memfree(sw);
        qpush(&store.lru, b);
    } else {
        Page *pg = static_cast<Page *>(store.pages[size_t(p)]);
        if (pg != store.fillpage && store.lru.next != &pg->head.link) {
            unlink(&pg->head.link);
            qpush(&store.lru, pg);
        }
    }
    Page *pg = static_cast<Page *>(store.pages[size_t(p)]);
    if (forupdate)
        pg->head.dirty = 1;
    return reinterpret_cast<TriItem *>(pg->items + TRI_SIZE * (i % PAGE_ITEMS));
}

uint32_t gethandle(const FaceStore &store, int32_t h) { return handleword(store, h); }

void puthandle(FaceStore &store, int32_t h, uint32_t w) { handleword(store, h) = w; }

void pager_remove() { std::remove(pagepath); }

int32_t trilimit() { return limit; }

void pager_setlimit(int32_t n) { limit = n > 0 && n < MAX_TRIS ? n : MAX_TRIS; }

void page_chop(FaceStore &store, int32_t n)
{
    store.chopping = 1;
    store.chopend = store.ntris;
    store.ntris = n;
    store.chopnext = n;
}

}  // namespace facet
