// getutil_test.cpp -- the prompt stack, context texts starting the line afresh, batch prompts.
#include <gtest/gtest.h>
#include "drivers/console.h"
#include "services/getutil.h"
#include "services/getutil_int.h"
#include "shell/globals.h"

using namespace facet;

TEST(Prompt, StackShowsThePreviousPromptAgain)
{
    ASSERT_EQ(drvstart_headless(1024, 768), 1);
    sprompt("A");
    EXPECT_EQ(promptend, 3);
    sprompt("BBBB");
    EXPECT_EQ(promptend, 6);
    eprompt();
    EXPECT_EQ(promptend, 3);
    eprompt();
    EXPECT_EQ(promptend, 0);
    eprompt();      // an empty stack does nothing
    EXPECT_EQ(promptend, 0);
    drvstop();
}

TEST(Prompt, ContextTextReachingTheEndStartsAfresh)
{
    ASSERT_EQ(drvstart_headless(1024, 768), 1);   // 128 columns
    ctxpush(std::string(60, 'a').c_str());
    ctxpush(std::string(60, 'b').c_str());
    EXPECT_EQ(promptend, 124);
    sprompt("prompt");            // 124 + 8 reaches the last column: the line starts afresh
    EXPECT_EQ(promptend, 8);
    eprompt();
    ctxpop();
    ctxpop();
    EXPECT_EQ(promptend, 0);
    drvstop();
}

TEST(Prompt, BatchPromptsAreLinesOnStandardOutput)
{
    batch = 1;
    testing::internal::CaptureStdout();
    sprompt("first");
    sprompt("second");
    eprompt();
    eprompt();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "first\nsecond\n");
    batch = 0;
}
