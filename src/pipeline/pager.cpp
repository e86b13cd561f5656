// pager.cpp -- PAGER: the paged face store. Pages come from the heap while the memory budget
// has room, otherwise the least recently used page in memory is pushed out to the page file;
// pages on disk come back on demand. Every failure sets ioerror and returns null.
#include "pipeline/pager.h"
#include "pipeline/pager_int.h"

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

// The tables of blocks and pages grow with the store: a pointer per 1,024 handles or per
// page, outside the budget (under a thousandth of what they name).
static std::vector<uint32_t *> handleblocks;
static int32_t chopnext = 0, chopend = 0;
static int32_t limit = MAX_TRIS;
static int64_t fileend;     // bytes of the page file written so far
static int64_t lent;        // bytes of the budget left to the pass's other holders

static int16_t fulltold;    // the store-full message was given in this pass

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
static int64_t usedshare()
{
    int64_t avail = membudget() - memstate.memreserve;
    return (memstate.memused + lent) * 100 / (avail > 0 ? avail : 1);
}

static void unlink(Queue *e)
{
    e->prev->next = e->next;
    e->next->prev = e->prev;
}

static void fail(const char *msg)
{
    if (msg)
        notemsg(msg);
    pass.ioerror = 1;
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
static void failfull(const char *text)
{
    fail(fulltold ? nullptr : text);
    fulltold = 1;
}

// No room left in memory and the page file: the message (after `lead`) with the figures.
static void full(const char *format, const std::string &lead = "")
{
    char text[400];
    std::string count = grouped(pass.ntris) + (pass.ntris == 1 ? " triangle" : " triangles");
    std::snprintf(text, sizeof text, format, count.c_str(), sizetext(membudget()).c_str(),
                  sizetext(fileend).c_str());
    failfull((lead + text).c_str());
}

static uint32_t &handleword(int32_t h) { return handleblocks[size_t(h / HANDLE_BLOCKWORDS)][h % HANDLE_BLOCKWORDS]; }

// The least recently used page in memory (the last in lru), or null when none is.
static Page *victim() { return pass.lru.prev != &pass.lru ? aspage(pass.lru.prev) : nullptr; }

static int64_t imageoff(int32_t pageno) { return PAGE_FILEBASE + int64_t(PAGE_IMAGESIZE) * pageno; }

// The page image: 24 header bytes (link zeroed, fileoff, pageno, dirty, padding), then the items.
static int16_t writeimage(const Page *pg, int64_t off)
{
    static uint8_t image[PAGE_IMAGESIZE];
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
    if (std::fseek(pass.pagefp, long(off), SEEK_SET) != 0)
        return 0;
    if (platwrite(pass.pagefp, image, PAGE_IMAGESIZE) != size_t(PAGE_IMAGESIZE))
        return 0;
    if (platflush(pass.pagefp) != 0 || diskerr)
        return 0;
    if (off + PAGE_IMAGESIZE > fileend)
        fileend = off + PAGE_IMAGESIZE;
    return 1;
}

static int16_t readimage(Page *pg, int64_t off, int32_t pageno)
{
    static uint8_t image[PAGE_IMAGESIZE];
    if (std::fseek(pass.pagefp, long(off), SEEK_SET) != 0)
        return 0;
    if (std::fread(image, 1, PAGE_IMAGESIZE, pass.pagefp) != size_t(PAGE_IMAGESIZE))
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

static int16_t openpagefile()
{
    if (pass.pagefp)
        return 1;
    pass.pagefp = platcreateown(pagepath, "w+b");
    if (!pass.pagefp) {
        fail(pagefailtext("open", errno).c_str());
        return 0;
    }
    pass.pagingon = 1;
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

void pager_init()
{
    qinit(&pass.lru);
    pass.pagingon = 0;
    pass.chopping = 0;
    fulltold = 0;
    fileend = 0;
    lent = 0;
    notestatus(1);
}

void pager_term()
{
    for (int32_t i = 0; i < pass.nblocks; i++)
        memfree(handleblocks[size_t(i)]);
    handleblocks.clear();
    handleblocks.shrink_to_fit();
    pass.nblocks = 0;
    for (int32_t i = 0; i < pass.npages; i++)
        memfree(pass.pages[size_t(i)]);
    pass.pages.clear();
    pass.pages.shrink_to_fit();
    pass.npages = 0;
    pass.fillpage = nullptr;
    qinit(&pass.lru);
    if (pass.pagefp) {
        std::fclose(pass.pagefp);
        std::remove(pagepath);
        pass.pagefp = nullptr;
    }
    pass.pagingon = 0;
    notestatus(1);
}

// ---- Paging ----------------------------------------------------------------------------

void pager_nomemory() { full(fmt_nomem); }

Page *stealatdata()
{
    Page *v = victim();
    if (!v) {
        pager_nomemory();
        return nullptr;
    }
    if (!openpagefile())
        return nullptr;
    auto *s = static_cast<SwappedPage *>(softalloc(sizeof(SwappedPage)));
    if (!s) {
        pager_nomemory();
        return nullptr;
    }
    // s takes the victim's place in pages; lru keeps only pages in memory, so that the
    // victim is always its last.
    unlink(&v->head.link);
    qinit(&s->link);
    s->fileoff = imageoff(v->head.pageno);
    pass.pages[size_t(v->head.pageno)] = s;
    if (v->head.dirty) {
        if (!writeimage(v, s->fileoff)) {
            full(fmt_figures, pagefailtext("write to", platerror(pass.pagefp)));
            memfree(v);
            return nullptr;
        }
    }
    return v;
}

// Pushes one page out and frees its buffer, to make room on the heap.
static int16_t pushone()
{
    Page *p = stealatdata();
    if (!p)
        return 0;
    memfree(p);
    return 1;
}

int16_t pager_lend(int64_t n)
{
    lent = 0;
    if (n <= 0)
        return 1;
    // Pages pushed out for records that would not fit even with every page out only slow
    // the stage down: then the store keeps them.
    int64_t pages = 0;
    for (Queue *q = pass.lru.next; q != &pass.lru; q = q->next)
        pages += int64_t(sizeof(Page));
    int64_t avail = membudget() - memstate.memreserve;
    if (memstate.memused - pages + n > avail)
        return 0;
    lent = n;
    while (usedshare() > 100 && victim())
        if (!pushone())
            return 0;
    return usedshare() <= 100;
}

// A buffer for a page coming back from disk: pushes a page out, or takes fresh memory
// when no page in memory is left to push out.
static Page *backbuffer()
{
    if (victim())
        return stealatdata();
    if (auto *p = static_cast<Page *>(softalloc(sizeof(Page))))
        return p;
    return stealatdata();
}

// ---- Items -----------------------------------------------------------------------------

static int16_t newpage()
{
    memstate.allocsoft = 1;
    if (memok() == 1 && usedshare() <= 85)
        pass.fillpage = static_cast<Page *>(alloc(sizeof(Page)));
    // With no page in memory yet there is nothing to push out: take the page from the
    // budget's rest while it lasts, however full the budget already is.
    if (!pass.fillpage && !victim())
        pass.fillpage = static_cast<Page *>(alloc(sizeof(Page)));
    if (!pass.fillpage)
        pass.fillpage = stealatdata();
    memstate.allocsoft = 0;
    if (!pass.fillpage) {
        pass.ioerror = 1;
        return 0;
    }
    pass.fillpage->head.link = {nullptr, nullptr};
    pass.fillpage->head.fileoff = 0;
    pass.fillpage->head.pageno = pass.npages;
    pass.fillpage->head.dirty = 0;
    pass.pages.push_back(pass.fillpage);
    pass.npages++;
    return 1;
}

static int16_t newblock()
{
    for (;;) {
        auto *b = static_cast<uint32_t *>(softalloc(HANDLE_BLOCKWORDS * sizeof(uint32_t)));
        if (b) {
            handleblocks.push_back(b);
            pass.nblocks++;
            // Keep headroom for later pages; nothing to push out is not an error here.
            if (usedshare() > 90 && victim())
                return pushone();
            return 1;
        }
        if (!pushone())
            return 0;
    }
}

TriItem *getatritem()
{
    if (pass.chopping) {
        if (pass.ntris < chopend) {
            pass.ntris++;
            return gettaddr(chopnext++, 1);
        }
        pass.chopping = 0;
    }
    int32_t n = pass.ntris;
    if (n >= limit) {
        char text[200];
        std::snprintf(text, sizeof text, fmt_full, grouped(limit).c_str());
        failfull(text);
        return nullptr;
    }
    if (!pass.fillpage && !newpage())
        return nullptr;
    if (n / HANDLE_BLOCKWORDS >= pass.nblocks && !newblock())
        return nullptr;
    pass.ntris = n + 1;
    handleword(n) = uint32_t(n) + 1;
    int slot = n % PAGE_ITEMS;
    auto *t = reinterpret_cast<TriItem *>(pass.fillpage->items + TRI_SIZE * slot);
    pass.fillpage->head.dirty = 1;
    if (slot == PAGE_ITEMS - 1) {
        qpush(&pass.lru, pass.fillpage);
        pass.fillpage = nullptr;
    }
    return t;
}

TriItem *gettaddr(int32_t h, int16_t forupdate)
{
    if (h < 0 || h / HANDLE_BLOCKWORDS >= pass.nblocks)
        return nullptr;
    uint32_t w = handleword(h);
    if (w == 0 || w > uint32_t(pass.npages) * PAGE_ITEMS)
        return nullptr;
    int32_t i = int32_t(w - 1), p = i / PAGE_ITEMS;
    if (nodeoff(pass.pages[size_t(p)]) != 0) {
        auto *sw = static_cast<SwappedPage *>(pass.pages[size_t(p)]);
        Page *b = backbuffer();
        if (!b) {
            pass.ioerror = 1;
            return nullptr;
        }
        if (!readimage(b, sw->fileoff, p)) {
            fail(msg_read);
            memfree(b);
            return nullptr;
        }
        b->head.fileoff = 0;
        b->head.dirty = 0;
        pass.pages[size_t(p)] = b;
        memfree(sw);
        qpush(&pass.lru, b);
    } else {
        Page *pg = static_cast<Page *>(pass.pages[size_t(p)]);
        if (pg != pass.fillpage && pass.lru.next != &pg->head.link) {
            unlink(&pg->head.link);
            qpush(&pass.lru, pg);
        }
    }
    Page *pg = static_cast<Page *>(pass.pages[size_t(p)]);
    if (forupdate)
        pg->head.dirty = 1;
    return reinterpret_cast<TriItem *>(pg->items + TRI_SIZE * (i % PAGE_ITEMS));
}

uint32_t gethandle(int32_t h) { return handleword(h); }

void puthandle(int32_t h, uint32_t w) { handleword(h) = w; }

int32_t trilimit() { return limit; }

void pager_setlimit(int32_t n) { limit = n > 0 && n < MAX_TRIS ? n : MAX_TRIS; }

void page_chop(int32_t n)
{
    pass.chopping = 1;
    chopend = pass.ntris;
    pass.ntris = n;
    chopnext = n;
}

}  // namespace facet
