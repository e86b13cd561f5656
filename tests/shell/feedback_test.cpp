// feedback_test.cpp -- what the running program tells the user on the prompt line and in the
// status field: every file written named, the render file's Esc explained, a stale notice gone
// with the next command; the plan view's names kept through the redraw after a picture.
#include <gtest/gtest.h>
#include <string>
#include "shellrun.h"
#include "testkit.h"
#include "drivers/console.h"
#include "drivers/display.h"
#include "drivers/fb.h"

static const std::string TOWN = std::string(FACET_SOURCE_DIR) + "/samples/town";

// Lit pixels of text cells col0..col1-1 of one row, as a string of 0 and 1 (8 x 16 cells).
static std::string cellmask(const Shot &s, int row, int col0, int col1)
{
    std::string m;
    for (int y = row * 16; y < row * 16 + 16; y++)
        for (int x = col0 * 8; x < col1 * 8; x++) {
            const uint8_t *p = &s.rgb[(std::size_t(y) * s.w + x) * 3];
            m += (p[0] | p[1] | p[2]) ? '1' : '0';
        }
    return m;
}

// The same cells as they look with only text written at col on a cleared row.
static std::string textmask(int row, int col0, int col1, int col, const std::string &text)
{
    EXPECT_EQ(facet::drvstart_headless(1024, 768), 1);
    facet::disptext(0, (int16_t)row, 0, 128, "");
    facet::disptext((int16_t)col, (int16_t)row, 0, 0, text.c_str());
    std::string m;
    for (int y = row * 16; y < row * 16 + 16; y++)
        for (int x = col0 * 8; x < col1 * 8; x++)
            m += facet::fbget(x, y) > 0 ? '1' : '0';
    facet::drvstop();
    return m;
}

// The prompt line (bottom row, left of the drawing name) shows exactly text.
static void promptshows(const Shot &s, const std::string &text, const char *when)
{
    ASSERT_EQ(s.w, 1024) << when;
    EXPECT_EQ(cellmask(s, 47, 0, 110), textmask(47, 0, 110, 0, text)) << when << ": " << text;
}

TEST(Feedback, FilesWrittenAreNamedAndTheNextCommandClearsTheNotice)
{
    std::string dir = testkit::testdir() + "/";
    const std::string menu = "click 140 8\nwait 100\n";
    const std::string record = menu + "click 180 184\nwait 100\n", hard = menu + "click 160 168\nwait 100\n";
    const std::string input =
        "key F5\ntext dusk\nkey Enter\nwait 100\n"
        "key F7\nwait 200\nscreen " + dir + "plan1.png\n"
        "key F3\nwait 300\nkey Enter\nwait 200\nscreen " + dir + "plan2.png\n" +
        record + "key F3\nwait 200\ntext rec\nkey Enter\nwait 300\nkey Enter\nwait 200\n"
        "screen " + dir + "rec.png\n"
        "key F3\nwait 200\nkey Esc\nwait 300\nkey Enter\nwait 200\nscreen " + dir + "esc.png\n" +
        menu + "click 150 216\nwait 200\ntext sl\nkey Enter\nwait 300\nscreen " + dir + "slide.png\n" +
        menu + "click 150 232\nwait 200\ntext dx\nkey Enter\nwait 300\nscreen " + dir + "dxb.png\n" +
        record + hard + "key F3\nwait 200\ntext hc\nkey Enter\nwait 1000\nscreen " + dir + "hard.png\n"
        "key F7\nwait 200\nscreen " + dir + "next.png\n";
    ProgRun r = runfacet(dir, TOWN + ".drw", input);
    EXPECT_EQ(r.code, 0) << r.err;

    // The plan view's names are part of the drawing window and come back with it.
    Shot p1 = loadshot(dir + "plan1.png"), p2 = loadshot(dir + "plan2.png");
    EXPECT_GT(litcount(p1, 0, 16, 1024, 752), 0);
    EXPECT_TRUE(samerows(p1, p2, 16, 752)) << "the plan view changed through the redraw";

    struct Said {
        const char *screen;
        std::string text;
    };
    const Said said[] = {
        {"rec.png", "Render file written to rec.frn"},
        {"esc.png", "No render file: the picture is drawn without being recorded."},
        {"slide.png", "Slide file written to sl.fsl"},
        {"dxb.png", "DXB file written to dx.dxb"},
        {"hard.png", "Picture written to hc.png"},
        {"next.png", ""},
    };
    for (const Said &s : said)
        promptshows(loadshot(dir + s.screen), s.text, s.screen);

    // The status field names the shot and where the pictures go, just left of the clock.
    const std::string rec = "DUSK > screen + render file", files = "DUSK > image files";
    EXPECT_EQ(cellmask(loadshot(dir + "rec.png"), 0, 80, 115),
              textmask(0, 80, 115, 115 - int(rec.size()), rec));
    EXPECT_EQ(cellmask(loadshot(dir + "hard.png"), 0, 80, 115),
              textmask(0, 80, 115, 115 - int(files.size()), files));
}
