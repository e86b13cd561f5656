// The system routines: time of day, current directory, the break flag and its SIGINT handler.
#include <gtest/gtest.h>
#include <csignal>
#include <ctime>
#include <string>
#include <unistd.h>
#include "base/flags.h"
#include "platform/sysroutines.h"

using namespace facet;

TEST(Dostime, PacksLocalTimeOfDay)
{
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    int32_t t = dostime();
    // One byte for each part, hours on top: 13:45:30.50 would be 0x0D2D1E32. The masks also drop
    // what a signed right shift would carry in.
    int hours = (t >> 24) & 0xFF, minutes = (t >> 16) & 0xFF, seconds = (t >> 8) & 0xFF, hundredths = t & 0xFF;
    EXPECT_LT(hundredths, 100);
    EXPECT_LT(seconds, 60);
    long got = (hours * 60 + minutes) * 60 + seconds;
    long want = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
    // The clock is read twice, so it may move on between the reads; two seconds of difference are
    // allowed.
    EXPECT_LE(std::labs(got - want), 2) << std::hex << t;
}

TEST(Curdir, GivesTheAbsoluteCurrentDirectory)
{
    char want[4096];
    ASSERT_NE(getcwd(want, sizeof want), nullptr);
    char buf[4096];
    EXPECT_EQ(curdir(curdrive(), buf, sizeof buf), 1);
    EXPECT_STREQ(buf, want);
    // Two bytes hold one character and the terminator. The buffer starts as 'x', so the zero found
    // in it must come from curdir.
    char tiny[2] = {'x', 'x'};
    EXPECT_EQ(curdir(0, tiny, sizeof tiny), 0);
    EXPECT_EQ(tiny[0], 0);
    EXPECT_EQ(switchchar(), '-');
}

TEST(Break, FlagRoutines)
{
    clrbreak();
    EXPECT_EQ(getbreak(), 0);
    setbreak();
    EXPECT_EQ(getbreak(), 1);
    clrbreak();
    EXPECT_EQ(breakflag, 0);
}

TEST(Break, SigintOnlySetsTheFlag)
{
    clrbreak();
    breakinit();
    // raise returns after the handler has run, so the flag can be checked at once.
    std::raise(SIGINT);
    EXPECT_EQ(getbreak(), 1);
    breakterm();
    clrbreak();
    // After breakterm the old disposition is back: SIGINT ends the process again.
    EXPECT_EXIT(std::raise(SIGINT), testing::KilledBySignal(SIGINT), "");
}
