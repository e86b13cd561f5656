// breaks_test.cpp -- SIGTERM and SIGHUP end build/facet through the fatal stop: the work files
// are removed and the exit code is 255, whether it waits in a script or in a model import or is
// still starting; a break (SIGINT) or a stop signal while a picture is made ends it at once, in
// every mode; one that comes after the picture is written keeps it and gives the signal's code.
#include <gtest/gtest.h>
#include "testkit.h"
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Whether process pid has a child (the import's reader) by now.
bool haschild(pid_t pid)
{
    for (const auto &e : fs::directory_iterator("/proc")) {
        std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;   // not a process
        std::string stat;
        try {
            stat = testkit::readfile((e.path() / "stat").string());
        } catch (const std::exception &) {
            continue;   // the process ended meanwhile
        }
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid) return true;
    }
    return false;
}

// The work files (scene and page files) left in dir.
std::vector<std::string> workfiles(const std::string &dir)
{
    std::vector<std::string> found;
    for (const auto &e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.rfind("facet", 0) == 0 && (n.find(".scn") != std::string::npos || n.find(".pag") != std::string::npos))
            found.push_back(n);
    }
    return found;
}

// Starts facet with args in dir, with extra environment settings; ignorechild: as a caller
// that ignores SIGCHLD (the setting goes with the exec).
pid_t start(const std::string &dir, const std::vector<std::string> &args, const std::vector<std::string> &env,
            bool ignorechild = false)
{
    pid_t pid = fork();
    if (pid != 0) return pid;
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (ignorechild) signal(SIGCHLD, SIG_IGN);
    setenv("FACET_HEADLESS", "1", 1);
    setenv("FACET_PAGE", (dir + "/").c_str(), 1);
    setenv("FACET_SCENE", (dir + "/").c_str(), 1);
    for (const std::string &e : env) putenv(strdup(e.c_str()));
    int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char *> argv = {const_cast<char *>("facet")};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(FACET_BIN, argv.data());
    _exit(127);
}

// Starts facet -B -Slong drawing in dir.
pid_t start(const std::string &dir, const std::string &drawing, const std::vector<std::string> &env)
{
    return start(dir, {"-B", "-Slong", drawing}, env);
}

// The exit code of pid within the time limit; -1 when it did not exit (it is then killed).
int finish(pid_t pid, double seconds)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int st = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &st, WNOHANG) == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
    return -1;
}

}  // namespace

TEST(StopSignals, EndTheProgramAndRemoveTheWorkFiles)
{
    enum When { WAITING, IMPORTING, STARTING };
    const char *whens[] = {"in the script's wait", "while importing", "at the start"};
    struct Case {
        int sig;
        const char *name;
        When when;   // IMPORTING: a model file hangs the reader; STARTING: the signal comes the
                     // moment the first work file shows (the start-up's trial of its folder)
    } cases[] = {{SIGTERM, "SIGTERM", WAITING}, {SIGHUP, "SIGHUP", WAITING}, {SIGTERM, "SIGTERM", IMPORTING},
                 {SIGTERM, "SIGTERM", STARTING}};
    for (const Case &c : cases) {
        const bool importing = c.when == IMPORTING;
        const std::string what = std::string(c.name) + " " + whens[c.when];
        std::string dir = testkit::testdir("breaks");
        ASSERT_FALSE(dir.empty());
        testkit::writefile(dir + "/long.fsc", "rem waits far longer than the test\nwait 600\n");
        testkit::writefile(dir + "/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        testkit::writefile(dir + "/scene.drw", std::string(importing ? "mesh tri.obj\n" : "") +
                                     "face 1 0 0 0 1 0 0 0 1 0\ncamera c target 0 0 0 eye 3 3 3\n");
        std::vector<std::string> env;
        if (importing) env = {"FACET_IMPORT_TEST=hang", "FACET_IMPORT_SECONDS=600"};
        pid_t pid = start(dir, dir + "/scene.drw", env);
        ASSERT_GT(pid, 0);
        // Waiting: a work file is there, or the import's reader has begun (however slowly a
        // loaded machine starts the program). At the start the folder is watched without a
        // pause, so that the signal comes while the first file is only being tried.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto ready = [&] { return importing ? haschild(pid) : !workfiles(dir).empty(); };
        bool seen = false;
        while (!(seen = ready()) && std::chrono::steady_clock::now() < until)
            if (c.when != STARTING) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(seen) << what << (importing ? ": no import began" : ": no work file");
        kill(pid, c.sig);
        EXPECT_EQ(finish(pid, 20), 255) << what;
        std::string err = testkit::readfile(dir + "/err.txt");
        EXPECT_NE(err.find(std::string("stopped by ") + c.name), std::string::npos) << what << ": " << err;
        EXPECT_TRUE(workfiles(dir).empty()) << what << ": " << (workfiles(dir).empty() ? "" : workfiles(dir)[0]);
    }
}

// A signal while pictures are made, in each mode: the picture being made is not written, the
// run ends at once (SIGINT with 1, the stop signals with 255), no temporary file stays, and
// --jobs says once how far it came, counting the pictures already written when the signal came
// (many small ones: some child has mostly just written its picture).
TEST(StopSignals, EndThePictureBeingMadeInEveryMode)
{
    struct Sig { int sig; const char *name; int code; } sigs[] = {
        {SIGINT, "SIGINT", 1}, {SIGTERM, "SIGTERM", 255}, {SIGHUP, "SIGHUP", 255}, {SIGQUIT, "SIGQUIT", 255}};
    enum Mode { ONE, SCRIPT, JOBS, SMALLJOBS };
    const char *modes[] = {"one picture", "script", "--jobs", "--jobs, small pictures"};
    std::string town = std::string(FACET_SOURCE_DIR) + "/samples/town.drw";
    for (const Sig &s : sigs)
        for (int m = ONE; m <= SMALLJOBS; m++) {
            std::string what = std::string(s.name) + ", " + modes[m];
            std::string dir = testkit::testdir("sigmode");
            ASSERT_FALSE(dir.empty());
            testkit::writefile(dir + "/s.fsc", "hardcopy on\nshot day\nfull a.png\nfull b.png\nfull c.png\n");
            std::vector<std::string> args;
            if (m == ONE) args = {town, "--render", "--shot", "day", "--size", "8192x8192", "-o", "t.png"};
            if (m == SCRIPT) args = {"-B", "-Ss.fsc", town, "--size", "8192x8192"};
            if (m == JOBS) args = {town, "--render", "--shot", "day", "--turntable", "40", "--jobs", "3",
                                   "--size", "4096x4096", "-o", "o/"};
            if (m == SMALLJOBS) args = {town, "--render", "--shot", "day", "--turntable", "400", "--jobs", "8",
                                        "--quick", "--size", "60x40", "-o", "o/"};
            size_t total = m == SMALLJOBS ? 400 : 40;
            bool jobs = m == JOBS || m == SMALLJOBS;
            pid_t pid = start(dir, args, {});
            ASSERT_GT(pid, 0);
            // At work: the children have begun, or the start-up is long over.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(jobs ? 20 : 1);
            while (std::chrono::steady_clock::now() < until && !(jobs && haschild(pid)))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            auto sent = std::chrono::steady_clock::now();
            kill(pid, s.sig);
            EXPECT_EQ(finish(pid, 30), s.code) << what;
            double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
            EXPECT_LT(took, 5.0) << what << ": the run went on after the signal";
            std::string err = testkit::readfile(dir + "/err.txt");
            std::vector<std::string> pngs, temps;
            for (const std::string &sub : {std::string(""), std::string("o/")}) {
                if (!fs::is_directory(dir + "/" + sub)) continue;
                for (const auto &e : fs::directory_iterator(dir + "/" + sub)) {
                    std::string n = e.path().filename().string();
                    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) pngs.push_back(n);
                    if (n.find(".new") != std::string::npos) temps.push_back(n);
                }
            }
            EXPECT_TRUE(temps.empty()) << what << ": " << (temps.empty() ? "" : temps[0]);
            if (m == ONE) {
                EXPECT_TRUE(pngs.empty()) << what << ": the picture was finished";
            }
            if (m == SCRIPT) {
                EXPECT_LT(pngs.size(), 3u) << what << ": the script ran on";
            }
            if (jobs) {
                std::string line = std::to_string(pngs.size()) + " of " + std::to_string(total) +
                                   " pictures written; stopped by " + s.name;
                EXPECT_NE(err.find(line), std::string::npos) << what << ": " << err;
                size_t first = err.find("pictures written; stopped by");
                EXPECT_EQ(err.find("pictures written", first + 1), std::string::npos)
                    << what << ": more than one summary\n" << err;
                EXPECT_EQ(err.find("not made"), std::string::npos) << what << ": " << err;
                size_t fatal = err.find("fatal error");
                EXPECT_TRUE(fatal == std::string::npos || err.find("fatal error", fatal + 1) == std::string::npos)
                    << what << ": the stop said by more than one process\n" << err;
                EXPECT_LT(pngs.size(), total) << what;
                EXPECT_FALSE(haschild(pid)) << what;
            }
            if (s.code == 255) {
                EXPECT_NE(err.find(std::string("stopped by ") + s.name), std::string::npos) << what << err;
            }
        }
}

// A signal that comes once the pictures are written (the run held at its end by the test hook):
// the run ends with the signal's own code, not killed by it, the picture stays whole, and the
// message says it came at the end.
TEST(StopSignals, AfterThePictureIsWrittenKeepItAndGiveTheirCode)
{
    struct Sig { int sig; const char *name; int code; } sigs[] = {
        {SIGINT, "SIGINT", 1}, {SIGTERM, "SIGTERM", 255}, {SIGHUP, "SIGHUP", 255}, {SIGQUIT, "SIGQUIT", 255}};
    const char *modes[] = {"one picture", "script"};
    std::string town = std::string(FACET_SOURCE_DIR) + "/samples/town.drw";
    for (const Sig &s : sigs)
        for (int m = 0; m < 2; m++) {
            std::string what = std::string(s.name) + ", " + modes[m];
            std::string dir = testkit::testdir("siglate");
            ASSERT_FALSE(dir.empty());
            testkit::writefile(dir + "/s.fsc", "hardcopy on\nshot day\nfull t.png\nquit\n");
            std::vector<std::string> args = {town, "--render", "--shot", "day", "--size", "200x150", "-o", "t.png"};
            if (m == 1) args = {"-B", "-Ss.fsc", town, "--size", "200x150"};
            pid_t pid = start(dir, args, {"FACET_EXIT_TEST=wait"});
            ASSERT_GT(pid, 0);
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            auto atend = [&] { return testkit::readfile(dir + "/err.txt").find("waiting for a signal") != std::string::npos; };
            while (!atend() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(atend()) << what << ": the run never came to its end";
            ASSERT_TRUE(fs::exists(dir + "/t.png")) << what << ": no picture";
            kill(pid, s.sig);
            EXPECT_EQ(finish(pid, 30), s.code) << what;
            std::string png = testkit::readfile(dir + "/t.png");
            EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0) << what;
            EXPECT_TRUE(png.size() > 12 && png.compare(png.size() - 8, 4, "IEND") == 0) << what << ": cut short";
            std::string err = testkit::readfile(dir + "/err.txt");
            EXPECT_NE(err.find(std::string("stopped by ") + s.name + " as it ended"), std::string::npos) << what << err;
            EXPECT_EQ(err.find("fatal error"), std::string::npos) << what << err;
        }
}

// A caller that ignores SIGCHLD (its children are reaped unseen) changes nothing: the pictures
// of --jobs are all made and counted, and the model reader's answer is taken.
TEST(ChildSignal, IgnoredByTheCallerLosesNoPictureAndNoModel)
{
    std::string town = std::string(FACET_SOURCE_DIR) + "/samples/town.drw";
    struct Case {
        const char *what;
        std::vector<std::string> args;
        std::vector<std::string> pngs;
    } cases[] = {
        {"--jobs", {town, "--render", "--shot", "day", "--turntable", "4", "--jobs", "2", "--quick", "--size", "60x40", "-o", "o/"},
         {"o/town-DAY-001.png", "o/town-DAY-002.png", "o/town-DAY-003.png", "o/town-DAY-004.png"}},
        {"a model", {"scene.drw", "--render", "--quick", "--size", "60x40", "-o", "t.png"}, {"t.png"}},
    };
    for (const Case &c : cases) {
        std::string dir = testkit::testdir("sigchld");
        ASSERT_FALSE(dir.empty());
        testkit::writefile(dir + "/tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        testkit::writefile(dir + "/scene.drw", "mesh tri.obj\ncamera c target 0 0 0 eye 1 1 3\n");
        pid_t pid = start(dir, c.args, {}, true);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(finish(pid, 60), 0) << c.what << ": " << testkit::readfile(dir + "/err.txt");
        for (const std::string &png : c.pngs)
            EXPECT_TRUE(fs::exists(dir + "/" + png)) << c.what << ": no " << png << "\n" << testkit::readfile(dir + "/err.txt");
    }
}
