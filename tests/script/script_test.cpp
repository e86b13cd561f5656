/*
 * Checks script reading from the line up: getnline reads raw lines and scriptcols trims them, then
 * the parsers for switches, numbers and Mandelbrot arguments get plain strings. The tests that
 * need a stream put their text in a temporary file and read it in order, so each expected value
 * depends on the reads before it. mandargs stores its numbers in the global mandstate, so its
 * checks build on one another too. The last test looks ahead through a partly read script.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mandel/mandlset.h"
#include "script/script.h"

using namespace facet;

// Rewound so that the first read starts at the text. The caller closes the stream, which also
// deletes the temporary file.
static FILE *textfile(const std::string &text)
{
    FILE *fp = std::tmpfile();
    std::fputs(text.c_str(), fp);
    std::rewind(fp);
    return fp;
}

// Each line as read (tabs expanded) and the part of it that counts: the first 82 columns, a
// word running past them (a long path) kept to its end, a note beyond them dropped.
TEST(Getnline, LinesTabsAndTheEnd)
{
    // "shot day" takes 8 columns, so 74 of the 76 blanks reach column 82; the note starts in
    // column 85 and goes.
    const std::string blanks76(76, ' '), path(120, 'p'), tab10(10, '\t');
    const std::string wide = "full " + std::string(77, 'q');           // ends in column 82
    // Tabs run to the next multiple of 8: after "rem" ten of them end at column 80 and x, in
    // column 81, counts; an eleventh moves x to column 89, where it is dropped.
    struct Line { std::string text; std::string read; std::string counts; } want[] = {
        {"ab", "ab", "ab"},
        {"\tx", "        x", "        x"},
        {"abc\ty", "abc     y", "abc     y"},
        {"", "", ""},
        {"shot day" + blanks76 + "a note", "shot day" + blanks76 + "a note", "shot day" + blanks76.substr(0, 74)},
        {"full /" + path + " a note", "full /" + path + " a note", "full /" + path},
        {wide + " a note", wide + " a note", wide},
        {wide + "rest of it", wide + "rest of it", wide + "rest"},
        {"rem" + tab10 + "x", "rem" + std::string(77, ' ') + "x", "rem" + std::string(77, ' ') + "x"},
        {"rem" + tab10 + "\tx", "rem" + std::string(85, ' ') + "x", "rem" + std::string(79, ' ')},
        {"last", "last", "last"},
    };
    std::string file;
    // The last line gets no newline, so the end of the file has to end a line as well.
    for (auto &w : want) file += w.text + (&w == &want[std::size(want) - 1] ? "" : "\n");
    FILE *fp = textfile(file);
    char buf[SCRIPTLINE + 1];
    for (auto &w : want) {
        int16_t n = getnline(fp, buf, SCRIPTLINE);
        EXPECT_EQ(n, int16_t(w.read.size())) << w.text;
        EXPECT_EQ(std::string(buf), w.read);
        // scriptcols shortens buf in place, so the text as read must be compared before this call.
        EXPECT_EQ(scriptcols(buf, n), int16_t(w.counts.size())) << w.text;
        EXPECT_EQ(std::string(buf), w.counts);
    }
    // The end is -1 because 0 is already the length of a blank line.
    EXPECT_EQ(getnline(fp, buf, SCRIPTLINE), -1);
    std::fclose(fp);
}

// getnline's own limit, the max it is given (82 here).
constexpr int16_t CUT = 82;

TEST(Getnline, LongLinesAreCutAndTheRestSkipped)
{
    // 100 characters: the first read returns 82 and must also consume the other 18, or the second
    // would return them instead of "next".
    std::string longline(CUT + 18, 'a');
    FILE *fp = textfile(longline + "\nnext\n");
    char buf[CUT + 1];
    EXPECT_EQ(getnline(fp, buf, CUT), CUT);
    EXPECT_EQ(std::string(buf), std::string(CUT, 'a'));
    EXPECT_EQ(getnline(fp, buf, CUT), 4);
    EXPECT_STREQ(buf, "next");
    std::fclose(fp);
}

TEST(Getnline, TabNearTheLimitStopsAtIt)
{
    // From column 80 the tab would run to 88; it stops at 82 after two blanks, and zz is skipped.
    FILE *fp = textfile(std::string(CUT - 2, 'a') + "\tzz\n");
    char buf[CUT + 1];
    EXPECT_EQ(getnline(fp, buf, CUT), CUT);
    EXPECT_EQ(std::string(buf), std::string(CUT - 2, 'a') + "  ");
    EXPECT_EQ(getnline(fp, buf, CUT), -1);
    std::fclose(fp);
}

TEST(Onoff, WordsInAnyCaseAndTheirPrefixRule)
{
    // "offset" counts as off, but "onion" is not on: that word must stand alone, as in "on now".
    struct { const char *text; int16_t want; } cases[] = {
        {"on", 1}, {"ON", 1}, {"Off", 0}, {"offset", 0}, {"on now", 1},
        {"onion", -1}, {"", -1}, {"yes", -1}, {"of", -1},
    };
    for (auto &c : cases) EXPECT_EQ(onoff(c.text), c.want) << c.text;
}

TEST(Numbers, SeparatedByBlanksOrCommas)
{
    double v[7];
    EXPECT_EQ(scannums("1, 2  3", v, 3), 3);
    EXPECT_EQ(v[2], 3.0);
    EXPECT_EQ(scannums("-0.5,1e2", v, 7), 2);
    EXPECT_EQ(v[1], 100.0);
    EXPECT_EQ(scannums("", v, 3), 0);
    // -1 covers more numbers than the array may take as well as text that is no number, including
    // letters stuck to one, as in 12abc.
    EXPECT_EQ(scannums("1 2 3 4", v, 3), -1);
    EXPECT_EQ(scannums("1 x", v, 3), -1);
    EXPECT_EQ(scannums("12abc", v, 3), -1);
}

TEST(Numbers, RealsAndVectorsAreChecked)
{
    double x, v[3];
    EXPECT_EQ(scanreal("2.5", &x), 1);
    EXPECT_EQ(x, 2.5);
    EXPECT_EQ(scanreal("2 3", &x), 0);
    EXPECT_EQ(scanreal("1e12", &x), 0);
    EXPECT_EQ(scanvec("1,2,3", v), 1);
    EXPECT_EQ(v[1], 2.0);
    EXPECT_EQ(scanvec("1 2", v), 0);
    // One component out of range refuses the whole vector.
    EXPECT_EQ(scanvec("1 2 -5e9", v), 0);
}

TEST(Mandargs, NameThenUpToSevenNumbers)
{
    char name[SCRIPTLINE + 1];
    mandstate.mandparams.re_min = -2;
    mandstate.mandparams.re_max = 1;
    mandstate.mandparams.im_min = -1.5;
    EXPECT_EQ(mandargs(", -1 0.5", name, sizeof name), 1);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(mandstate.mandparams.re_min, -1.0);
    EXPECT_EQ(mandstate.mandparams.re_max, 0.5);
    EXPECT_EQ(mandstate.mandparams.im_min, -1.5);       // not given: kept
    EXPECT_EQ(mandargs("pic", name, sizeof name), 1);
    EXPECT_STREQ(name, "pic");
    EXPECT_EQ(mandstate.mandparams.re_min, -1.0);       // no comma: nothing changes
    // Eight numbers are refused without storing the first: re_min stays -1 and does not become 1.
    EXPECT_EQ(mandargs("pic, 1 2 3 4 5 6 7 8", name, sizeof name), 0);
    EXPECT_EQ(mandstate.mandparams.re_min, -1.0);
}

// A script whose picture or file goes to "-" (the standard output) is known before it runs, and
// reading it leaves the file where it was.
TEST(Scripttostdout, APictureOrFileNamedDashIsFound)
{
    // The dash must be the whole name: trailing blanks or mandel's comma may follow it, but
    // "town-" does not count, nor does a dash after rem or shot.
    struct Case { const char *text; int16_t want; } cases[] = {
        {"hardcopy on\nfull -\n", 1},
        {"QUICK -   \n", 1},
        {"slide -\n", 1},
        {"dxb -\n", 1},
        {"mandel -, -2 1 -1.2 1.2\n", 1},
        {"full -x\nquick town-\n", 0},
        {"rem full -\nshot -\n", 0},
        {"full\nquick\n", 0},
        {"", 0},
    };
    for (const Case &c : cases) {
        FILE *fp = textfile(std::string("open town\n") + c.text);
        char buf[SCRIPTLINE + 1];
        ASSERT_EQ(getnline(fp, buf, SCRIPTLINE), 9);
        EXPECT_EQ(scripttostdout(fp), c.want) << c.text;
        // "open town" and its newline are 10 bytes; the look-ahead must return there, or the run
        // would miss the lines it scanned.
        EXPECT_EQ(std::ftell(fp), 10) << c.text;
        std::fclose(fp);
    }
}
