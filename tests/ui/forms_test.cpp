// forms_test.cpp -- forms filled on the headless screen (keys, Tab, the pointer), accepted and
// cancelled; bad fields refused; batch forms answered from the standard input; the message log.
#include <gtest/gtest.h>
#include "drivers/console.h"
#include "drivers/dispfb.h"
#include "drivers/fb.h"
#include "services/drawdb.h"
#include "drivers/display.h"
#include "drivers/present.h"
#include "platform/input.h"
#include "ui/forms.h"
#include "shell/globals.h"
#include "../shell/shellrun.h"
#include "testkit.h"
#include <cstdlib>
#include <cstring>

using namespace facet;

static std::string startwith(const std::string &input)
{
    std::string dir = testkit::testdir() + "/";
    setenv("FACET_LOG", (dir + "log.txt").c_str(), 1);
    EXPECT_EQ(testkit::startheadless(1024, 768, input), 1);
    return dir;
}

// The caller's working copies and the form that edits them.
struct Data {
    char name[16] = "cube";
    int16_t count = 3;
    int16_t shade = 0;
    int16_t mode = 1;
    double lens = 50;
};
static const char *const modes[] = {"wire", "quick", "full"};

struct TestForm {
    FormItem items[7];
    Form form;
};

static void makeform(TestForm &t, Data &d)
{
    for (FormItem &it : t.items)
        it = FormItem{};
    t.items[0] = ftext(1, 0, "Name", 8, 0, d.name, 16);
    t.items[1] = fint(1, 1, "Count", 8, &d.count, 0, 100);
    t.items[2] = fonoff(1, 2, "Shade", 8, &d.shade);
    t.items[3] = fchoice(1, 3, "Mode", 8, &d.mode, modes, 3);
    t.items[4] = freal(1, 4, "Lens", 8, &d.lens, 1, 1000);
    t.items[5] = fbutton(1, 6, "OK", END_ACCEPT);
    t.items[6] = fbutton(8, 6, "Cancel", END_CANCEL);
    t.form = {"Test form", 30, 7, t.items, 7, nullptr, nullptr};
}

// A list of 16 x 5 cells at (2, 1) whose picks call `pick`.
static FormItem list(FormAction pick)
{
    FormItem it = fitem(FORM_LIST, 2, 1, nullptr);
    it.width = 16;
    it.height = 5;
    it.action = pick;
    return it;
}

// Pixel centre of the cell at (col, row) inside the 30 x 7 form, which sits at column 49, row 20.
static std::string at(int col, int row)
{
    return std::to_string((49 + col) * 8 + 4) + " " + std::to_string((20 + row) * 16 + 8);
}

TEST(Forms, KeysTabAndEnterAccept)
{
    startwith("text sphere\nkey Tab\ntext 42\nkey Tab\nkey Space\nkey Tab\nkey Right\n"
                                "key Enter\n");
    Data d;
    TestForm t;
    makeform(t, d);
    EXPECT_EQ(formrun(&t.form), 1);
    EXPECT_STREQ(d.name, "sphere");
    EXPECT_EQ(d.count, 42);
    EXPECT_EQ(d.shade, 1);
    EXPECT_EQ(d.mode, 2);
    EXPECT_EQ(d.lens, 50);
    EXPECT_EQ(quitflag, 0);
    drvstop();
}

TEST(Forms, EscapeCancelsLeavingDataUnchanged)
{
    startwith("text sphere\nkey Tab\ntext 42\nkey Tab\nkey Space\nkey Esc\n");
    Data d;
    TestForm t;
    makeform(t, d);
    EXPECT_EQ(formrun(&t.form), 0);
    EXPECT_STREQ(d.name, "cube");
    EXPECT_EQ(d.count, 3);
    EXPECT_EQ(d.shade, 0);
    drvstop();
}

TEST(Forms, PointerTogglesAndPressesButtons)
{
    startwith("click " + at(9, 2) + "\nclick " + at(9, 3) + "\nclick " + at(2, 6) + "\n");
    Data d;
    TestForm t;
    makeform(t, d);
    EXPECT_EQ(formrun(&t.form), 1);
    EXPECT_EQ(d.shade, 1);
    EXPECT_EQ(d.mode, 2);
    drvstop();
}

TEST(Forms, CancelButton)
{
    startwith("text sphere\nclick " + at(9, 6) + "\n");
    Data d;
    TestForm t;
    makeform(t, d);
    EXPECT_EQ(formrun(&t.form), 0);
    EXPECT_STREQ(d.name, "cube");
    drvstop();
}

TEST(Forms, CancelButtonNeedsNoGoodField)
{
    // A bad count is still being typed: the click on Cancel cancels without a word about it.
    std::string dir = startwith("key Tab\ntext x1\nclick " + at(9, 6) + "\n");
    Data d;
    TestForm t;
    makeform(t, d);
    EXPECT_EQ(formrun(&t.form), 0);
    EXPECT_EQ(d.count, 3);
    EXPECT_EQ(testkit::readfile(dir + "log.txt"), "");
    drvstop();
}

TEST(Forms, ButtonHeldWhileMovingClicksOnce)
{
    // Press on the Shade switch, move along it with the button down, release: one toggle.
    startwith("wait 300\nkey Enter\n");
    int16_t x = (49 + 9) * 8 + 4, y = (20 + 2) * 16 + 8;
    inputptr(x, y, 0);
    inputptr(x, y, 1);
    inputptr(int16_t(x + 8), y, 1);
    inputptr(int16_t(x + 8), y, 0);
    Data d;
    TestForm t;
    makeform(t, d);
    EXPECT_EQ(formrun(&t.form), 1);
    EXPECT_EQ(d.shade, 1);
    drvstop();
}

TEST(Forms, MessagesNameTheFieldOnce)
{
    std::string dir = testkit::testdir() + "/";
    setenv("FACET_LOG", (dir + "log.txt").c_str(), 1);
    double lens = 50;
    int16_t count = 0;
    FormItem real = freal(0, 0, "Lens (mm):", 0, &lens, 1, 100);
    FormItem whole = fint(0, 0, "Count", 0, &count, 0, 9);
    EXPECT_EQ(realparse(&real, "abc"), 0);
    EXPECT_EQ(realparse(&real, "500"), 0);
    EXPECT_EQ(intparse(&whole, "x"), 0);
    EXPECT_EQ(testkit::readfile(dir + "log.txt"), "Lens (mm): \"abc\" is not a number.\n"
                                      "Lens (mm): 500 is out of range (1 to 100).\n"
                                      "Count: \"x\" is not a whole number.\n");
}

TEST(Forms, BadNumbersAreRefusedInTheField)
{
    // Letters in the count, then out of range: each time a message (dismissed by a key) and
    // the form stays open on the field; the third answer is good.
    std::string dir = startwith("key Tab\ntext x1\nkey Enter\nkey Space\ntext 500\nkey Enter\nkey Space\n"
                                "text 7\nkey Enter\n");
    Data d;
    TestForm t;
    makeform(t, d);
    EXPECT_EQ(formrun(&t.form), 1);
    EXPECT_EQ(d.count, 7);
    std::string log = testkit::readfile(dir + "log.txt");
    EXPECT_NE(log.find("not a whole number"), std::string::npos) << log;
    EXPECT_NE(log.find("out of range"), std::string::npos) << log;
    drvstop();
}

TEST(Forms, InputRunningOutCancels)
{
    startwith("text sphere\n");
    Data d;
    TestForm t;
    makeform(t, d);
    EXPECT_EQ(formrun(&t.form), 0);
    EXPECT_STREQ(d.name, "cube");
}

static int picked = 0;
static int pickrow(FormState *st)
{
    picked = st->code;
    return 1;
}

TEST(Forms, ListRowPickedByPointer)
{
    FormItem items[2] = {};
    items[0] = list(pickrow);
    items[1] = fbutton(1, 6, "OK", END_ACCEPT);
    Form f = {"List", 30, 7, items, 2, nullptr, nullptr};
    startwith("click " + at(5, 3) + "\nkey Enter\n");
    EXPECT_EQ(formrun(&f), 1);
    EXPECT_EQ(picked, 3);
    drvstop();
}

TEST(Forms, BatchAnswersFromStandardInput)
{
    std::string dir = testkit::testdir() + "/";
    struct Case {
        const char *in;
        int result;
        const char *name;
        int16_t count;
        int16_t shade;
    } cases[] = {
        {"sphere\n12\non\nfull\n2.5\n", 1, "sphere", 12, 1},
        {"\n\n\n\n\n", 1, "cube", 3, 0},                 // empty lines keep the values
        {"sphere\nabc\n9\n\n\n\n", 1, "sphere", 9, 0},     // a bad number is asked again
        {"sphere\n12\n", 0, "cube", 3, 0},               // end of input cancels
        // an answer longer than the field (15 characters) is asked again, never cut
        {"a-much-too-long-name\nsphere\n\n\n\n\n", 1, "sphere", 3, 0},
        {"a-much-too-long-name\n", 0, "cube", 3, 0},
    };
    for (const Case &c : cases) {
        testkit::writefile(dir + "stdin.txt", c.in);
        ASSERT_NE(std::freopen((dir + "stdin.txt").c_str(), "r", stdin), nullptr);
        Data d;
        TestForm t;
        makeform(t, d);
        EXPECT_EQ(formrun(&t.form), c.result) << c.in;
        EXPECT_STREQ(d.name, c.name) << c.in;
        EXPECT_EQ(d.count, c.count) << c.in;
        EXPECT_EQ(d.shade, c.shade) << c.in;
    }
}

TEST(Forms, MessagesGoToTheLog)
{
    std::string dir = testkit::testdir() + "/";
    setenv("FACET_LOG", (dir + "log.txt").c_str(), 1);
    message("first note");
    message("second note");
    EXPECT_EQ(testkit::readfile(dir + "log.txt"), "first note\nsecond note\n");
}

// ---- what the open form shows: the typing cursor and the current list row

// A cell of the 30 x 7 test form (at column 49, row 20) in palette indices, 8 x 16 pixels.
static std::vector<int> cellpixels(int col, int row)
{
    std::vector<int> px;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 8; x++)
            px.push_back(fbget((49 + col) * 8 + x, (20 + row) * 16 + y));
    return px;
}

// The cell shows character c, highlighted (dark on light) or plain.
static bool lettercell(int col, int row, char c, bool lit = true)
{
    std::vector<int> px = cellpixels(col, row);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 8; x++) {
            bool on = fontdata[(unsigned char)c][y] & (0x80u >> x);
            if (px[y * 8 + x] != (on == lit ? 0 : 7))
                return false;
        }
    return true;
}

// The typing cursor: a dark bar along the bottom of a light cell.
static bool cursorcell(int col, int row)
{
    std::vector<int> px = cellpixels(col, row);
    for (int x = 0; x < 8; x++)
        if (px[x] != 7 || px[12 * 8 + x] != 0 || px[14 * 8 + x] != 0)
            return false;
    return true;
}

struct CursorSeen {
    int cursors = 0;       // cursor cells in the field
    int at = -1;           // the field column of the last one
    std::string shown;     // the highlighted letters before it
};
static CursorSeen seen;
constexpr int FIELDCOL = 8, FIELDW = 8;

// The form's last check, called on Enter while the field still has the focus: reads the field.
static int readfield(FormState *)
{
    seen = CursorSeen{};
    for (int k = 0; k < FIELDW; k++)
        if (cursorcell(FIELDCOL + k, 0)) {
            seen.cursors++;
            seen.at = k;
        }
    for (int k = 0; k < seen.at; k++)
        for (int c = 0x20; c < 0x7F; c++)
            if (lettercell(FIELDCOL + k, 0, (char)c)) {
                seen.shown += (char)c;
                break;
            }
    return 1;
}

TEST(Forms, TypingCursorFollowsTheText)
{
    struct Case {
        const char *keys;
        const char *text;     // the text taken
        int at;               // cursor column in the field
        const char *shown;    // what the field shows before the cursor
    } cases[] = {
        {"", "cube", 4, "cube"},
        {"text ab\n", "ab", 2, "ab"},                       // the first character replaces the text
        {"text abc\nkey Backspace\n", "ab", 2, "ab"},
        {"key Right\ntext xy\n", "cubexy", 6, "cubexy"},    // Right keeps the text to go on with
        {"text abcdefg\n", "abcdefg", 7, "abcdefg"},        // the cursor in the field's last cell
        {"text abcdefghijkl\n", "abcdefghijkl", 7, "fghijkl"},   // a longer text shows its end
        {"text abcdefghijkl\nkey Backspace\nkey Backspace\n", "abcdefghij", 7, "defghij"},
    };
    for (const Case &c : cases) {
        startwith(std::string(c.keys) + "key Enter\n");
        char name[32] = "cube";
        FormItem items[1] = {ftext(1, 0, "Name", FIELDCOL, FIELDW, name, sizeof name)};
        Form f = fform("Cursor", items, 1);
        f.width = 30;
        f.height = 7;
        f.check = readfield;
        EXPECT_EQ(formrun(&f), 1) << c.keys;
        EXPECT_STREQ(name, c.text) << c.keys;
        EXPECT_EQ(seen.cursors, 1) << c.keys;
        EXPECT_EQ(seen.at, c.at) << c.keys;
        EXPECT_EQ(seen.shown, c.shown) << c.keys;
        drvstop();
    }
}

// The list of the list tests: five rows at column 2 from row 1 (each starting with letters that
// reach the bottom of their cells), line scroll controls, a button.
static int lastpick = 0, scrolls[5];
static std::string boxed;      // the rows boxed on the screen when a callback ran, as digits
static bool rowsintact;        // and whether every row's letters were whole
static const char rowtext[] = "gjpqy";

static int listrows(FormState *)
{
    for (int16_t k = 0; k < 5; k++)
        disptext((int16_t)(curwin->wtcol + 2), (int16_t)(curwin->wtrow + 1 + k), 0, 5, rowtext);
    return 1;
}

static void readboxes()
{
    boxed.clear();
    for (int r = 1; r <= 5; r++) {
        std::vector<int> px = cellpixels(9, r);    // a cell well inside the row
        if (px[0] == 7 && px[15 * 8] == 7)
            boxed += char('0' + r);
    }
    rowsintact = true;
    for (int r = 1; r <= 5; r++)
        for (int k = 0; k < 5; k++)
            rowsintact = rowsintact && lettercell(2 + k, r, rowtext[k], false);
}

static int listpick(FormState *st)
{
    lastpick = st->code;
    readboxes();
    return 1;
}

static int listscrolled(FormState *st)
{
    scrolls[st->code]++;
    return 1;
}

static int buttonlooks(FormState *)
{
    readboxes();
    return 1;
}

static int runlist(const std::string &input)
{
    lastpick = 0;
    std::memset(scrolls, 0, sizeof scrolls);
    boxed = "?";
    FormItem items[4] = {};
    items[0] = list(listpick);
    items[1] = fscroll(20, 1, "Up", 1, listscrolled);
    items[2] = fscroll(20, 5, "Down", 2, listscrolled);
    items[3] = fbutton(1, 6, "Look", END_STAY, buttonlooks);
    Form f = {"List", 30, 7, items, 4, listrows, nullptr};
    startwith(input + "key Esc\n");
    int result = formrun(&f);
    drvstop();
    return result;
}

TEST(Forms, FocusedListMovesItsCurrentRowWithTheArrows)
{
    struct Case {
        const char *keys;
        int pick;              // the row the last pick picked
        int up, down;          // line scrolls asked for
        const char *boxed;     // boxed rows seen by the last callback
    } cases[] = {
        // the focus starts on the first scroll control; Shift-Tab goes back onto the list
        {"key Shift-Tab\nkey Space\n", 1, 0, 0, "1"},
        {"key Shift-Tab\nkey Down\nkey Down\nkey Space\n", 3, 0, 0, "3"},
        {"key Shift-Tab\nkey Down\nkey Up\nkey Space\n", 1, 0, 0, "1"},
        {"key Shift-Tab\nkey Up\nkey Space\n", 1, 1, 0, "1"},              // above the top: scrolls
        {"key Shift-Tab\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Down\nkey Space\n", 5, 0, 2,
         "5"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(runlist(c.keys), 0) << c.keys;
        EXPECT_EQ(lastpick, c.pick) << c.keys;
        EXPECT_EQ(scrolls[1], c.up) << c.keys;
        EXPECT_EQ(scrolls[2], c.down) << c.keys;
        EXPECT_EQ(boxed, c.boxed) << c.keys;
    }
}

TEST(Forms, ClickedListRowIsCurrentAndTheBoxGoesWithTheFocus)
{
    // A click picks row 4 and boxes it; Up and Enter pick row 3; once the focus has gone on to
    // the button, no row is boxed any more.
    EXPECT_EQ(runlist("click " + at(9, 4) + "\n"), 0);
    EXPECT_EQ(lastpick, 4);
    EXPECT_EQ(boxed, "4");
    EXPECT_EQ(runlist("click " + at(9, 4) + "\nkey Up\nkey Space\n"), 0);
    EXPECT_EQ(lastpick, 3);
    EXPECT_EQ(boxed, "3");
    EXPECT_EQ(runlist("click " + at(9, 4) + "\nkey Tab\nkey Tab\nkey Tab\nkey Space\n"), 0);
    EXPECT_EQ(lastpick, 4);
    EXPECT_EQ(boxed, "");
    EXPECT_TRUE(rowsintact);     // the box went without a trace in the rows' letters
}

// ---- one table of interactions: keys and clicks in, the values and what was picked out

static int tablepicked = 0, shadechanges = 0;
static int tablepick(FormState *st)
{
    tablepicked = st->code;
    return st->code == 2 ? LIST_STAY : 1;     // row 2 is like a directory: the form stays open
}
static int shadechanged(FormState *) { return ++shadechanges; }
static int refusebad(FormItem *it, const char *text)
{
    if (!textparse(it, text))
        return 0;
    if (std::strcmp(text, "bad") == 0) {
        message("Name: not that one.");
        return 0;
    }
    return 1;
}

TEST(Forms, InteractionsTable)
{
    struct Case {
        std::string in;
        int result;
        const char *name;
        int16_t count;
        const char *countshown;    // what the count field shows at the end
        int16_t shade;
        int shadechanges;
        int picked;
        const char *said;          // in the log, or "" for nothing
    } cases[] = {
        // Enter in the list picks the boxed row and accepts
        {"key Tab\nkey Tab\nkey Tab\nkey Enter\n", 1, "cube", 3, "3", 0, 0, 1, ""},
        {"key Down\nkey Down\nkey Down\nkey Enter\n", 1, "cube", 3, "3", 0, 0, 1, ""},
        // ... unless the pick keeps the form open
        {"key Tab\nkey Tab\nkey Tab\nkey Down\nkey Enter\nkey Esc\n", 0, "cube", 3, "3", 0, 0, 2, ""},
        // a refused number is undone at once: the field shows the last good value, OK takes it
        {"key Tab\ntext 256\nkey Tab\nkey Space\nkey Enter\n", 1, "cube", 3, "3", 0, 0, 0, "out of range"},
        {"key Tab\ntext 256\nkey Enter\nkey Space\nkey Enter\n", 1, "cube", 3, "3", 0, 0, 0, "out of range"},
        {"key Tab\ntext 42\nkey Enter\n", 1, "cube", 42, "42", 0, 0, 0, ""},
        // a refused name does not block picking from the list
        {"text bad\nclick " + at(5, 3) + "\nkey Space\nkey Enter\n", 1, "cube", 3, "3", 0, 0, 1, "not that one"},
        {"text bad\nkey Enter\nkey Space\nkey Enter\n", 1, "cube", 3, "3", 0, 0, 0, "not that one"},
        // a click anywhere on a field's row takes the field; a changed switch tells the form
        {"click " + at(20, 2) + "\nkey Enter\n", 1, "cube", 3, "3", 1, 1, 0, ""},
        {"key Tab\nkey Tab\nkey Space\nkey Space\nkey Enter\n", 1, "cube", 3, "3", 0, 2, 0, ""},
        {"click " + at(25, 1) + "\ntext 7\nkey Enter\n", 1, "cube", 7, "7", 0, 0, 0, ""},
    };
    for (const Case &c : cases) {
        std::string dir = startwith(c.in);
        std::remove((dir + "log.txt").c_str());
        tablepicked = shadechanges = 0;
        Data d;
        FormItem items[5] = {};
        items[0] = ftext(1, 0, "Name", 8, 0, d.name, 16);
        items[0].parse = refusebad;
        items[1] = fint(1, 1, "Count", 8, &d.count, 0, 100);
        items[2] = fonoff(1, 2, "Shade", 8, &d.shade);
        items[2].action = shadechanged;
        items[3] = list(tablepick);
        items[3].row = 3;
        items[3].height = 2;
        items[4] = fbutton(1, 6, "OK", END_ACCEPT);
        Form f = {"Table", 30, 7, items, 5, nullptr, nullptr};
        EXPECT_EQ(formrun(&f), c.result) << c.in;
        EXPECT_STREQ(d.name, c.name) << c.in;
        EXPECT_EQ(d.count, c.count) << c.in;
        EXPECT_EQ(items[1].edit, c.countshown) << c.in;
        EXPECT_EQ(d.shade, c.shade) << c.in;
        EXPECT_EQ(shadechanges, c.shadechanges) << c.in;
        EXPECT_EQ(tablepicked, c.picked) << c.in;
        std::string log = testkit::readfile(dir + "log.txt");
        if (*c.said)
            EXPECT_NE(log.find(c.said), std::string::npos) << c.in << log;
        else
            EXPECT_EQ(log, "") << c.in;
        drvstop();
    }
}

// Answers read from a file are not echoed by a terminal: each question's line is ended with the
// answer shown, and a field without a label is asked and named by its name.
TEST(Forms, BatchQuestionsEndTheirLine)
{
    std::string dir = testkit::testdir() + "/";
    setenv("FACET_LOG", (dir + "log.txt").c_str(), 1);
    testkit::writefile(dir + "stdin.txt", "sphere\nx\n4\n");
    ASSERT_NE(std::freopen((dir + "stdin.txt").c_str(), "r", stdin), nullptr);
    Data d;
    FormItem items[2] = {ftext(1, 0, "Name", 8, 0, d.name, 16), fint(1, 1, nullptr, 8, &d.count, 0, 9)};
    items[1].name = "Count";
    Form f = {nullptr, 30, 7, items, 2, nullptr, nullptr};
    testing::internal::CaptureStderr();
    EXPECT_EQ(formrun(&f), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Name [cube]: sphere\nCount [3]: x\nCount: \"x\" is not a whole number.\n"
                   "Count [3]: 4\n");
    EXPECT_EQ(d.count, 4);
}

// A form opened from another's last check runs inside it: while it runs it is the open form
// (on the screen with its own window, the outer form's focus mark hidden); when it ends, the
// outer form is open again with its window and its mark, and after both the drawing has its
// window back.
struct NestSeen {
    Form *outer = nullptr, *inner = nullptr;
    Form *openinner = nullptr, *openafter = nullptr;
    Window *outerwin = nullptr, *innerwin = nullptr, *winafter = nullptr;
    bool litinner = true, litafter = false;
    int innerresult = -1;
};
static NestSeen nest;

static int innercheck(FormState *)
{
    nest.openinner = openform;
    nest.innerwin = curwin;
    nest.litinner = lettercell(8, 0, 'c');   // the outer form's focused field, "cube"
    return 1;
}

static int outercheck(FormState *)
{
    nest.outerwin = curwin;
    char word[8] = "";
    FormItem items[1] = {ftext(1, 0, "Word", 6, 0, word, sizeof word)};
    Form f = fform("Inner", items, 1);
    f.width = 20;
    f.height = 1;
    f.check = innercheck;
    nest.inner = &f;
    nest.innerresult = formrun(&f);
    nest.openafter = openform;
    nest.winafter = curwin;
    nest.litafter = lettercell(8, 0, 'c');
    return 1;
}

TEST(Forms, AFormOpenedFromAFormNestsInIt)
{
    std::string dir = testkit::testdir() + "/";
    for (bool onscreen : {true, false}) {
        SCOPED_TRACE(onscreen ? "on the screen" : "in batch");
        if (onscreen)
            startwith("key Enter\ntext x\nkey Enter\n");
        else {
            testkit::writefile(dir + "stdin.txt", "\n\n\n\n\nx\n");
            ASSERT_NE(std::freopen((dir + "stdin.txt").c_str(), "r", stdin), nullptr);
        }
        Window *drawing = curwin;
        nest = NestSeen{};
        Data d;
        TestForm t;
        makeform(t, d);
        t.form.check = outercheck;
        nest.outer = &t.form;
        EXPECT_EQ(formrun(&t.form), 1);
        EXPECT_EQ(nest.innerresult, 1);
        EXPECT_EQ(nest.openinner, nest.inner);
        EXPECT_EQ(nest.openafter, nest.outer);
        EXPECT_EQ(nest.winafter, nest.outerwin);
        EXPECT_EQ(openform, nullptr);
        EXPECT_EQ(curwin, drawing);
        if (onscreen) {
            EXPECT_NE(nest.innerwin, nest.outerwin);
            EXPECT_NE(nest.outerwin, drawing);
            EXPECT_FALSE(nest.litinner);
            EXPECT_TRUE(nest.litafter);
            drvstop();
        } else {
            EXPECT_EQ(nest.innerwin, drawing);
            EXPECT_EQ(nest.outerwin, drawing);
        }
    }
}
