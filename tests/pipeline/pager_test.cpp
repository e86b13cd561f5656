// pager_test.cpp -- the paged face store: page and handle-block boundaries, handles past 16
// bits, re-use after page_chop, paging to the page file and back under a small memory budget,
// a failing page write, the item limit, a budget with no room for any page and one nearly
// spent before the first page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "platform/platio.h"
#include "shell/globals.h"
#include "base/strutil.h"
#include "base/switcher.h"
#include "testkit.h"
#include "testpass.h"

using namespace facet;

namespace {

struct PagerTest : ::testing::Test {
    std::string dir;
    void SetUp() override
    {
        dir = testkit::testdir("pager");
        std::snprintf(pagepath, sizeof pagepath, "%s/facet.pag", dir.c_str());
        pass.ioerror = 0;
        diskerr = 0;
        pass.ntris = 0;
        pager_init(pass);
    }
    void TearDown() override
    {
        pager_term(pass);
        platfailafter(0);
        memsetbudget(0);
    }
    bool pagefile() const { return ::access(pagepath, F_OK) == 0; }
};

// A recognisable item for number i.
void fill(TriItem *t, int32_t i)
{
    for (int k = 0; k < 3; k++)
        for (int a = 0; a < 3; a++) {
            t->proj[k][a] = float(i * 9 + k * 3 + a);
            t->viewpts[k][a] = float(-i - k - a);
        }
    t->normal[0] = t->normal[1] = t->normal[2] = 0.5f;
    t->shade = float(i) / 7;
    t->colcode = i;
    for (int b = 0; b < 6; b++)
        t->box[b] = int16_t(i + b);
    t->colour = int16_t(i % 250);
    t->triflags = uint8_t(i & 0xC6);
    t->creases = uint8_t(i % 7);
}

bool same(const TriItem *t, int32_t i)
{
    TriItem want;
    fill(&want, i);
    return std::memcmp(t, &want, sizeof want) == 0;
}

int32_t makeitems(int32_t n)
{
    for (int32_t i = 0; i < n; i++) {
        TriItem *t = getatritem(pass);
        if (!t)
            return i;
        fill(t, i);
    }
    return n;
}

}  // namespace

TEST_F(PagerTest, PagesAndHandleBlocksFillInOrder)
{
    int32_t base = memstate.memused;
    ASSERT_EQ(makeitems(127), 127);
    EXPECT_EQ(pass.lru.next, &pass.lru);                      // page 0 still filling
    ASSERT_EQ(makeitems(1), 1);
    EXPECT_EQ(pass.fillpage, nullptr);                   // the 128th item closes page 0
    EXPECT_EQ(pass.lru.next, &static_cast<Page *>(pass.pages[0])->head.link);
    TriItem *t = getatritem(pass);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(pass.npages, 2);
    EXPECT_EQ(pass.fillpage->head.pageno, 1);
    EXPECT_EQ(reinterpret_cast<uint8_t *>(t), pass.fillpage->items);
    EXPECT_EQ(pass.nblocks, 1);
    pass.ntris = 0;                                      // refill from scratch to check handles
    pager_term(pass);
    pager_init(pass);
    ASSERT_EQ(makeitems(1025), 1025);
    EXPECT_EQ(pass.nblocks, 2);                          // item 1,024 needs the second block
    for (int32_t h : {0, 127, 128, 1023, 1024}) {
        EXPECT_EQ(gethandle(pass, h), uint32_t(h + 1));
        EXPECT_TRUE(same(gettaddr(pass, h, 0), h)) << h;
    }
    puthandle(pass, 7, 0);
    EXPECT_EQ(gettaddr(pass, 7, 0), nullptr);
    puthandle(pass, 7, 1025);                             // handles may name any item
    EXPECT_TRUE(same(gettaddr(pass, 7, 0), 1024));
    EXPECT_FALSE(pagefile());
    pager_term(pass);
    EXPECT_EQ(memstate.memused, base);
    pager_init(pass);
}

TEST_F(PagerTest, ChopHandsOutTheCutItemsAgain)
{
    ASSERT_EQ(makeitems(200), 200);
    page_chop(pass, 150);
    EXPECT_EQ(tricount(pass), 150);
    for (int32_t h = 150; h < 200; h++) {
        TriItem *old = gettaddr(pass, h, 0);
        TriItem *t = getatritem(pass);
        ASSERT_EQ(t, old);
        EXPECT_TRUE(same(t, h));                    // old contents still there
        EXPECT_EQ(tricount(pass), h + 1);
    }
    TriItem *t = getatritem(pass);                      // then new items again
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(tricount(pass), 201);
    EXPECT_EQ(gethandle(pass, 200), 201);
    EXPECT_EQ(pass.chopping, 0);
}

TEST_F(PagerTest, SmallBudgetPagesOutAndBackIdentically)
{
    memsetbudget(300 * 1024);
    const int32_t n = 30000;                        // about 3 MB of items
    ASSERT_EQ(makeitems(n), n);
    EXPECT_EQ(pass.ioerror, 0);
    EXPECT_TRUE(pagefile());
    EXPECT_EQ(memstate.pagingon, 1);
    EXPECT_LE(memstate.memused, 300 * 1024);
    for (int32_t h = 0; h < n; h++)                 // forward walk, changing every item
        ASSERT_TRUE(same(gettaddr(pass, h, 1), h)) << h;
    for (int32_t h = n - 1; h >= 0; h -= 37)        // backward, scattered
        ASSERT_TRUE(same(gettaddr(pass, h, 0), h)) << h;
    // Pages only read are dropped without writing: a failing write would show.
    for (int32_t h = 0; h < n; h++)
        ASSERT_NE(gettaddr(pass, h, 0), nullptr);
    platfailafter(1);
    for (int32_t h = 0; h < n; h++)
        ASSERT_TRUE(same(gettaddr(pass, h, 0), h)) << h;
    EXPECT_EQ(pass.ioerror, 0);
    platfailafter(0);
    TriItem *t = gettaddr(pass, 5, 1);                    // a change survives a round trip
    t->colour = 999;
    for (int32_t h = n - 1; h > n - 3000; h--)
        gettaddr(pass, h, 0);
    int16_t colour = gettaddr(pass, 5, 0)->colour;        // packed field: copy it out first
    EXPECT_EQ(colour, 999);
    pager_term(pass);
    EXPECT_FALSE(pagefile());
    EXPECT_EQ(memstate.pagingon, 0);
    pager_init(pass);
}

TEST_F(PagerTest, FailedPageWriteStopsCleanly)
{
    memsetbudget(200 * 1024);
    platfailafter(3);
    ::testing::internal::CaptureStderr();
    int32_t made = makeitems(20000);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_LT(made, 20000);
    EXPECT_EQ(pass.ioerror, 1);
    EXPECT_NE(said.find("Cannot write to the page file"), std::string::npos) << said;
    // The figures: the triangles made, the budget, what the page file held.
    EXPECT_NE(said.find("after " + grouped(tricount(pass)) + " triangles"), std::string::npos) << said;
    EXPECT_NE(said.find("budget of 200 KiB"), std::string::npos) << said;
    const int64_t written = PAGE_FILEBASE + 2 * PAGE_IMAGESIZE;   // the two writes before the failing one
    EXPECT_NE(said.find(std::to_string((written + 1023) / 1024) + " KiB in the page file"), std::string::npos)
        << said;
    pager_term(pass);
    EXPECT_FALSE(pagefile());
    pager_init(pass);
}

TEST_F(PagerTest, NoPageFitsFailsWithAMessage)
{
    memsetbudget(8 * 1024);                         // less than one page
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(getatritem(pass), nullptr);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(pass.ioerror, 1);
    EXPECT_NE(said.find("after 0 triangles, with the memory budget of 8 KiB used up and 0 KiB in the page file"),
              std::string::npos) << said;
    EXPECT_FALSE(pagefile());
}

// A budget already above the paging mark before the first page still gives that page, and
// the store goes on by paging.
TEST_F(PagerTest, FullBudgetBeforeTheFirstPageStillPages)
{
    const int32_t budget = 400 * 1024;             // a tenth of it holds two pages
    memsetbudget(budget);
    std::vector<void *> ballast;
    while (memstate.memused < budget * 9 / 10)
        ballast.push_back(alloc(std::min<size_t>(60000, size_t(budget * 9 / 10 - memstate.memused))));
    ASSERT_EQ(memok(), 1);
    ASSERT_GT(memstate.mempercent, 85);
    ::testing::internal::CaptureStderr();
    const int32_t n = 1000;
    int32_t made = makeitems(n);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(made, n) << said;
    EXPECT_EQ(pass.ioerror, 0);
    EXPECT_TRUE(pagefile());
    for (int32_t h = 0; h < n; h++)
        ASSERT_TRUE(same(gettaddr(pass, h, 0), h)) << h;
    pager_term(pass);
    for (void *b : ballast)
        memfree(b);
    pager_init(pass);
}

// Handles, handle words and face numbers past 16 bits, at the page and handle-block boundary
// of item 65,536, in memory and through the page file.
TEST_F(PagerTest, HandlesPastSixteenBits)
{
    for (int32_t budget : {0, 400 * 1024}) {
        SCOPED_TRACE(budget);
        memsetbudget(budget);
        const int32_t n = 70000;
        ASSERT_EQ(makeitems(n), n);
        EXPECT_EQ(pass.ioerror, 0);
        EXPECT_EQ(pass.npages, (n + PAGE_ITEMS - 1) / PAGE_ITEMS);
        EXPECT_EQ(pass.nblocks, (n + HANDLE_BLOCKWORDS - 1) / HANDLE_BLOCKWORDS);
        EXPECT_EQ(pagefile(), budget != 0);
        EXPECT_EQ(tricount(pass), n);
        for (int32_t h : {0, 32767, 32768, 65534, 65535, 65536, 65537, n - 1}) {
            EXPECT_EQ(gethandle(pass, h), uint32_t(h) + 1) << h;
            EXPECT_TRUE(same(gettaddr(pass, h, 0), h)) << h;
            int32_t face = gettaddr(pass, h, 0)->colcode;
            EXPECT_EQ(face, h);
        }
        // Item 65,535 ends page 511 and item 65,536 starts page 512 and handle block 64.
        TriItem *last = gettaddr(pass, 65535, 0);
        EXPECT_EQ(last, reinterpret_cast<TriItem *>(static_cast<Page *>(pass.pages[511])->items + 127 * TRI_SIZE));
        TriItem *next = gettaddr(pass, 65536, 0);
        EXPECT_EQ(next, reinterpret_cast<TriItem *>(static_cast<Page *>(pass.pages[512])->items));
        puthandle(pass, 1, 65537);                        // a word past 16 bits names its item
        puthandle(pass, 65536, 2);                        // and a handle past 16 bits an early one
        EXPECT_TRUE(same(gettaddr(pass, 1, 0), 65536));
        EXPECT_TRUE(same(gettaddr(pass, 65536, 0), 1));
        puthandle(pass, 65536, uint32_t(pass.npages) * PAGE_ITEMS + 1);   // a word past the pages names none
        EXPECT_EQ(gettaddr(pass, 65536, 0), nullptr);
        EXPECT_EQ(gettaddr(pass, -1, 0), nullptr);
        EXPECT_EQ(gettaddr(pass, n + 5000, 0), nullptr);
        page_chop(pass, 65535);                           // re-use from the boundary on
        TriItem *t = getatritem(pass);
        EXPECT_EQ(tricount(pass), 65536);
        EXPECT_TRUE(same(t, 65535));
        EXPECT_EQ(pass.ioerror, 0);
        pager_term(pass);
        EXPECT_FALSE(pagefile());
        pager_init(pass);
        pass.ntris = 0;
    }
}

// The store's limit (lowered here: the real one is 2^31 - 1 items) is told once, with its
// figure, and the count stays at it.
TEST_F(PagerTest, StoreHoldsAtMostItsLimit)
{
    EXPECT_EQ(trilimit(), MAX_TRIS);
    pager_setlimit(1500);
    ASSERT_EQ(makeitems(1500), 1500);
    EXPECT_EQ(pass.ioerror, 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(getatritem(pass), nullptr);
    EXPECT_EQ(getatritem(pass), nullptr);
    std::string said = ::testing::internal::GetCapturedStderr();
    pager_setlimit(0);
    EXPECT_EQ(trilimit(), MAX_TRIS);
    EXPECT_EQ(pass.ioerror, 1);
    EXPECT_EQ(tricount(pass), 1500);                    // the count does not wrap
    size_t first = said.find("1,500");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("1,500", first + 1), std::string::npos);  // told once
}
// Room lent to the stages: pages go to the page file until it is free, come back on demand,
// and new pages keep within the rest; nothing lent, the store fills the budget again.
TEST_F(PagerTest, LentRoomPushesPagesOut)
{
    const int64_t budget = 1024 * 1024;
    memsetbudget(budget);
    const int32_t n = 5000;                         // about 535 KB of items: all in memory
    ASSERT_EQ(makeitems(n), n);
    EXPECT_FALSE(pagefile());
    const int64_t lend = 600 * 1024;
    EXPECT_EQ(pager_lend(pass, lend), 1);
    EXPECT_TRUE(pagefile());
    EXPECT_LE(memstate.memused + lend, budget);
    for (int32_t h = 0; h < n; h++)
        ASSERT_TRUE(same(gettaddr(pass, h, 0), h)) << h;
    ASSERT_EQ(makeitems(2000), 2000);               // new items keep within the rest too
    EXPECT_LE(memstate.memused + lend, budget);
    EXPECT_EQ(pass.ioerror, 0);
    int32_t inmemory = 0;
    for (Queue *q = pass.lru.next; q != &pass.lru; q = q->next)
        inmemory++;
    EXPECT_EQ(pager_lend(pass, 64 * budget), 0);          // more than the budget: pages kept
    int32_t after = 0;
    for (Queue *q = pass.lru.next; q != &pass.lru; q = q->next)
        after++;
    EXPECT_EQ(after, inmemory);
    EXPECT_EQ(pass.ioerror, 0);
    EXPECT_EQ(pager_lend(pass, 0), 1);
    pager_term(pass);
    EXPECT_FALSE(pagefile());
    pager_init(pass);
}
