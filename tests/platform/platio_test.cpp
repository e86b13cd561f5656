// Writes through platwrite: a short or failed write sets diskerr; the hook fills the disk on purpose.
#include <gtest/gtest.h>
#include <cstdio>
#include "platform/platio.h"
#include "shell/globals.h"

using namespace facet;

// The hook counts writes from its call: with 3, two succeed and the third returns 0 and sets
// diskerr. Failure lasts until platfailafter(0).
TEST(Platwrite, FullDiskFromTheNthWrite)
{
    FILE *fp = std::tmpfile();
    ASSERT_NE(fp, nullptr);
    diskerr = 0;
    platfailafter(3);
    EXPECT_EQ(platwrite(fp, "ab", 2), 2u);
    EXPECT_EQ(platwrite(fp, "cd", 2), 2u);
    EXPECT_EQ(diskerr, 0);
    EXPECT_EQ(platwrite(fp, "ef", 2), 0u);
    EXPECT_EQ(diskerr, 1);
    EXPECT_EQ(platwrite(fp, "gh", 2), 0u) << "a full disk stays full";
    platfailafter(0);
    diskerr = 0;
    EXPECT_EQ(platwrite(fp, "ij", 2), 2u);
    EXPECT_EQ(diskerr, 0);
    EXPECT_EQ(platclose(fp), 0);
}

TEST(Platwrite, RealFailureSetsDiskerr)
{
    FILE *fp = std::fopen("/dev/full", "w");
    if (!fp) GTEST_SKIP() << "no /dev/full";
    // Without a buffer the device's error arrives inside platwrite; three buffered bytes would be
    // accepted and fail only at the flush.
    std::setvbuf(fp, nullptr, _IONBF, 0);
    diskerr = 0;
    EXPECT_LT(platwrite(fp, "abc", 3), 3u);
    EXPECT_EQ(diskerr, 1);
    platclose(fp);
}
