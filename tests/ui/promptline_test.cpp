// promptline_test.cpp -- the prompt stack, context texts starting the line afresh, batch prompts.
#include <gtest/gtest.h>
#include "drivers/console.h"
#include "ui/promptline.h"
#include "ui/promptline_int.h"
#include "shell/globals.h"
#include "base/notify.h"

using namespace facet;

TEST(Prompt, StackShowsThePreviousPromptAgain)
{
    ASSERT_EQ(drvstart_headless(1024, 768), 1);
    sprompt("A");
    EXPECT_EQ(promptstate.promptend, 3);
    sprompt("BBBB");
    EXPECT_EQ(promptstate.promptend, 6);
    eprompt();
    EXPECT_EQ(promptstate.promptend, 3);
    eprompt();
    EXPECT_EQ(promptstate.promptend, 0);
    eprompt();      // an empty stack does nothing
    EXPECT_EQ(promptstate.promptend, 0);
    drvstop();
}

TEST(Prompt, ContextTextReachingTheEndStartsAfresh)
{
    ASSERT_EQ(drvstart_headless(1024, 768), 1);   // 128 columns
    ctxpush(std::string(60, 'a').c_str());
    ctxpush(std::string(60, 'b').c_str());
    EXPECT_EQ(promptstate.promptend, 124);
    sprompt("prompt");            // 124 + 8 reaches the last column: the line starts afresh
    EXPECT_EQ(promptstate.promptend, 8);
    eprompt();
    ctxpop();
    ctxpop();
    EXPECT_EQ(promptstate.promptend, 0);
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

// Notices: the latest of each kind shows (the last added first) until a command clears them.
TEST(Prompt, NoticesKeepTheLatestOfEachKindUntilCleared)
{
    ASSERT_EQ(drvstart_headless(1024, 768), 1);
    struct Step {
        int16_t kind;          // 0: ctxclear
        const char *text;
        int16_t end;           // promptend after it
    };
    const Step steps[] = {
        {NOTE_PICTURE, "Picture written to a.png", 26},
        {NOTE_PICTURE, "Picture written to bb.png", 27},           // replaces a.png
        {NOTE_RENDFILE, "Render file written to r.frn", 27 + 30},  // beside it
        {NOTE_RENDFILE, "Render file written to rr.frn", 27 + 31},
        {0, nullptr, 0},
        {NOTE_FILM, "film", 6},
    };
    for (const Step &s : steps) {
        if (s.kind) ctxnotice(s.text, s.kind);
        else ctxclear();
        EXPECT_EQ(promptstate.promptend, s.end) << (s.text ? s.text : "clear");
    }
    ctxpush("context");        // a context text of its own is not a notice
    ctxclear();
    EXPECT_EQ(promptstate.promptend, 9);
    ctxpop();
    drvstop();
}

TEST(Prompt, BatchNoticesAreLines)
{
    batch = 1;
    testing::internal::CaptureStdout();
    ctxnotice("Picture written to a.png", NOTE_PICTURE);
    ctxnotice("Picture written to b.png", NOTE_PICTURE);
    ctxclear();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Picture written to a.png\nPicture written to b.png\n");
    batch = 0;
}
