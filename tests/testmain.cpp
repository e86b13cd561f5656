// testmain.cpp -- the main of every test program. Before each test it puts the program's shared
// state back to its start values, so that no test depends on the ones before it; a test program
// that ends while a test runs (an exit deep in the program) fails instead of passing unseen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "drivers/console.h"
#include "drivers/present.h"
#include "geometry/trans3d.h"
#include "pipeline/project.h"
#include "platform/input.h"
#include "platform/platio.h"
#include "render/render.h"
#include "shell/mainloop.h"
#include "shell/globals.h"
#include "shell/startup.h"
#include "base/switcher.h"
#include "testkit.h"

namespace testkit {

int inputended = 0;

// Folders made by testdir for the running test.
static std::vector<std::unique_ptr<TempDir>> testdirs;

std::string testdir(const std::string &tag)
{
    testdirs.push_back(std::make_unique<TempDir>(tag));
    return testdirs.back()->path;
}

// The end-of-input hook of the tests: counts, and posts the quit as the shell's hook does.
static void ranout()
{
    inputended++;
    facet::quitflag = 1;
}

int16_t startheadless(int16_t width, int16_t height, const std::string &script)
{
    if (script.empty()) {
        unsetenv("FACET_INPUT");
    } else {
        std::string path = testdir("input") + "/input.txt";
        writefile(path, script);
        setenv("FACET_INPUT", path.c_str(), 1);
    }
    facet::inputend = ranout;
    inputended = 0;
    facet::quitflag = 0;
    return facet::drvstart_headless(width, height);
}

// The shared state of the program, as a fresh process has it.
static void resetshared()
{
    facet::drvstop();
    facet::inputreset();
    facet::projreset();     // before the globals: it removes the page file named there
    facet::rendreset();     // before the view: its window follows the device's aspect
    facet::globreset();
    facet::reset_view();
    facet::memsetbudget(0);
    facet::platfailafter(0);
    facet::inputend = ranout;
    facet::noteinstall();
    facet::stophook = facet::shutdown;
    inputended = 0;
    unsetenv("FACET_INPUT");
    unsetenv("FACET_LOG");
}

namespace {

struct Reset : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { resetshared(); }
    void OnTestEnd(const testing::TestInfo &) override { testdirs.clear(); }
    void OnTestProgramEnd(const testing::UnitTest &) override { resetshared(); }   // frees it all
};

pid_t mainpid = 0;

// Runs at exit: an exit while a test runs means the rest of that test never ran.
void exitguard()
{
    if (getpid() != mainpid) return;    // a child of a test (a death test's statement)
    const testing::TestInfo *t = testing::UnitTest::GetInstance()->current_test_info();
    if (!t) return;
    std::fprintf(stderr, "\n[  FAILED  ] %s.%s ended the test program before it finished%s\n",
                 t->test_suite_name(), t->name(),
                 inputended ? " (its scripted input had run out)" : "");
    std::fflush(stdout);
    _exit(1);
}

}

}

int main(int argc, char **argv)
{
    bool deathchild = false;    // this process runs one death test's statement, re-executed
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) deathchild = true;
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new testkit::Reset);
    if (!deathchild) {
        testkit::mainpid = getpid();
        std::atexit(testkit::exitguard);
        std::at_quick_exit(testkit::exitguard);
    }
    return RUN_ALL_TESTS();
}
