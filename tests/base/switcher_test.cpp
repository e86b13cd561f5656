// Queues, heap blocks and their accounts, and the fatal stops.
#include <gtest/gtest.h>
#include <cstring>
#include "base/switcher.h"

using namespace facet;

namespace {

// Checks the intrusive queues, the heap's accounts and limits, the overlapping copy and the fatal
// stops. The queue tests link stack items through their first member and drain them to compare the
// order. The heap tests compare memstate before and after each step; since that record and the
// budget are shared by the whole process, they put back what they change. Stops are tested with
// EXPECT_EXIT, which runs the statement in a child process, so the test itself goes on.
struct Item {
    Queue link;
    int value;
};

// Empties the queue as it reads. The cast from the element to Item holds because link is the first
// member, and nothing is freed because the items belong to the caller.
std::vector<int> drain(Queue *q)
{
    std::vector<int> out;
    while (void *e = qremove(q)) out.push_back(static_cast<Item *>(e)->value);
    return out;
}

}

TEST(Queue, EmptyRemoveGivesNullAndKeepsHeader)
{
    Queue q;
    qinit(&q);
    EXPECT_EQ(qremove(&q), nullptr);
    EXPECT_EQ(q.next, &q);
    EXPECT_EQ(q.prev, &q);
    EXPECT_EQ(qnext(&q, &q), nullptr);
}

TEST(Queue, InsertIsFifoPushIsLifo)
{
    Item items[3] = {{{}, 1}, {{}, 2}, {{}, 3}};
    Queue q;
    qinit(&q);
    for (Item &it : items) qinsert(&q, &it);
    EXPECT_EQ(drain(&q), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(q.next, &q);
    // The same items can be queued again because drain has unlinked them all.
    for (Item &it : items) qpush(&q, &it);
    EXPECT_EQ(drain(&q), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(q.prev, &q);
}

TEST(Queue, NextWalksInOrderAndStopsAtHeader)
{
    Item a{{}, 1}, b{{}, 2};
    Queue q;
    qinit(&q);
    qinsert(&q, &a);
    EXPECT_EQ(qnext(&q, &q), &a);
    EXPECT_EQ(qnext(&a, &q), nullptr);
    qinsert(&q, &b);
    EXPECT_EQ(qnext(&a, &q), &b);
    EXPECT_EQ(b.link.prev, &a.link);
    EXPECT_EQ(q.prev, &b.link);
}

// The gross size is the request rounded up to an even number plus 8: 3 becomes 4 + 8 = 12.
// memchanged is cleared before both alloc and memfree, so that each is seen to set it by itself.
TEST(Alloc, CountsGrossSizes)
{
    struct Case {
        std::size_t n;
        int32_t gross;
    } cases[] = {{0, 8}, {1, 10}, {2, 10}, {3, 12}, {100, 108}, {allocmax, 65534}};
    for (const Case &c : cases) {
        int32_t before = memstate.memused;
        memstate.memchanged = 0;
        void *p = alloc(c.n);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0xAB, c.n);
        EXPECT_EQ(memstate.memused - before, c.gross) << c.n;
        EXPECT_EQ(memstate.memchanged, 1);
        EXPECT_GE(memstate.mempeak, memstate.memused);
        memstate.memchanged = 0;
        memfree(p);
        EXPECT_EQ(memstate.memused, before);
        EXPECT_EQ(memstate.memchanged, 1);
    }
}

TEST(Alloc, TooLargeIsNullWhenSoft)
{
    memstate.allocsoft = 1;
    int32_t before = memstate.memused;
    // Rounded up to 65528 plus 8, this request would come to 65536, just past what 16 bits hold. A
    // refused request must leave memused as it was.
    EXPECT_EQ(alloc(65527), nullptr);
    EXPECT_EQ(alloc(70000), nullptr);
    EXPECT_EQ(memstate.memused, before);
    memstate.allocsoft = 0;
}

TEST(Alloc, TooLargeStopsNamingTheSize)
{
    EXPECT_EXIT(alloc(65527), testing::ExitedWithCode(255), "65527");
}

TEST(Alloc, BudgetExhaustedIsNullWhenSoftElseStops)
{
    // The first block takes 508 of these 1000 bytes; the second would need 608 more, 1116 in all.
    memsetbudget(memstate.memused + 1000);
    memstate.allocsoft = 1;
    void *a = alloc(500);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(alloc(600), nullptr);
    memstate.allocsoft = 0;
    EXPECT_EXIT(alloc(600), testing::ExitedWithCode(255), "out of memory.*600");
    memfree(a);
    memsetbudget(0);
}

TEST(Memok, ExactlyFullIsNotOk)
{
    // A budget that the blocks in use fill exactly; memshown is preset so that no redraw is asked for.
    void *p = alloc(1000);
    memsetbudget(int64_t(memstate.memused) + memstate.memreserve);
    memstate.memshown = 100;
    EXPECT_EQ(memok(), 0);
    EXPECT_EQ(memstate.mempercent, 100);
    // With twice the used bytes as room the share is 50 percent, which is well.
    memsetbudget(int64_t(memstate.memused) * 2 + memstate.memreserve);
    memstate.memshown = 50;
    EXPECT_EQ(memok(), 1);
    EXPECT_EQ(memstate.mempercent, 50);
    memfree(p);
    memsetbudget(0);
}

TEST(Memok, LargeBudgetDoesNotOverflow)
{
    // 100 MB in use of a 256 MB budget: the percentage needs more than 32 bits on the way.
    memsetbudget(256LL * 1024 * 1024 + memstate.memreserve);
    int32_t saved = memstate.memused;
    // The count is set by hand with no blocks behind it, so it must be restored before anything
    // else is allocated or freed. 100 MB times 100 is 10485760000, and 100 of 256 gives 39.06, cut
    // to 39.
    memstate.memused = 100 * 1024 * 1024;
    memstate.memshown = 39;
    EXPECT_EQ(memok(), 1);
    EXPECT_EQ(memstate.mempercent, 39);
    memstate.memused = saved;
    memsetbudget(0);
}

TEST(Movmem, CopiesFirstByteFirst)
{
    char buf[] = "abcdef";
    // A copy that minds the overlap, as memmove does, would give "aabcdf" instead.
    movmem(buf, buf + 1, 4);    // ascending copy over itself repeats the first byte
    EXPECT_STREQ(buf, "aaaaaf");
    char dst[4] = {};
    movmem("xyz", dst, 4);
    EXPECT_STREQ(dst, "xyz");
}

TEST(Fatal, StopsWithCode255AndMessage)
{
    EXPECT_EXIT(kaboom("disk on fire"), testing::ExitedWithCode(255), "disk on fire");
    EXPECT_EXIT(undmeth(), testing::ExitedWithCode(255), "undefined operation");
    EXPECT_EXIT(never(), testing::ExitedWithCode(255), "unexpected case");
    EXPECT_EXIT(zabort(), testing::ExitedWithCode(255), "aborted");
}

TEST(Fatal, ForeignBlockIsRefused)
{
    // The pointer passed lies 16 bytes into the array, so that bytes read just before it still
    // belong to the array.
    alignas(16) unsigned char fake[64] = {};
    EXPECT_EXIT(memfree(fake + 16), testing::ExitedWithCode(255), "not from alloc");
}
