// directry_test.cpp -- the file picker: list order, entering and leaving directories, page
// scrolling, typed names and directories, script and batch names, the picker on the screen.
#include <gtest/gtest.h>
#include "drivers/console.h"
#include "drivers/present.h"
#include "scene/directry.h"
#include "scene/directry_int.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "ui/forms.h"
#include "shell/globals.h"
#include "../shell/shellrun.h"
#include "testkit.h"
#include <cstring>
#include <string>
#include <vector>

using namespace facet;

namespace {

void touch(const std::string &path) { testkit::writefile(path, "x\n"); }

// A directory with B.drw, A.drw, README.TXT and a subdirectory SUB.
std::string sampledir()
{
    std::string d = testkit::testdir() + "/";
    touch(d + "B.drw");
    touch(d + "A.drw");
    touch(d + "README.TXT");
    std::system(("mkdir " + d + "SUB").c_str());
    return d;
}

std::vector<std::string> listing()
{
    std::vector<std::string> v;
    for (Queue *q = dirstate().fileq.next; q != &dirstate().fileq; q = q->next)
        v.push_back(reinterpret_cast<FileEntry *>(q)->text);
    return v;
}

void setdir(const std::string &d)
{
    std::string s = d;
    if (s.size() > 1 && s.back() == '/') s.pop_back();
    std::snprintf(dirstate().dirpath, sizeof dirstate().dirpath, "%s", s.c_str());
    dirstate().fileext = "drw";
}

int pick(int16_t code)
{
    FormState st = {nullptr, nullptr, code};
    return directry::filepick(&st);
}

void scroll(int16_t code)
{
    FormState st = {nullptr, nullptr, code};
    directry::scrollpick(&st);
}

}  // namespace

TEST(Picker, ListsParentThenDirectoriesThenFilesOfTheExtension)
{
    setdir(sampledir());
    ASSERT_EQ(directry::dirscan(), 1);
    EXPECT_EQ(listing(), (std::vector<std::string>{"<..>", "<SUB>", "A", "B"}));
    EXPECT_EQ(dirstate().filenum, 4);
    EXPECT_EQ(dirstate().filetop, dirstate().fileq.next);
    directry::filepurge();
    EXPECT_EQ(dirstate().filenum, 0);
    EXPECT_EQ(dirstate().fileq.next, &dirstate().fileq);
}

TEST(Picker, SortInsertKeepsByteOrderForAnyArrivalOrder)
{
    const std::vector<std::vector<const char *>> orders = {
        {"b", "a", "c", "<d>", "9", "a"},
        {"9", "<d>", "a", "a", "b", "c"},
        {"c", "b", "a", "a", "<d>", "9"},
        {"a", "a", "a", "a", "9", "9"},
    };
    for (const auto &order : orders) {
        directry::filepurge();
        for (const char *t : order) {
            auto *e = static_cast<FileEntry *>(alloc(sizeof(FileEntry)));
            std::snprintf(e->text, sizeof e->text, "%s", t);
            sortinsert(e);
            dirstate().filenum++;
        }
        std::vector<std::string> want(order.begin(), order.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(listing(), want);
    }
    directry::filepurge();
}

TEST(Picker, UnreadableDirectoryGivesAnEmptyList)
{
    setdir("/no/such/directory/here");
    EXPECT_EQ(directry::dirscan(), 0);
    EXPECT_EQ(dirstate().filenum, 0);
    EXPECT_EQ(dirstate().filetop, &dirstate().fileq);
}

TEST(Picker, ParentEntryCutsTheLastComponent)
{
    struct Case { const char *from, *to; };
    const Case cases[] = {{"/usr/share", "/usr"}, {"/usr", "/"}, {"/tmp", "/"}};
    for (const Case &c : cases) {
        setdir(c.from);
        ASSERT_EQ(directry::dirscan(), 1);
        ASSERT_EQ(listing().at(0), "<..>");
        pick(1);
        EXPECT_STREQ(dirstate().dirpath, c.to) << c.from;
    }
    directry::filepurge();
}

TEST(Picker, EnteringADirectoryAndPickingAFile)
{
    std::string d = sampledir();
    touch(d + "SUB/inner.drw");
    setdir(d);
    directry::dirscan();
    pick(2);                                   // <SUB>
    EXPECT_EQ(std::string(dirstate().dirpath), d + "SUB");
    EXPECT_EQ(listing(), (std::vector<std::string>{"<..>", "inner"}));
    pick(2);                                   // inner
    EXPECT_STREQ(dirstate().dirname, "inner");
    EXPECT_EQ(pick(5), 1);                     // past the end: nothing
    EXPECT_STREQ(dirstate().dirname, "inner");
    directry::filepurge();
}

TEST(Picker, PathTooLongIsRefusedAndNothingChanges)
{
    std::string d = testkit::testdir() + "/";
    std::string longname(60, 'n');
    std::system(("mkdir " + d + longname).c_str());
    setdir(d);
    directry::dirscan();
    std::string before = dirstate().dirpath;
    pick(2);
    EXPECT_EQ(std::string(dirstate().dirpath), before);
    directry::filepurge();
}

TEST(Picker, PageScrollingOnTenEntries)
{
    std::string d = testkit::testdir() + "/";
    for (int k = 0; k < 9; k++)
        touch(d + "f" + std::to_string(k) + ".drw");
    setdir(d);
    directry::dirscan();                       // <..> and f0 .. f8
    ASSERT_EQ(dirstate().filenum, 10);
    auto top = [] { return std::string(reinterpret_cast<FileEntry *>(dirstate().filetop)->text); };
    scroll(1);
    EXPECT_EQ(top(), "<..>");                  // already at the first
    scroll(4);
    EXPECT_EQ(top(), "f7");                    // the ninth entry
    scroll(4);
    EXPECT_EQ(top(), "f7");                    // fewer than eight follow: nothing moves
    scroll(2);
    EXPECT_EQ(top(), "f8");
    scroll(2);
    EXPECT_EQ(top(), "f8");                    // the last entry
    scroll(3);
    EXPECT_EQ(top(), "f0");
    scroll(3);
    EXPECT_EQ(top(), "<..>");
    directry::filepurge();
}

TEST(Picker, ShortenedDirectoryText)
{
    setdir("/short");
    stdname();
    EXPECT_STREQ(dirstate().dirshow, "/short");
    setdir("/a/rather/long/directory/name/here");
    stdname();
    EXPECT_EQ(std::strlen(dirstate().dirshow), 24u);
    EXPECT_EQ(dirstate().dirshow[0], '*');
    EXPECT_STREQ(dirstate().dirshow + 1, "ong/directory/name/here");
}

TEST(Picker, ScriptArgumentSkipsTheForm)
{
    struct Case { const char *arg, *want; };
    const Case cases[] = {{"cube", "/somewhere/cube"},
                          {"models/cube", "models/cube"},
                          {"/abs/cube.drw", "/abs/cube"}};
    for (const Case &c : cases) {
        setdir("/somewhere");
        outsetarg(c.arg);
        char result[DIRRESULT] = "";
        EXPECT_EQ(dirfile(result, "drw", "Open"), 1);
        EXPECT_STREQ(result, c.want);
        EXPECT_EQ(dirstate().filenum, 0);
    }
    outsetarg(nullptr);
}

// A script's name is taken whole, however long, until the path is longer than the system allows.
TEST(Picker, ScriptNameIsTakenWholeOrRefusedPastTheSystemsLimit)
{
    setdir("/" + std::string(50, 'd'));
    const std::string dir = "/" + std::string(50, 'd') + "/";
    struct Case {
        std::string name;
        int16_t result;
    } cases[] = {
        {"a-name-that-makes-it-longer-than-sixty-three-characters", 1},
        {std::string(200, 'n'), 1},
        {std::string(DIRRESULT - dir.size() - 1, 'n'), 1},
        {std::string(DIRRESULT - dir.size(), 'n'), 0},
    };
    for (const Case &c : cases) {
        outsetarg(c.name.c_str());
        std::vector<char> result(DIRRESULT, 'x');
        EXPECT_EQ(dirfile(result.data(), "drw", "Open"), c.result) << c.name.size();
        EXPECT_EQ(std::string(result.data()), c.result ? dir + c.name : "") << c.name.size();
    }
    outsetarg(nullptr);
}

TEST(Picker, FirstUseStartsInTheCurrentDirectory)
{
    dirstate().dirpath[0] = 0;
    outsetarg("x");
    char result[DIRRESULT];
    ASSERT_EQ(dirfile(result, ".drw", "Open"), 1);
    char cwd[200];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    if (std::strlen(cwd) <= DIRPATHMAX) {
        EXPECT_STREQ(dirstate().dirpath, cwd);
        EXPECT_STREQ(dirstate().fileext, "drw");
    }
    outsetarg(nullptr);
}

TEST(Picker, BatchModeReadsTheNameFromStandardInput)
{
    std::string d = testkit::testdir() + "/";
    testkit::writefile(d + "in.txt", "typed/name\n");
    ASSERT_TRUE(std::freopen((d + "in.txt").c_str(), "r", stdin));
    setdir("/keep");
    batch = 1;
    char result[DIRRESULT] = "";
    EXPECT_EQ(dirfile(result, "drw", "Open"), 1);
    EXPECT_STREQ(result, "typed/name");
    EXPECT_STREQ(dirstate().dirpath, "/keep");
    EXPECT_EQ(dirfile(result, "drw", "Open"), 0);   // end of the input
    batch = 0;
}

// A typed extension is taken the same way from a script, the standard input and the form: left
// off where the callers' default extension puts it back exactly, kept as typed otherwise.
TEST(Picker, TypedExtensionIsTakenAlikeOnEveryPath)
{
    struct Case { const char *typed, *want; } cases[] = {
        {"models/cube.drw", "models/cube"},
        {"models/cube", "models/cube"},
        {"models/cube.DRW", "models/cube.DRW"},
        {"models/a.drw.drw", "models/a.drw.drw"},
        {"models/.drw", "models/.drw"},
    };
    std::string d = testkit::testdir() + "/";
    std::string lines;
    for (const Case &c : cases) lines += std::string(c.typed) + "\n";
    testkit::writefile(d + "in.txt", lines);
    ASSERT_TRUE(std::freopen((d + "in.txt").c_str(), "r", stdin));
    for (const Case &c : cases) {
        char fromscript[DIRRESULT] = "", fromstdin[DIRRESULT] = "";
        outsetarg(c.typed);
        EXPECT_EQ(dirfile(fromscript, "drw", "Open"), 1);
        outsetarg(nullptr);
        batch = 1;
        EXPECT_EQ(dirfile(fromstdin, "drw", "Open"), 1);
        batch = 0;
        EXPECT_STREQ(fromscript, c.want) << c.typed;
        EXPECT_STREQ(fromstdin, c.want) << c.typed;
    }
}

TEST(Picker, TypedDirectoryIsListedOrRefused)
{
    std::string d = sampledir();
    setdir(d);
    FormItem field{};
    field.kind = FORM_TEXT;
    field.size = DIRPATHSIZE;
    EXPECT_EQ(dirparser(&field, "SUB"), 1);          // relative to the directory shown
    EXPECT_EQ(std::string(dirstate().dirpath), d + "SUB");
    std::string before = dirstate().dirpath;
    EXPECT_EQ(dirparser(&field, "/no/such/place"), 0);
    EXPECT_EQ(std::string(dirstate().dirpath), before);
    EXPECT_EQ(dirparser(&field, ("/" + std::string(70, 'x')).c_str()), 0);
    EXPECT_EQ(std::string(dirstate().dirpath), before);
    directry::filepurge();
}

// The directory after each move, one after another: a typed relative name, a typed "..", the
// parent entry, dots and doubled separators, a link left by ".." the way it was entered, the root.
TEST(Picker, DirectoryMovesKeepACleanAbsolutePath)
{
    std::string d = sampledir();
    std::system(("mkdir " + d + "SUB/DEEP && ln -s SUB/DEEP " + d + "LINK").c_str());
    setdir(d);
    const std::string top = dirstate().dirpath;
    FormItem field{};
    field.kind = FORM_TEXT;
    field.size = DIRPATHSIZE;
    enum How { TYPE, PARENT };
    struct Step { How how; std::string text; std::string want; } steps[] = {
        {TYPE, "SUB", top + "/SUB"},
        {TYPE, "..", top},
        {TYPE, "SUB/", top + "/SUB"},
        {PARENT, "", top},
        {TYPE, "./SUB//DEEP/.", top + "/SUB/DEEP"},
        {TYPE, "../../SUB/../SUB", top + "/SUB"},
        {PARENT, "", top},
        {TYPE, "LINK", top + "/LINK"},
        {PARENT, "", top},
        {TYPE, "LINK/..", top},
        {TYPE, top + "/SUB/DEEP/../..", top},
        {TYPE, "/", "/"},
        {TYPE, "..", "/"},
        {TYPE, "/../../tmp/..", "/"},
    };
    for (const Step &st : steps) {
        std::string before = dirstate().dirpath;
        if (st.how == TYPE) {
            EXPECT_EQ(dirparser(&field, st.text.c_str()), 1) << before << " + " << st.text;
        } else {
            ASSERT_EQ(directry::dirscan(), 1) << before;
            ASSERT_EQ(listing().at(0), "<..>") << before;
            pick(1);
        }
        EXPECT_EQ(std::string(dirstate().dirpath), st.want) << before << " + " << (st.how == TYPE ? st.text : "<..>");
        EXPECT_EQ(std::string(dirstate().dirshow).find(".."), std::string::npos) << dirstate().dirshow;
    }
    EXPECT_EQ(directry::dirmove("/", ".."), "/");
    EXPECT_EQ(directry::dirmove("/a/b", "../../.."), "/");
    directry::filepurge();
}

// Runs the picker for drawings on the headless screen with the scripted input; its result.
int16_t pickonscreen(const std::string &input, char *result)
{
    EXPECT_EQ(testkit::startheadless(1024, 768, input), 1);
    return dirfile(result, "drw", "Open a drawing");
}

// The form on the headless screen: 38 x 15 cells centred on 128 x 48, so the inner area
// starts at column 45, row 16; list rows are rows 21 .. 28 from column 53.
TEST(Picker, OnTheScreenWalkIntoADirectoryAndPickAFile)
{
    std::string d = sampledir();
    touch(d + "SUB/inner.drw");
    setdir(d);
    std::string in = "click " + cell(55, 22) + "\n"          // <SUB>
                     "screen " + d + "picker.png\n"
                     "click " + cell(55, 22) + "\n"          // inner
                     "key Enter\n";
    dirstate().dirname[0] = 0;
    char result[DIRRESULT] = "";
    EXPECT_EQ(pickonscreen(in, result), 1);
    EXPECT_EQ(std::string(result), d + "SUB/inner");
    EXPECT_EQ(dirstate().filenum, 0);
    drvstop();
}

TEST(Picker, OnTheScreenCancelReturnsNothing)
{
    std::string d = sampledir();
    setdir(d);
    char result[DIRRESULT] = "";
    EXPECT_EQ(pickonscreen("text A\nkey Esc\n", result), 0);
    EXPECT_STREQ(dirstate().dirname, "");
    drvstop();
}

TEST(Picker, OnTheScreenPageDownThenPick)
{
    std::string d = testkit::testdir() + "/";
    for (int k = 0; k < 9; k++)
        touch(d + "f" + std::to_string(k) + ".drw");
    setdir(d);
    std::string in = "click " + cell(72, 27) + "\n"          // Page down
                     "click " + cell(55, 21) + "\n"          // first row: the ninth entry
                     "key Enter\n";
    char result[DIRRESULT] = "";
    EXPECT_EQ(pickonscreen(in, result), 1);
    EXPECT_EQ(std::string(result), d + "f7");
    drvstop();
}

// Enter in the directory field enters the typed directory and keeps the form open: the next
// pick comes from the new listing.
TEST(Picker, OnTheScreenEnterInTheDirectoryFieldEntersIt)
{
    std::string d = sampledir();
    touch(d + "SUB/inner.drw");
    setdir(d);
    std::string in = "key Tab\ntext SUB\nkey Enter\n"
                     "click " + cell(55, 22) + "\n"          // inner, the first file of SUB
                     "key Enter\n";
    dirstate().dirname[0] = 0;
    char result[DIRRESULT] = "";
    EXPECT_EQ(pickonscreen(in, result), 1);
    EXPECT_EQ(std::string(result), d + "SUB/inner");
    drvstop();
}

// Enter in the list takes the boxed row: a directory is entered and the form stays open, a
// file's name is taken and opened.
TEST(Picker, OnTheScreenEnterTakesTheBoxedRow)
{
    std::string d = sampledir();
    touch(d + "SUB/inner.drw");
    setdir(d);
    dirstate().dirname[0] = 0;
    char result[DIRRESULT] = "";
    // name, directory, the list's first row <..>, then <SUB>: entered; its second row is inner
    EXPECT_EQ(pickonscreen("key Down\nkey Down\nkey Down\nkey Enter\nkey Enter\n", result), 1);
    EXPECT_EQ(std::string(result), d + "SUB/inner");
    drvstop();
}

// Each kind of file keeps its own last name: a drawing's name is not offered for a render file.
TEST(Picker, EachKindOfFileRemembersItsName)
{
    std::string d = sampledir();
    touch(d + "shot.frn");
    setdir(d);
    dirsetname("B");
    char result[DIRRESULT] = "";
    EXPECT_EQ(testkit::startheadless(1024, 768, "key Enter\n"), 1);
    EXPECT_EQ(dirfile(result, "frn", "Replay"), 0);        // no render file name yet
    drvstop();
    EXPECT_EQ(testkit::startheadless(1024, 768, "key Down\nkey Down\nkey Down\nkey Down\nkey Enter\n"), 1);
    EXPECT_EQ(dirfile(result, "frn", "Replay"), 1);        // <..>, <SUB>, shot
    EXPECT_EQ(std::string(result), d + "shot");
    drvstop();
    EXPECT_EQ(pickonscreen("key Enter\n", result), 1);      // the drawing's name is still B
    EXPECT_EQ(std::string(result), d + "B");
    drvstop();
    EXPECT_EQ(testkit::startheadless(1024, 768, "key Enter\n"), 1);
    EXPECT_EQ(dirfile(result, "frn", "Replay"), 1);        // and the render file's shot
    EXPECT_EQ(std::string(result), d + "shot");
    drvstop();
    dirsetname("");
}
