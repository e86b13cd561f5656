#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

TEST(Program, RunsAndExits)
{
    std::string cmd = std::string(FACET_BIN) + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}
