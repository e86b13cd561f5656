// platfile_test.cpp -- output files through a temporary name, work files made new and exclusive,
// stale work files of dead processes, and readers that open regular files only.
#include <gtest/gtest.h>
#include "testkit.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include "platform/platfile.h"
#include "platform/platio.h"
#include "shell/globals.h"

using namespace facet;

namespace {




bool exists(const std::string &path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

std::string tempof(const std::string &path) { return path + "." + platowner() + ".new"; }

// This machine's tag in the names it holds (platowner is TAG-PID).
std::string ourtag()
{
    std::string o = platowner();
    return o.substr(0, o.rfind('-'));
}

// A process id that no longer exists: a child that has ended and been reaped.
long deadpid()
{
    pid_t p = fork();
    if (p == 0) _exit(0);
    waitpid(p, nullptr, 0);
    return long(p);
}

struct Out : testing::Test {
    std::string dir = (testkit::testdir() + "/");
    std::string path = dir + "pic.frn";
    void TearDown() override
    {
        platfailafter(0);
        diskerr = 0;
    }
};

}  // namespace

TEST_F(Out, CommitPutsTheCompleteFileInPlace)
{
    testkit::writefile(path, "old");
    PlatOut o;
    ASSERT_EQ(platoutopen(o, path.c_str()), 1);
    EXPECT_TRUE(exists(tempof(path)));
    EXPECT_EQ(testkit::readfile(path), "old") << "the older file stays until the new one is complete";
    ASSERT_EQ(platwrite(o.fp, "new", 3), 3u);
    EXPECT_EQ(platcommit(o), 1);
    EXPECT_EQ(testkit::readfile(path), "new");
    EXPECT_FALSE(exists(tempof(path)));
}

TEST_F(Out, EveryFailureKeepsTheOlderFileAndSaysWhy)
{
    struct Case {
        const char *what;
        int failafter;       // platfailafter before the writes (0: none)
        bool abandon;        // the writer gives up instead of committing
        const char *reason;  // part of the message
    } cases[] = {
        {"the first write fails", 1, false, "No space left on device"},
        {"the last write fails", 3, false, "No space left on device"},
        {"a failed write, then abandoned", 2, true, "No space left on device"},
        {"abandoned unfinished", 0, true, "it was not finished"},
    };
    for (const Case &c : cases) {
        testkit::writefile(path, "old");
        PlatOut o;
        ASSERT_EQ(platoutopen(o, path.c_str()), 1) << c.what;
        platfailafter(c.failafter);
        for (const char *part : {"a", "b", "c"}) platwrite(o.fp, part, 1);
        platfailafter(0);
        if (c.abandon) platabandon(o);
        else EXPECT_EQ(platcommit(o), 0) << c.what;
        EXPECT_EQ(o.fp, nullptr) << c.what;
        EXPECT_EQ(testkit::readfile(path), "old") << c.what;
        EXPECT_FALSE(exists(tempof(path))) << c.what;
        std::string said = platnotwritten(o, "render");
        EXPECT_NE(said.find("The render file " + path + " was not written"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find("older file of that name is kept"), std::string::npos) << said;
    }
}

TEST_F(Out, TheSystemsReasonIsNamed)
{
    // A name that is a directory, a folder that does not exist, a folder without write access.
    ::mkdir((dir + "sub").c_str(), 0700);
    ::mkdir((dir + "ro").c_str(), 0500);
    struct { std::string path; int err; } cases[] = {
        {dir + "sub", EISDIR},
        {dir + "none/pic.frn", ENOENT},
        {dir + "ro/pic.frn", geteuid() == 0 ? 0 : EACCES},
    };
    for (const auto &c : cases) {
        if (!c.err) continue;   // root writes anywhere
        PlatOut o;
        EXPECT_EQ(platoutopen(o, c.path.c_str()), 0) << c.path;
        EXPECT_EQ(o.err, c.err) << c.path;
        EXPECT_EQ(platreason(o), std::strerror(c.err));
    }
}

TEST_F(Out, APlantedLinkIsNeverWrittenThrough)
{
    std::string victim = dir + "victim";
    testkit::writefile(victim, "precious");
    // At the temporary name: the link goes, the picture is written, the target stays.
    ASSERT_EQ(::symlink(victim.c_str(), tempof(path).c_str()), 0);
    PlatOut o;
    ASSERT_EQ(platoutopen(o, path.c_str()), 1);
    platwrite(o.fp, "new", 3);
    ASSERT_EQ(platcommit(o), 1);
    EXPECT_EQ(testkit::readfile(victim), "precious");
    EXPECT_EQ(testkit::readfile(path), "new");
    // At a work file's name: exclusive creation refuses it; and a dangling link makes nothing.
    std::string work = dir + "facet-1.pag", ghost = dir + "ghost";
    ASSERT_EQ(::symlink(victim.c_str(), work.c_str()), 0);
    EXPECT_EQ(platcreate(work.c_str(), "w+b"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    std::string dangling = dir + "facet-2.pag";
    ASSERT_EQ(::symlink(ghost.c_str(), dangling.c_str()), 0);
    EXPECT_EQ(platcreate(dangling.c_str(), "w+b"), nullptr);
    EXPECT_FALSE(exists(ghost));
    // A name holding this process's id: the link is replaced by a file of its own.
    FILE *fp = platcreateown(work.c_str(), "w+b");
    ASSERT_NE(fp, nullptr);
    std::fputs("page", fp);
    std::fclose(fp);
    EXPECT_EQ(testkit::readfile(victim), "precious");
    EXPECT_EQ(testkit::readfile(work), "page");
}

TEST(WorkFiles, NamesHoldTheMachineAndTheProcessIdWithOrWithoutASlash)
{
    std::string own = platowner();
    EXPECT_EQ(own.substr(own.rfind('-') + 1), std::to_string(::getpid()));
    EXPECT_EQ(ourtag().size(), 12u);
    EXPECT_EQ(platworkname("/tmp/w", "facet", ".scn"), "/tmp/w/facet-" + own + ".scn");
    EXPECT_EQ(platworkname("/tmp/w/", "facet", ".scn"), "/tmp/w/facet-" + own + ".scn");
    EXPECT_EQ(platworkname("", "facet", ".pag"), "facet-" + own + ".pag");
    EXPECT_EQ(platworkname(nullptr, "facet", ".pag"), "facet-" + own + ".pag");
}

TEST(WorkFiles, TheTemporaryFolderIsTmpdirElseTmp)
{
    const char *was = std::getenv("TMPDIR");
    std::string saved = was ? was : "";
    setenv("TMPDIR", "/some/where", 1);
    EXPECT_EQ(plattempdir(), "/some/where");
    setenv("TMPDIR", "", 1);
    EXPECT_EQ(plattempdir(), "/tmp");
    unsetenv("TMPDIR");
    EXPECT_EQ(plattempdir(), "/tmp");
    if (was) setenv("TMPDIR", saved.c_str(), 1);
}

TEST(WorkFiles, OnlyThisMachinesEndedProcessesFilesAreCleanedUp)
{
    std::string dir = (testkit::testdir() + "/");
    std::string tag = ourtag(), other = tag == "000000000000" ? "111111111111" : "000000000000";
    std::string dead = tag + "-" + std::to_string(deadpid()), live = tag + "-" + std::to_string(::getppid());
    std::string self = platowner(), olddead = std::to_string(deadpid());
    struct { std::string name; bool stays; } files[] = {
        {"facet-" + dead + ".scn", false},
        {"facet-" + dead + ".scn." + dead + ".new", false},
        {"facet-" + self + ".scn", false},             // an earlier holder of this id
        {"facet-" + live + ".scn", true},              // another instance, still running
        {"facet-" + other + "-" + olddead + ".scn", true},   // another machine's or namespace's
        {"facet-" + olddead + ".scn", true},           // no machine named: not certainly ours
        {"facet-" + dead + ".pag", true},              // another kind: cleaned by its own call
        {"facet.scn", true},                           // the user's own files
        {"facet-" + dead + ".scn.bak", true},
        {"facet-x" + dead + ".scn", true},
        {"myfacet-" + dead + ".scn", true},
    };
    for (const auto &f : files) testkit::writefile(dir + f.name, "x");
    platworkclean(dir.substr(0, dir.size() - 1).c_str(), "facet", ".scn");
    for (const auto &f : files) EXPECT_EQ(exists(dir + f.name), f.stays) << f.name;
}

TEST(ReadNamed, OnlyRegularFilesAreOpened)
{
    std::string dir = (testkit::testdir() + "/");
    testkit::writefile(dir + "plain", "text");
    ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0600), 0);
    struct { std::string path; const char *why; } cases[] = {
        {dir + "plain", nullptr},
        {dir + "fifo", "it is not a regular file"},     // would wait for a writer for ever
        {dir, "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {dir + "none", "No such file or directory"},
    };
    for (const auto &c : cases) {
        std::string why;
        FILE *fp = platopenread(c.path.c_str(), "rb", &why);
        EXPECT_EQ(fp != nullptr, c.why == nullptr) << c.path;
        if (fp) {
            char buf[8] = {};
            EXPECT_EQ(std::fread(buf, 1, 4, fp), 4u);
            std::fclose(fp);
        } else {
            EXPECT_EQ(why, c.why) << c.path;
        }
    }
}

// A temporary file that an ended process of this machine left beside a picture goes the next
// time that picture is written; a live process's, another machine's and the user's stay.
TEST_F(Out, AnEndedProcesssTemporaryGoesWhenTheNameIsWrittenAgain)
{
    std::string tag = ourtag(), other = tag == "000000000000" ? "111111111111" : "000000000000";
    struct { std::string name; bool stays; } files[] = {
        {path + "." + tag + "-" + std::to_string(deadpid()) + ".new", false},
        {path + "." + tag + "-" + std::to_string(::getppid()) + ".new", true},
        {path + "." + other + "-" + std::to_string(deadpid()) + ".new", true},
        {path + ".1234.new", true},
        {dir + "other.frn." + tag + "-" + std::to_string(deadpid()) + ".new", true},
    };
    for (const auto &f : files) testkit::writefile(f.name, "x");
    PlatOut o;
    ASSERT_EQ(platoutopen(o, path.c_str()), 1);
    platwrite(o.fp, "new", 3);
    ASSERT_EQ(platcommit(o), 1);
    for (const auto &f : files) EXPECT_EQ(exists(f.name), f.stays) << f.name;
}

// Two runs in two process-id namespaces (as on two machines) share one work folder, each with
// process id 1: the second's start-up leaves the first's scene work file alone, and both finish.
TEST(WorkFiles, TwoPidNamespacesSharingAFolderKeepTheirOwnFiles)
{
    if (std::system("unshare --pid --fork true > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "this machine gives no PID namespace (unshare --pid --fork fails): the "
                        "work files of two namespaces are not tried";
    std::string dir = testkit::testdir("pidns") + "/";
    testkit::writefile(dir + "scene.drw", "face 1 0 0 0 1 0 0 0 1 0\ncamera c target 0 0 0 eye 3 3 3\n"
                                          "light l point at 3 3 3\nshot s c l\n");
    testkit::writefile(dir + "job.fsc", "wait 6\nhardcopy on\nshot s\nfull a.png\n");
    std::string env = "cd " + dir + " && FACET_HEADLESS=1 FACET_PAGE=" + dir + " FACET_SCENE=" + dir + " ";
    std::string first = env + "unshare --pid --fork " + FACET_BIN + " -B -Sjob scene.drw < /dev/null > a.out 2>&1";
    pid_t a = fork();
    if (a == 0) {
        execl("/bin/sh", "sh", "-c", first.c_str(), (char *)nullptr);
        _exit(127);
    }
    auto scenes = [&] {
        std::vector<std::string> s;
        for (const auto &e : std::filesystem::directory_iterator(dir)) {
            std::string n = e.path().filename().string();
            if (n.rfind("facet-", 0) == 0 && n.size() > 4 && n.compare(n.size() - 4, 4, ".scn") == 0) s.push_back(n);
        }
        return s;
    };
    for (int i = 0; i < 1000 && scenes().empty(); i++) ::usleep(20000);
    std::vector<std::string> held = scenes();
    ASSERT_EQ(held.size(), 1u) << "the first run made no scene work file";
    std::string second = env + "unshare --pid --fork " + FACET_BIN + " --render scene.drw -o b.png > b.out 2>&1";
    EXPECT_EQ(std::system(second.c_str()), 0) << testkit::readfile(dir + "b.out");
    EXPECT_TRUE(exists(dir + held[0])) << "the second run removed the first's " << held[0];
    int st = 0;
    waitpid(a, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << testkit::readfile(dir + "a.out");
    EXPECT_TRUE(exists(dir + "a.png") && exists(dir + "b.png"));
    EXPECT_TRUE(scenes().empty()) << "a work file stayed";
}

// Where no work folder is named, the work files go to the temporary folder: a run in a folder
// it cannot write still lists and renders to a folder it can; a named folder it cannot write
// gets a message naming the setting.
TEST(WorkFiles, GoToTheTemporaryFolderUnlessNamed)
{
    std::string dir = testkit::testdir("tmpwork") + "/";
    std::string ro = dir + "ro/", tmp = dir + "tmp/";
    std::filesystem::create_directories(ro);
    std::filesystem::create_directories(tmp);
    testkit::writefile(dir + "scene.drw", "face 1 0 0 0 1 0 0 0 1 0\ncamera c target 0 0 0 eye 3 3 3\n");
    ::chmod(ro.c_str(), 0555);
    bool rooted = ::access(ro.c_str(), W_OK) == 0;    // root writes anywhere: the folder is not shut
    std::string run = "cd " + ro + " && env -u FACET_PAGE -u FACET_SCENE TMPDIR=" + tmp + " " + FACET_BIN +
                      " --list-shots ../scene.drw > ../out.txt 2> ../err.txt";
    EXPECT_EQ(std::system(run.c_str()), 0) << testkit::readfile(dir + "err.txt");
    EXPECT_NE(testkit::readfile(dir + "out.txt").find("C"), std::string::npos);
    if (!rooted) {
        std::string named = "cd " + ro + " && FACET_PAGE=" + ro + " " + FACET_BIN +
                            " --list-shots ../scene.drw > ../out.txt 2> ../err.txt";
        EXPECT_NE(std::system(named.c_str()), 0);
        EXPECT_NE(testkit::readfile(dir + "err.txt").find("set FACET_PAGE to a directory"), std::string::npos)
            << testkit::readfile(dir + "err.txt");
    }
    ::chmod(ro.c_str(), 0755);
}

// What is not a regular file is never replaced: a FIFO that a program reads, a character device
// (also behind a link) and the standard output take the bytes as a stream; a FIFO nobody reads,
// a socket and a link to a directory are refused with the reason; each stays what it was.
TEST(OutSpecial, WhatIsNotARegularFileIsWrittenAsAStreamOrRefused)
{
    std::string dir = testkit::testdir("special") + "/";
    std::string fifo = dir + "f.svg", lonely = dir + "lonely.png", sock = dir + "s.png";
    std::string devlink = dir + "nd.png", dirlink = dir + "d.png", devnode = dir + "null.png";
    // A device of its own (the null device, where this process may make one): a fault here must
    // not cost the machine its /dev/null.
    bool havenode = ::mknod(devnode.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(lonely.c_str(), 0600), 0);
    // A device behind a link: the own one, else /dev/null while it is still a device.
    struct stat dn;
    std::string target = havenode ? devnode : "/dev/null";
    bool havelink = ::stat(target.c_str(), &dn) == 0 && S_ISCHR(dn.st_mode) && ::symlink(target.c_str(), devlink.c_str()) == 0;
    ASSERT_EQ(::symlink(dir.c_str(), dirlink.c_str()), 0);
    int sfd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    bool havesock = sfd >= 0 && ::bind(sfd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    // A program reading the FIFO: what it reads lands in got.txt.
    pid_t reader = fork();
    if (reader == 0) {
        int out = ::open((dir + "got.txt").c_str(), O_WRONLY | O_CREAT, 0644), in = ::open(fifo.c_str(), O_RDONLY);
        char b[64];
        for (ssize_t n; (n = ::read(in, b, sizeof b)) > 0;) (void)!::write(out, b, size_t(n));
        _exit(0);
    }
    struct Case {
        std::string path;
        bool written;        // written as a stream; else refused
        const char *why;     // the reason given when refused
        mode_t type;         // what the name stays (S_IFLNK: a link)
    } cases[] = {
        {fifo, true, nullptr, S_IFIFO},
        {lonely, false, "no program reads", S_IFIFO},
        {devnode, true, nullptr, S_IFCHR},
        {devlink, true, nullptr, S_IFLNK},
        {dirlink, false, "not a regular file", S_IFLNK},
        {sock, false, "not a regular file", S_IFSOCK},
    };
    for (const Case &c : cases) {
        if ((c.type == S_IFSOCK && !havesock) || (c.path == devnode && !havenode) || (c.path == devlink && !havelink))
            continue;
        PlatOut o;
        int opened = platoutopen(o, c.path.c_str());
        for (int i = 0; c.path == fifo && !opened && i < 500; i++) {    // until the reader is there
            ::usleep(10000);
            opened = platoutopen(o, c.path.c_str());
        }
        EXPECT_EQ(opened, c.written ? 1 : 0) << c.path << ": " << platreason(o);
        if (opened) {
            platwrite(o.fp, "bytes", 5);
            EXPECT_EQ(platcommit(o), 1) << c.path << ": " << platreason(o);
        } else if (c.why) {
            EXPECT_NE(platnotcreated(o, "picture").find(c.why), std::string::npos) << platnotcreated(o, "picture");
        }
        struct stat st;
        ASSERT_EQ(::lstat(c.path.c_str(), &st), 0) << c.path << " is gone";
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.path << " was replaced";
        EXPECT_FALSE(exists(c.path + "." + platowner() + ".new")) << c.path;
    }
    int st = 0;
    waitpid(reader, &st, 0);
    EXPECT_EQ(testkit::readfile(dir + "got.txt"), "bytes") << "the FIFO's reader got nothing";
    if (sfd >= 0) ::close(sfd);
    // "-": the standard output.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::fflush(stdout);
    int saved = ::dup(1);
    ::dup2(fds[1], 1);
    PlatOut o;
    int opened = platoutopen(o, "-");
    if (opened) platwrite(o.fp, "to stdout", 9);
    int committed = opened ? platcommit(o) : 0;
    ::dup2(saved, 1);
    ::close(saved);
    ::close(fds[1]);
    char b[32] = {};
    ssize_t n = ::read(fds[0], b, sizeof b - 1);
    ::close(fds[0]);
    EXPECT_EQ(committed, 1);
    EXPECT_EQ(std::string(b, n > 0 ? size_t(n) : 0), "to stdout");
}

// A file written again keeps its mode, and (where this process may give them) its owner.
TEST(OutSpecial, AReplacedFileKeepsItsModeAndOwner)
{
    std::string dir = testkit::testdir("mode") + "/";
    for (mode_t mode : {0600, 0640, 0755, 0444}) {
        std::string path = dir + "pic" + std::to_string(mode) + ".png";
        testkit::writefile(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        }
        PlatOut o;
        ASSERT_EQ(platoutopen(o, path.c_str()), 1);
        platwrite(o.fp, "new", 3);
        ASSERT_EQ(platcommit(o), 1);
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
        EXPECT_EQ(testkit::readfile(path), "new");
    }
}
