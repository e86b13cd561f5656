#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "mandel/mandlset.h"
#include "script/script.h"

using namespace facet;

static FILE *textfile(const std::string &text)
{
    FILE *fp = std::tmpfile();
    std::fputs(text.c_str(), fp);
    std::rewind(fp);
    return fp;
}

TEST(Getnline, LinesTabsAndTheEnd)
{
    FILE *fp = textfile("ab\n\tx\nabc\ty\n\nlast");
    char buf[SCRIPTLINE + 1];
    struct { int16_t n; const char *text; } want[] = {
        {2, "ab"}, {9, "        x"}, {9, "abc     y"}, {0, ""}, {4, "last"},
    };
    for (auto &w : want) {
        EXPECT_EQ(getnline(fp, buf, SCRIPTLINE), w.n);
        EXPECT_STREQ(buf, w.text);
    }
    EXPECT_EQ(getnline(fp, buf, SCRIPTLINE), -1);
    std::fclose(fp);
}

// getnline's own limit, the max it is given (82 here).
constexpr int16_t CUT = 82;

TEST(Getnline, LongLinesAreCutAndTheRestSkipped)
{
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
    FILE *fp = textfile(std::string(CUT - 2, 'a') + "\tzz\n");
    char buf[CUT + 1];
    EXPECT_EQ(getnline(fp, buf, CUT), CUT);
    EXPECT_EQ(std::string(buf), std::string(CUT - 2, 'a') + "  ");
    EXPECT_EQ(getnline(fp, buf, CUT), -1);
    std::fclose(fp);
}

TEST(Onoff, WordsInAnyCaseAndTheirPrefixRule)
{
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
    EXPECT_EQ(scanvec("1 2 -5e9", v), 0);
}

TEST(Mandargs, NameThenUpToSevenNumbers)
{
    char name[SCRIPTLINE + 1];
    mandparams.re_min = -2;
    mandparams.re_max = 1;
    mandparams.im_min = -1.5;
    EXPECT_EQ(mandargs(", -1 0.5", name, sizeof name), 1);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(mandparams.re_min, -1.0);
    EXPECT_EQ(mandparams.re_max, 0.5);
    EXPECT_EQ(mandparams.im_min, -1.5);       // not given: kept
    EXPECT_EQ(mandargs("pic", name, sizeof name), 1);
    EXPECT_STREQ(name, "pic");
    EXPECT_EQ(mandparams.re_min, -1.0);       // no comma: nothing changes
    EXPECT_EQ(mandargs("pic, 1 2 3 4 5 6 7 8", name, sizeof name), 0);
    EXPECT_EQ(mandparams.re_min, -1.0);
}
