// cmdrender_test.cpp -- rendering from the command line: the long options as a table of command
// lines with the files and exit codes they give, the pictures against the script commands', the
// progress on a terminal and elsewhere, and the README's GNU parallel command.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "shellrun.h"
#include "testkit.h"

// Given without its extension. The runs take place in a test folder of their own, so the pictures
// land there, and their names start with the last part of this path: town-DAY.png.
static const std::string TOWN = std::string(FACET_SOURCE_DIR) + "/samples/town";

// The names of the files in dir, sorted ("" for a missing folder gives none).
static std::vector<std::string> names(const std::string &dir)
{
    // Stays empty when the folder cannot be opened, so a caller cannot tell a missing folder from
    // an empty one.
    std::vector<std::string> n;
    if (DIR *d = opendir(dir.c_str())) {
        // Skipping names that start with a dot drops . and .., and also any other dot file, which
        // therefore never shows up in the comparisons with an exact list.
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.') n.push_back(e->d_name);
        closedir(d);
    }
    // readdir gives the entries in no fixed order. Sorting makes the result comparable with ==, so
    // the expected lists in the tests must themselves stand in byte order.
    std::sort(n.begin(), n.end());
    return n;
}

// A drawing with faces only: no cameras, no shots.
static const char *const bare =
    "face 83  -10 -10 0  10 -10 0  10 10 0  -10 10 0\n"
    "face 14  -3 -3 0  3 -3 0  0 0 6\n";

// One row of the table below. The folder and its files are compared exactly, so a picture too many
// fails a row just as a missing one does.
struct Case {
    const char *what;
    std::string args;                     // after the program name; run in the test's folder
    int code;                             // exit code
    const char *folder;                   // folder whose files are checked ("" : none)
    std::vector<std::string> files;       // exactly these files in it
    const char *said;                     // text the error stream must hold ("" : anything)
};

TEST(CmdRender, CommandLinesGiveTheirFilesAndCodes)
{
    // Shots are asked for in any case but the files carry the upper-case name: --shot day gives
    // town-DAY.png. A frame picked with --frame keeps its number in the turntable, so --turntable
    // 4 --frame 3 leaves town-DAY-003.png and not 001.
    const Case cases[] = {
        {"every shot of the town", "--render " + TOWN + " --size 160x120 -o out/", 0, "out",
         {"town-DAY.png", "town-DUSK.png", "town-STREET.png"}, ""},
        {"a turntable of one shot", "--render " + TOWN + " --shot day --turntable 4 --size 80x60 --quick -o tt/",
         0, "tt", {"town-DAY-001.png", "town-DAY-002.png", "town-DAY-003.png", "town-DAY-004.png"}, ""},
        {"one frame of it", "--render " + TOWN + " --shot day --turntable 4 --frame 3 --quick --size 80x60 -o tf/",
         0, "tf", {"town-DAY-003.png"}, ""},
        {"names and patterns, any case", "--render " + TOWN + " --shot street --shot 'D*' --quick --size 80x60 -o pat/",
         0, "pat", {"town-DAY.png", "town-DUSK.png", "town-STREET.png"}, ""},
        {"one picture to a named SVG file", "--render " + TOWN + " --shot dusk --size 80x60 -o one/dusk.svg",
         0, "one", {"dusk.svg"}, ""},
        {"a name without extension", "--render " + TOWN + " --shot day --quick --size 80x60 -o noext/day", 0,
         "noext", {"day.png"}, "noext/day.png written"},
        {"the wire frame to a PNG name", "--render " + TOWN + " --shot day --wire --size 80x60 -o w/day.png", 0,
         "w", {"day.png"}, ""},
        {"the wire frame", "--render " + TOWN + " --shot street --wire -o wire/", 0, "wire", {"town-STREET.svg"}, ""},
        {"a drawing without shots: its default view", "--render bare --quick --size 80x60 -o bare/", 0,
         "bare", {"bare.png"}, ""},
        {"an unknown shot", "--render " + TOWN + " --shot nowhere -o bad1/", 1, "bad1", {},
         "no shot named \"nowhere\""},
        {"a bad size", "--render " + TOWN + " --size 9000x10 -o bad2/", 1, "bad2", {}, "--size needs"},
        {"a size that is no size", "--render " + TOWN + " --size big -o bad3/", 1, "bad3", {}, "--size needs"},
        {"a folder that cannot be made", "--render " + TOWN + " -o afile/sub/", 1, "afile", {},
         "cannot make the directory"},
        {"one file for many pictures", "--render " + TOWN + " -o many.png", 1, "", {}, "names one file"},
        {"a frame without a turntable", "--render " + TOWN + " --frame 2 -o bad4/", 1, "bad4", {}, "--frame needs"},
        {"an unknown option", "--renders " + TOWN, 1, "", {}, "unknown option --renders"},
        {"a render without a drawing", "--render", 1, "", {}, "name a drawing"},
        {"a drawing that is not there", "--render nothere -o gone/", 1, "gone", {}, "cannot open the drawing"},
        {"a drawing that cannot be read", "--render bad -o gone/", 1, "gone", {}, "bad.drw"},
        {"disk full: nothing under the final names", "--render " + TOWN + " --jobs 1 --size 80x60 -o full/",
         1, "full", {}, "failed: DUSK"},
    };
    for (const Case &c : cases) {
        std::string dir = testkit::testdir() + "/";
        testkit::writefile(dir + "bare.drw", std::string(bare));
        // A regular file where the row with -o afile/sub/ needs a folder, so making the path must
        // fail.
        testkit::writefile(dir + "afile", std::string("a file, not a folder\n"));
        // After its first number this face has only two numbers, where the faces of the bare
        // drawing go on in threes, so it cannot be read as a face.
        testkit::writefile(dir + "bad.drw", std::string("face 3 1 2\n"));
        // rfind with position 0 asks whether the text starts with "disk full". The wording of that
        // row thus switches the failing writes on: reworded, it would run without the variable,
        // and its expected exit code of 1 would not come.
        std::string env = std::string(c.what).rfind("disk full", 0) == 0 ? "FACET_FAILWRITE=3" : "";   // the scene file written, no picture
        ProgRun r = runfacet(dir, c.args, "", env);
        EXPECT_EQ(r.code, c.code) << c.what << "\n" << r.err;
        // A row that expects no files passes both when its folder was never made and when it was
        // made and left empty. afile is left out because it is a regular file with nothing to
        // list.
        if (*c.folder && std::string(c.folder) != "afile") {
            EXPECT_EQ(names(dir + c.folder), c.files) << c.what;
        }
        // An empty text is found at position 0 in any string, so a row with "" passes whatever the
        // error stream holds.
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_TRUE(leftovers(dir).empty()) << c.what;
        if (*c.folder) {
            EXPECT_TRUE(leftovers(dir + c.folder + "/").empty()) << c.what;
        }
    }
}

// Checks the size in pixels and in the SVG header, then that the wire frame and the shaded picture
// of one shot cover the same place.
TEST(CmdRender, PicturesHaveTheirSize)
{
    std::string dir = testkit::testdir() + "/";
    // Width and height differ widely, so a swap of the two would show.
    ProgRun r = runfacet(dir, "--render " + TOWN + " --shot day --quick --size 123x45 -o day.png");
    ASSERT_EQ(r.code, 0) << r.err;
    Shot s = loadshot(dir + "day.png");
    EXPECT_EQ(s.w, 123);
    EXPECT_EQ(s.h, 45);
    // For 123x45 that is more than 1383 of the 5535 pixels, which a blank picture or a thin
    // outline would not reach.
    EXPECT_GT(litcount(s, 0, 0, s.w, s.h), s.w * s.h / 4) << "the picture is mostly black";
    // The wire frame goes through the same device and vector writer as the faces, and lies
    // where they do.
    r = runfacet(dir, "--render " + TOWN + " --shot street --wire --size 4000x3000 -o street.svg");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string svg = testkit::readfile(dir + "street.svg");
    // The size asked for must stand in the SVG itself, and the lines must be there as paths.
    EXPECT_NE(svg.find("width=\"4000\" height=\"3000\""), std::string::npos) << svg.substr(0, 200);
    EXPECT_NE(svg.find("<path"), std::string::npos) << svg.substr(0, 400);
    r = runfacet(dir, "--render " + TOWN + " --shot street --wire --size 400x300 -o wire.png");
    ASSERT_EQ(r.code, 0) << r.err;
    r = runfacet(dir, "--render " + TOWN + " --shot street --quick --size 400x300 -o quick.png");
    ASSERT_EQ(r.code, 0) << r.err;
    // Both were made at 400x300 from the same shot, so a pixel of one can be compared with the
    // pixel at the same x and y of the other.
    Shot w = loadshot(dir + "wire.png"), q = loadshot(dir + "quick.png");
    // lit counts the pixels drawn in the wire frame, inside those of them that are lit in the
    // shaded picture too. Each call of litcount looks at a box of one pixel, and the > 0 turns its
    // count into 0 or 1.
    int lit = 0, inside = 0;
    for (int y = 0; y < w.h; y++)
        for (int x = 0; x < w.w; x++)
            if (litcount(w, x, y, x + 1, y + 1)) lit++, inside += litcount(q, x, y, x + 1, y + 1) > 0;
    EXPECT_GT(lit, 500) << "the town's wire frame has hundreds of lines";
    // Nine tenths and not all, which leaves room for line pixels just past the edge of a face.
    // With 1000 lit pixels more than 900 must fall on the shaded picture.
    EXPECT_GT(inside, lit * 9 / 10) << "the wire frame lies off the shaded picture";
    EXPECT_TRUE(leftovers(dir).empty());
}

// One line a shot, in the order name, camera, lights, with as many lights as the shot has. A
// drawing of faces alone lists nothing and still exits with 0, although --render makes a picture
// of its default view.
TEST(CmdRender, ListShotsGivesNameCameraLights)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runfacet(dir, "--list-shots " + TOWN);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "DAY AERIAL SUN\nDUSK AERIAL LAMP\nSTREET STREET SUN LAMP\n");
    testkit::writefile(dir + "bare.drw", std::string(bare));
    r = runfacet(dir, "--list-shots bare");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");
}

// The pictures equal, byte for byte, those of the script commands, and those of one process
// equal those of several.
TEST(CmdRender, PicturesEqualTheScriptsAndTheJobs)
{
    std::string dir = testkit::testdir() + "/";
    // Each script word has its counterpart among the runs below: full with one/, turntable 3 quick
    // with three/, every quick d* with quick/. The size and the choice of quick or full must agree
    // on both sides, or the bytes differ.
    testkit::writefile(dir + "job.fsc", std::string("hardcopy on\n"
                                                    "shot dusk\nfull s/dusk\n"
                                                    "shot street\nturntable 3 quick s/turn\n"
                                                    "every quick d* s/every\n"));
    std::filesystem::create_directories(dir + "s");
    ProgRun r = runfacet(dir, "-B --size 200x150 -Sjob " + TOWN);
    ASSERT_EQ(r.code, 0) << r.err;
    r = runfacet(dir, "--render " + TOWN + " --size 200x150 --jobs 1 --shot dusk -o one/");
    ASSERT_EQ(r.code, 0) << r.err;
    r = runfacet(dir, "--render " + TOWN + " --size 200x150 --jobs 3 --quick --shot street --turntable 3 -o three/");
    ASSERT_EQ(r.code, 0) << r.err;
    r = runfacet(dir, "--render " + TOWN + " --size 200x150 --jobs 1 --quick --shot 'd*' -o quick/");
    ASSERT_EQ(r.code, 0) << r.err;
    // Two files that both read as empty would compare equal, so the first must hold something
    // before the comparison means anything.
    auto same = [&](const std::string &a, const std::string &b) {
        std::vector<uint8_t> x = testkit::readbytes(dir + a), y = testkit::readbytes(dir + b);
        EXPECT_FALSE(x.empty()) << a;
        EXPECT_TRUE(x == y) << a << " and " << b << " differ";
    };
    same("s/dusk.png", "one/town-DUSK.png");
    for (const char *k : {"001", "002", "003"})
        same(std::string("s/turn-") + k + ".png", std::string("three/town-STREET-") + k + ".png");
    same("s/every-DAY.png", "quick/town-DAY.png");
    same("s/every-DUSK.png", "quick/town-DUSK.png");
    // Had the turntable stood still in both ways of running, the comparisons above would still
    // pass; two frames that differ rule that out.
    EXPECT_FALSE(testkit::readbytes(dir + "s/turn-001.png") == testkit::readbytes(dir + "s/turn-002.png"))
        << "the turntable did not turn";
}

// ---- progress

static const std::string PROGARGS = "--render " + TOWN + " --size 160x120 --jobs 1 -o p/";

TEST(CmdRender, ProgressElsewhereIsOnePlainLineAPicture)
{
    std::string dir = testkit::testdir() + "/";
    ProgRun r = runfacet(dir, PROGARGS);
    ASSERT_EQ(r.code, 0) << r.err;
    // A carriage return belongs to the line that is redrawn on a terminal, and in a log file it
    // would only be noise.
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;
    for (const char *line : {"facet: picture 1 of 3 (DAY): p/town-DAY.png written",
                             "facet: picture 2 of 3 (DUSK): p/town-DUSK.png written",
                             "facet: picture 3 of 3 (STREET): p/town-STREET.png written"})
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    // Together with the three lines found above, three line ends mean that nothing else was said.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 3) << r.err;
    EXPECT_EQ(r.out, "") << "the standard output is kept for lists";
    r = runfacet(dir, PROGARGS + " --quiet");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "");
}

// Runs facet on a pseudo-terminal in dir; all it wrote there, and its exit code.
static std::string onterminal(const std::string &dir, const std::string &args, int *code)
{
    // forkpty sets this to the parent's end of the pseudo-terminal; the child gets the other end
    // as its standard input, output and error stream.
    int fd = -1;
    winsize ws{};
    ws.ws_col = 100;
    ws.ws_row = 30;
    pid_t pid = forkpty(&fd, nullptr, nullptr, &ws);
    if (pid == 0) {
        // _exit and not exit: the child is a copy of the test program and must not run its exit
        // handlers or flush its copied buffers.
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("FACET_HEADLESS", "1", 1);
        setenv("FACET_PAGE", dir.c_str(), 1);
        setenv("FACET_SCENE", dir.c_str(), 1);
        // exec puts facet in the place of the shell, so the status waited for is its own. The
        // standard output goes to a file, which leaves the error stream as what is read from the
        // terminal.
        std::string cmd = std::string("exec ") + FACET_BIN + " " + args + " > out.txt";
        execl("/bin/sh", "sh", "-c", cmd.c_str(), (char *)nullptr);
        // Reached only when execl fails, since on success it does not return.
        _exit(127);
    }
    std::string got;
    char buf[4096];
    // The output is read to its end before waitpid. The other way round, a child that fills the
    // terminal's buffer would block while the parent waits for it to end.
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;    // EIO once the child has closed the terminal
        got.append(buf, size_t(n));
    }
    int st = 0;
    waitpid(pid, &st, 0);
    close(fd);
    *code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return got;
}

TEST(CmdRender, ProgressOnATerminalIsOneLineThatUpdates)
{
    std::string dir = testkit::testdir() + "/";
    int code = -1;
    std::string got = onterminal(dir, PROGARGS, &code);
    ASSERT_EQ(code, 0) << got;
    // The carriage return goes back to the start of the line and the escape sequence clears it to
    // its end, so each message takes the place of the one before.
    EXPECT_NE(got.find("\r\033[Kfacet: picture 1 of 3 (DAY): "), std::string::npos) << got;
    EXPECT_NE(got.find("\r\033[Kfacet: picture 3 of 3 (STREET): "), std::string::npos) << got;
    EXPECT_NE(got.find("Sending the picture"), std::string::npos) << got;
    EXPECT_NE(got.find(" %"), std::string::npos) << got;
    EXPECT_NE(got.find("3 of 3 pictures done: 100 %"), std::string::npos) << got;
    EXPECT_EQ(got.find("written"), std::string::npos) << "plain lines on a terminal: " << got;
    // One line: the terminal gets a line end only when the run is over.
    size_t nl = got.find('\n');
    // The first line end must be the last character or the one before it: in 500 characters, at
    // index 498 or 499. An earlier one would mean that the progress had run over several lines.
    EXPECT_TRUE(nl != std::string::npos && nl + 2 >= got.size()) << got;
    EXPECT_EQ(names(dir + "p"), (std::vector<std::string>{"town-DAY.png", "town-DUSK.png", "town-STREET.png"}));
    got = onterminal(dir, PROGARGS + " --quiet", &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(got, "");
}

// ---- many machines: the README's GNU parallel command, here on this machine alone

TEST(CmdRender, ReadmeGnuParallelCommandGivesTheSamePictures)
{
    if (std::system("command -v parallel > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is not installed (scripts/deps.sh installs it)";
    std::string dir = testkit::testdir() + "/";
    std::string bin = std::string(FACET_BIN);
    // --count prints 3 for the town, seq makes 1 2 3 of it, and parallel puts each number in place
    // of {} as the task. The variables are exported so that the jobs inherit them. The status of
    // the pipeline is that of parallel, its last command.
    std::string cmd = "cd " + dir + " && export FACET_HEADLESS=1 FACET_PAGE=" + dir + " FACET_SCENE=" + dir +
                      " && seq \"$(" + bin + " --render " + TOWN + " --count)\" | "
                      "parallel --will-cite -S : --workdir . --joblog town.log " + bin + " --render " + TOWN +
                      " --task {} --jobs 1 --size 200x150 --quiet -o cluster/ 2> err.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << testkit::readfile(dir + "err.txt");
    ProgRun r = runfacet(dir, "--render " + TOWN + " --size 200x150 --jobs 1 -o one/");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> want = {"town-DAY.png", "town-DUSK.png", "town-STREET.png"};
    // The exact list comes first: it shows that the tasks together left out no shot and added
    // none. Only then are the bytes compared.
    ASSERT_EQ(names(dir + "cluster"), want);
    for (const std::string &n : want)
        EXPECT_TRUE(testkit::readbytes(dir + "cluster/" + n) == testkit::readbytes(dir + "one/" + n)) << n;
}

// A picture onto what is not a regular file: a FIFO that a program reads gets the PNG and stays
// a FIFO, and "-" is the standard output, which then holds the picture alone: the notices and a
// script's prompts go to the error stream.
TEST(CmdRender, PicturesOntoWhatIsNotARegularFile)
{
    std::string dir = testkit::testdir("cmdspecial") + "/";
    std::string fifo = dir + "f.png";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    testkit::writefile(dir + "out.fsc", "hardcopy on\nshot day\nquick -\n");
    std::string bin = FACET_BIN;
    // Hides the Case above within this test. Here run is a whole shell command, because the rows
    // need their own redirections and, for the FIFO, a reader put in the background before facet
    // starts.
    struct Case {
        const char *what;
        std::string run;        // the shell command, in dir
        std::string got;        // the file that must hold a PNG
        const char *said;       // on the error stream
    } cases[] = {
        {"a FIFO that a program reads", "(cat f.png > got1.png &); " + bin + " --render " + TOWN +
         " --shot day --quick --size 80x60 -o f.png", "got1.png", ""},
        {"the standard output", bin + " --render " + TOWN + " --shot day --quick --size 80x60 --quiet -o - > got2.png",
         "got2.png", ""},
        {"the standard output, with notices", bin + " --render " + TOWN + " --shot day --quick --size 80x60 -o - > got3.png",
         "got3.png", "- written"},
        {"the standard output from a script", bin + " -B -Sout " + TOWN + " > got4.png", "got4.png",
         "Picture written to -"},
    };
    for (const Case &c : cases) {
        // The row's command stands between single quotes, so it may hold none itself. The error
        // streams of all it runs are gathered in err.txt.
        std::string cmd = "cd " + dir + " && env FACET_PAGE=" + dir + " FACET_SCENE=" + dir + " sh -c '" + c.run + "' 2> err.txt";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << c.what << ": " << testkit::readfile(dir + "err.txt");
        std::string png;
        // The background cat may still be copying when the shell command returns, so the file is
        // looked at up to 200 times, 10 ms apart, about 2 seconds in all.
        for (int i = 0; i < 200 && (png = testkit::readfile(dir + c.got)).size() < 8; i++) usleep(10000);
        EXPECT_EQ(png.substr(0, 4), "\x89PNG") << c.what << ": " << png.substr(0, 80);
        // A PNG ends with the IEND chunk: four bytes of length, four of type, four of checksum, so
        // the type starts 8 bytes before the end. Any text written after the picture would shift
        // it. The size test keeps the subtraction from wrapping below zero on a short file.
        EXPECT_EQ(png.size() > 12 ? png.substr(png.size() - 8, 4) : "", "IEND") << c.what;
        EXPECT_NE(testkit::readfile(dir + "err.txt").find(c.said), std::string::npos) << c.what;
    }
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
    // The message is built only when the check fails, and then the list has a first entry to show.
    EXPECT_TRUE(leftovers(dir).empty()) << leftovers(dir)[0];
}

// At the process limit --jobs waits for a running picture to end and goes on: every picture
// is made.
TEST(CmdRender, AtTheProcessLimitTheJobsWaitAndGoOn)
{
    std::string dir = testkit::testdir("nproc") + "/";
    // The run is made as another user, who must be able to write in this folder.
    chmod(dir.c_str(), 0777);
    // Ten jobs are asked for under a limit of six processes for the user, so the limit is met
    // before --jobs is. The text goes between single quotes below and may hold none.
    std::string run = "cd " + dir + " && ulimit -u 6 && FACET_PAGE=" + dir + " FACET_SCENE=" + dir +
                      " FACET_THREADS=1 ASAN_OPTIONS=detect_leaks=0 " + FACET_BIN + " --render " + TOWN +
                      " --shot day --turntable 12 --jobs 10 --quick --size 60x40 -o out/ 2> err.txt";
    // Another user's own processes would count against a limit this small: the run is made as
    // nobody, which only root may do.
    if (geteuid() != 0 || std::system("id nobody > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "the process limit is tried as root, running as nobody";
    // The shell is named because ulimit -u is bash's spelling, which a plain sh need not know.
    std::string cmd = "su nobody -s /bin/bash -c '" + run + "'";
    int st = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0) << testkit::readfile(dir + "err.txt");
    // One file for each of the 12 frames, so a frame that was put off at the limit must have been
    // made later.
    EXPECT_EQ(names(dir + "out").size(), 12u) << testkit::readfile(dir + "err.txt");
    EXPECT_EQ(testkit::readfile(dir + "err.txt").find("no process could be started"), std::string::npos);
}

// With --jobs a picture that fails is said to have failed once, with its reason once.
TEST(CmdRender, AFailureUnderJobsIsSaidOnce)
{
    std::string dir = testkit::testdir("jobfail") + "/";
    testkit::writefile(dir + "two.drw", std::string(bare) + "camera a target 0 0 0 eye 30 20 25\n"
                                        "camera b target 0 0 0 eye -30 20 25\nlight l point at 0 0 40\n"
                                        "shot a a l\nshot b b l\n");
    // The FIFO takes the name that shot a's picture will get, in upper case, so that this one
    // picture fails while shot b's can be written.
    ASSERT_EQ(system(("mkdir -p " + dir + "out && mkfifo " + dir + "out/two-A.png").c_str()), 0);   // nobody reads it
    ProgRun r = runfacet(dir, "--render two.drw --jobs 2 --quick --size 60x40 -o out/");
    EXPECT_EQ(r.code, 1) << r.err;
    // Counts how often a text occurs on the error stream; a plain find would not notice a message
    // said twice.
    auto count = [&](const std::string &what) {
        size_t n = 0;
        for (size_t at = r.err.find(what); at != std::string::npos; at = r.err.find(what, at + 1)) n++;
        return n;
    };
    EXPECT_EQ(count("failed: A"), 1u) << r.err;
    EXPECT_EQ(count("no program reads"), 1u) << r.err;
    // The failure of A gives the run its exit code of 1 but does not keep B from being made.
    EXPECT_NE(r.err.find("two-B.png written"), std::string::npos) << r.err;
}
