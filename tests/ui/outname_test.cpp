// File name parts: the extension of a path and the default extension; output base names from
// the drawing's name cut at the first dot of its last part, or a script's name taken whole or
// refused; whole output names made or refused.
#include "scene/shot.h"
#include "services/drawdb.h"
#include "ui/outname.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

using namespace facet;

namespace {

struct Named {
    Drawing dwg{};
    explicit Named(const char *name)
    {
        dwg.name = const_cast<char *>(name);
        curdwg = name ? &dwg : nullptr;
    }
    ~Named() { curdwg = nullptr; }
};

} // namespace

TEST(Outname, BaseIsTheDrawingNameUpToTheFirstDotOfItsLastPart)
{
    struct Case {
        const char *name, *base;
    } cases[] = {
        {"town.drw", "town"},
        {"../town.drw", "../town"},
        {"old.maps/town.drw", "old.maps/town"},
        {"a.b/c", "a.b/c"},
        {"town.2.drw", "town"},
        {"/x/.hidden", "/x/"},
        {"plain", "plain"},
    };
    for (const Case &c : cases) {
        Named n(c.name);
        char base[80] = "junk";
        outbase(base, sizeof base);
        EXPECT_STREQ(base, c.base) << c.name;
    }
}

// A default that does not fit is not offered: cut, it would name another file.
TEST(Outname, BaseIsEmptyWithoutADrawingNameOrWhenItDoesNotFit)
{
    char base[8] = "junk";
    {
        Named none(nullptr);
        outbase(base, sizeof base);
        EXPECT_STREQ(base, "");
    }
    {
        Named n("longdrawingname.drw");
        std::strcpy(base, "junk");
        outbase(base, sizeof base);
        EXPECT_STREQ(base, "");
    }
    Named n("exactly.drw");
    outbase(base, sizeof base);
    EXPECT_STREQ(base, "exactly");
}

TEST(Outname, DefaultExtensionIsAddedUnlessGivenInAnyCase)
{
    struct Case {
        const char *path, *ext, *whole;
    } cases[] = {
        {"town", ".frn", "town.frn"},     {"town.frn", ".frn", "town.frn"},
        {"TOWN.FRN", ".frn", "TOWN.FRN"}, {"town.Frn", ".frn", "town.Frn"},
        {"town.png", ".frn", "town.png.frn"}, {"old.frn/town", ".frn", "old.frn/town.frn"},
        {"a.drw", ".drw", "a.drw"},       {"", ".fsl", ".fsl"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(withext(c.path, c.ext), c.whole) << c.path;
        EXPECT_EQ(hasext(c.path, c.ext), std::string(c.path) == c.whole) << c.path;
    }
}

TEST(Outname, WholeNameIsMadeOrRefusedWithAMessage)
{
    char out[12] = "junk";
    EXPECT_EQ(outfull(out, sizeof out, "night", ".fsl"), 1);
    EXPECT_STREQ(out, "night.fsl");
    EXPECT_EQ(outfull(out, sizeof out, "LOUDNESS.FSL", ".fsl"), 0);   // 12 characters: no room
    EXPECT_STREQ(out, "night.fsl");                                   // left as it was
    EXPECT_EQ(outfull(out, sizeof out, "loudnes.FSL", ".fsl"), 1);
    EXPECT_STREQ(out, "loudnes.FSL");
}

TEST(Outname, ScriptNameIsTakenWholeOrRefused)
{
    char base[8] = "";
    outsetarg("short");
    EXPECT_EQ(outscriptbase(base, sizeof base), 1);
    EXPECT_STREQ(base, "short");
    EXPECT_NE(scriptarg, nullptr);

    outsetarg("muchtoolong");
    EXPECT_EQ(outscriptbase(base, sizeof base), 0);
    EXPECT_STREQ(base, "short");       // the buffer is left as it was
    EXPECT_EQ(scriptarg, nullptr);     // and the script's name is used up
}

TEST(Outname, AskTakesTheScriptNameOverTheDrawingName)
{
    Named n("town.drw");
    char base[80] = "";
    outsetarg("night");
    EXPECT_EQ(outask(base, sizeof base, "Name:"), 1);
    EXPECT_STREQ(base, "night");
    outsetarg(nullptr);
}

TEST(Outname, ExtensionIsTheLastPartsOwnInLowerCase)
{
    struct Case {
        const char *path, *ext;
    } cases[] = {
        {"town.PNG", ".png"}, {"a/b.tar.Gz", ".gz"}, {"old.maps/town", ""},
        {"plain", ""},        {"trail.", "."},       {"", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(lowerext(c.path), c.ext) << c.path;
}
