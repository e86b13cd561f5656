// spillmem_test.cpp -- blocks that move to the file keep what they hold at their addresses,
// also with every page dropped from memory and while other threads write to them; the file goes
// with the last block; a directory where no file can be made leaves the blocks in memory.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/spillmem.h"

namespace {

using namespace facet;

struct Blocks {
    std::vector<uint32_t *> at;
    std::vector<size_t> words;
};

// Blocks of several sizes, each word holding its own number and the block's.
Blocks make(int n)
{
    Blocks b;
    for (int k = 0; k < n; k++) {
        size_t words = 1000 + 25000 * size_t(k);
        auto *p = static_cast<uint32_t *>(spill_get(words * sizeof(uint32_t)));
        EXPECT_NE(p, nullptr);
        for (size_t i = 0; i < words; i++)
            p[i] = uint32_t(i * 7 + k);
        b.at.push_back(p), b.words.push_back(words);
    }
    return b;
}

// The words as make left them (plus `add` on each).
bool intact(const Blocks &b, uint32_t add = 0)
{
    for (size_t k = 0; k < b.at.size(); k++)
        for (size_t i = 0; i < b.words[k]; i++)
            if (b.at[k][i] != uint32_t(i * 7 + k) + add)
                return false;
    return true;
}

void give(Blocks &b)
{
    for (size_t k = 0; k < b.at.size(); k++)
        spill_put(b.at[k], b.words[k] * sizeof(uint32_t));
    b = {};
}

TEST(Spillmem, BlocksKeepWhatTheyHoldInTheFile)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string dir = tmp && *tmp ? tmp : "/tmp";
    Blocks b = make(8);
    EXPECT_FALSE(spill_infile());
    EXPECT_GE(spill_held(), size_t(8 * 1000 * 4));
    ASSERT_EQ(spill_tofile(dir.c_str(), 0), 0);
    EXPECT_TRUE(spill_infile());
    EXPECT_EQ(spill_error(), 0);
    EXPECT_TRUE(intact(b)) << "the blocks made before the file";
    Blocks later = make(3);
    // Every page dropped again and again while threads write: the writes stay.
    std::vector<std::thread> writers;
    for (size_t k = 0; k < later.at.size(); k++)
        writers.emplace_back([&later, k] {
            for (size_t i = 0; i < later.words[k]; i++)
                later.at[k][i] += 1;
        });
    for (int r = 0; r < 50; r++)
        spill_setlimit(0);
    for (std::thread &t : writers)
        t.join();
    spill_setlimit(0);
    EXPECT_TRUE(intact(b));
    EXPECT_TRUE(intact(later, 1)) << "the blocks made in the file";
    give(b);
    EXPECT_TRUE(spill_infile()) << "blocks are left";
    give(later);
    EXPECT_FALSE(spill_infile()) << "the file goes with the last block";
    EXPECT_EQ(spill_held(), 0u);
}

TEST(Spillmem, NoFileLeavesTheBlocksInMemory)
{
    Blocks b = make(2);
    EXPECT_EQ(spill_tofile("/nonexistent-facet-dir", 0), ENOENT);
    EXPECT_FALSE(spill_infile());
    EXPECT_TRUE(intact(b));
    give(b);
    EXPECT_EQ(spill_held(), 0u);
}

}  // namespace
