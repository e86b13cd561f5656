// Notices of the deep modules: with no hooks they behave as the program does with no screen;
// with hooks the shell's screen takes them. The stop hook runs once on a fatal stop.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include "base/flags.h"
#include "base/notify.h"
#include "base/switcher.h"
#include "testkit.h"

using namespace facet;

namespace {

std::string boxed;               // texts the message hook took
// What boxhook returns: 1 says the text was shown, 0 makes notemsg write it to stderr as well.
int boxanswer = 1;
int boxhook(const char *text)
{
    boxed += text;
    return boxanswer;
}

// Prompt calls in the order they came: "+" and the text for a prompt, "-" for its removal.
std::string pushed;
void prompthook(const char *text) { pushed += std::string("+") + text; }
void unprompthook() { pushed += "-"; }

}

TEST(Notify, NoHooksMessageGoesToStderrAndLog)
{
    // The hook table is global, so the Notify tests start by clearing what an earlier one
    // installed.
    notify = {};
    std::string log = testkit::testdir("notify") + "/log.txt";
    setenv("FACET_LOG", log.c_str(), 1);
    testing::internal::CaptureStderr();
    notemsg("The disk is full.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The disk is full.\n");
    EXPECT_EQ(testkit::readfile(log), "The disk is full.\n");
}

TEST(Notify, MessageHookTakesTheTextUnlessOffScreen)
{
    notify = {};
    notify.message = boxhook;
    boxed.clear();
    std::string log = testkit::testdir("notify") + "/log.txt";
    setenv("FACET_LOG", log.c_str(), 1);
    struct Case { int answer; const char *err; } cases[] = {{1, ""}, {0, "one\n"}};
    for (const Case &c : cases) {
        boxanswer = c.answer;
        testing::internal::CaptureStderr();
        notemsg("one");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << c.answer;
    }
    EXPECT_EQ(boxed, "oneone");
    EXPECT_EQ(testkit::readfile(log), "one\none\n");     // logged whether shown or not
}

// Batch prompts go to the standard output, or to the error stream while the standard output
// carries a picture.
TEST(Notify, NoHooksPromptsOnlyInBatch)
{
    notify = {};
    for (int16_t b : {0, 1})
        for (int16_t toerr : {0, 1}) {
            batch = b;
            notify.promptstoerr = toerr;
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            noteprompt("Reading town.drw");
            notenotice("Picture written to town.png");
            noteunprompt();
            notestatus(1);
            std::string out = testing::internal::GetCapturedStdout();
            std::string err = testing::internal::GetCapturedStderr();
            std::string said = b ? "Reading town.drw\nPicture written to town.png\n" : "";
            EXPECT_EQ(toerr ? err : out, said) << b << toerr;
            EXPECT_EQ(toerr ? out : err, "") << b << toerr;
        }
    batch = 0;
    notify.promptstoerr = 0;
}

TEST(Notify, PromptHooksTakeThePromptAndTheNotice)
{
    notify = {};
    notify.prompt = prompthook;
    notify.unprompt = unprompthook;
    pushed.clear();
    noteprompt("a");
    notenotice("b");                 // no notice hook: a prompt
    noteunprompt();
    EXPECT_EQ(pushed, "+a+b-");
}

static void stopsay() { std::fputs("stop hook ran\n", stderr); }
static void stopfails() { kaboom("inside the stop hook"); }

TEST(Fatal, StopHookRunsBeforeTheMessage)
{
    // EXPECT_EXIT runs the block in a child process, so stophook keeps its old value in the test
    // program itself. The pattern spans both lines of stderr, which fixes their order.
    EXPECT_EXIT({ stophook = stopsay; kaboom("disk on fire"); }, testing::ExitedWithCode(255),
                "stop hook ran\nfacet: fatal error: disk on fire");
}

TEST(Fatal, StopHookFailingDoesNotLoop)
{
    // The hook calls kaboom again while the first stop is under way; that second call must end the
    // process with its own message instead of entering the hook once more.
    EXPECT_EXIT({ stophook = stopfails; kaboom("first"); }, testing::ExitedWithCode(255),
                "inside the stop hook");
}
