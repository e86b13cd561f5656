// outputs_test.cpp -- slide files, DXB files and the plan view of a small scene, made by the
// real wire-frame pass on the headless screen, read back with the readers of vecread.h.
#include <gtest/gtest.h>
#include <fstream>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "drivers/console.h"
#include "drivers/fb.h"
#include "drivers/present.h"
#include "geometry/trans3d.h"
#include "outputs/makedxb.h"
#include "outputs/mslide.h"
#include "outputs/planview.h"
#include "outputs/slideread.h"
#include "outputs/picture.h"
#include "pipeline/project.h"
#include "platform/platio.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "services/drawdb.h"
#include "scene/drwload.h"
#include "pipeline/scenefile.h"
#include "drivers/display.h"
#include "services/drawing.h"
#include "shell/globals.h"
#include "testkit.h"
#include "vecread.h"

using namespace facet;

namespace {

const char *scene_text =
    "# a slab with two walls, a pyramid, three lights\n"
    "face 1  0 0 0  4 0 0  4 4 0  0 4 0\n"
    "face 3  0 0 0  4 0 0  4 0 3  0 0 3\n"
    "face 5  4 0 0  4 4 0  4 4 3  4 0 3\n"
    "face 2  6 6 0  8 6 0  7 8 2\n"
    "face 2  8 6 0  8 8 0  7 8 2\n"
    "camera CAM1 target 3 3 1 eye -8 -14 9\n"
    "light SUN distant from 12 -4 20 to 3 3 0 intensity 1\n"
    "light LAMP point at -2 9 5 intensity 0.8\n"
    "light DARK point at 9 1 6 intensity 0\n"
    "shot VIEW1 CAM1 SUN LAMP DARK\n";

struct Line { int x1, y1, x2, y2, colour; };
std::vector<Line> drawn;

void capture(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    drawn.push_back({x1, y1, x2, y2, curwin->wcolour});
}

class Outputs : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        dir = testkit::testdir("outputs");
        std::snprintf(pagepath, sizeof pagepath, "%s/facet.pag", dir.c_str());
        std::snprintf(scenepath, sizeof scenepath, "%s/facet.scn", dir.c_str());
        batch = 1;   // messages to the standard error stream, no waiting
        ASSERT_TRUE(drvstart_headless(0, 0));
        dbinit();
        drawn.clear();
    }
    void TearDown() override
    {
        scriptarg = nullptr;
        setpurge();
        drvstop();
        batch = 0;
    }
    void load(const char *text, const char *shot)
    {
        Scene s;
        std::string err;
        ASSERT_TRUE(drwparse(text, "test.drw", "", s, err)) << err;
        ASSERT_TRUE(scenewrite(scenepath, s, err)) << err;
        if (shot) {
            scriptarg = shot;
            ASSERT_TRUE(setshot());
            scriptarg = nullptr;
        }
    }
    // The lines the plain wire frame draws, in screen pixels.
    void wireframe()
    {
        drawn.clear();
        vecstate.vecmode = 2;
        vecstate.vecsink = capture;
        project(mode_wire);
        vecstate.vecmode = 0;
        vecstate.vecsink = nullptr;
    }
    std::string out(const char *name) { return dir + "/" + name; }
    // The slide of the test scene's shot in the temporary folder; its base name.
    std::string sampleslide(const char *name)
    {
        load(scene_text, "VIEW1");
        std::string base = out(name);
        scriptarg = base.c_str();
        mslide();
        scriptarg = nullptr;
        return base;
    }
    bool exists(const std::string &p) { return access(p.c_str(), F_OK) == 0; }
};

int changes(const std::vector<Line> &v)
{
    int n = 0, last = -1;
    for (const Line &l : v) {
        if (l.colour != last) n++;
        last = l.colour;
    }
    return n;
}

TEST_F(Outputs, SlideHoldsTheWireFrameInWindowPixels)
{
    load(scene_text, "VIEW1");
    wireframe();
    ASSERT_GE(drawn.size(), 16u);
    std::string base = out("town");
    scriptarg = base.c_str();
    mslide();
    vecread::Slide s = vecread::readslide(testkit::readbytes(base + ".fsl"));
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.id, std::string(slideid, 17));
    EXPECT_EQ(s.maxx, curwin->wright - curwin->wleft);
    EXPECT_EQ(s.maxy, curwin->wbottom - curwin->wtop);
    EXPECT_EQ(s.aspect, (int32_t)(curwin->viewaspect * slideaspscale));
    EXPECT_EQ(s.two, 2);
    ASSERT_EQ(s.lines.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); i++) {
        const Line &d = drawn[i];
        const auto &l = s.lines[i];
        int X1 = d.x1 - curwin->wleft, Y1 = curwin->wbottom - d.y1;
        int X2 = d.x2 - curwin->wleft, Y2 = curwin->wbottom - d.y2;
        bool same = (l.x1 == X1 && l.y1 == Y1 && l.x2 == X2 && l.y2 == Y2) ||
                    (l.x1 == X2 && l.y1 == Y2 && l.x2 == X1 && l.y2 == Y1);
        EXPECT_TRUE(same) << "line " << i;
        EXPECT_EQ(l.colour, d.colour & 0xFF);
    }
    // Colour records only where the colour changes. The pass draws a face's edges head to
    // tail, so they never end where the one before began: no continuations, and the short
    // edges of a face are offset vectors.
    EXPECT_EQ((int)std::count(s.kinds.begin(), s.kinds.end(), 'c'), changes(drawn));
    EXPECT_GE(std::count(s.kinds.begin(), s.kinds.end(), 'o'), 1);
}

// The colours on the screen, apart from black.
static std::set<int> screencolours()
{
    std::set<int> c;
    for (int y = 0; y < screen->ydots; y++)
        for (int x = 0; x < screen->xdots; x++)
            if (int v = fbget(x, y); v > 0) c.insert(v);
    return c;
}

// The slide being written and the slide shown again draw in the wire frame's pens, also for
// colour numbers past the eight screen colours.
TEST_F(Outputs, SlideLinesOnTheScreenTakeTheWireFramesPens)
{
    load("face 83  0 0 0  4 0 0  4 4 0  0 4 0\n"
         "face 200  0 0 0  4 0 0  4 0 3  0 0 3\n"
         "face 2  6 6 0  8 6 0  7 8 2\n"
         "camera CAM1 target 3 3 1 eye -8 -14 9\n"
         "shot VIEW1 CAM1\n", "VIEW1");
    dispclear();
    project(mode_wire);
    std::set<int> wire = screencolours();
    ASSERT_GE(wire.size(), 2u);
    for (int c : wire) EXPECT_LE(c, 7);
    dispclear();
    std::string base = out("pens");
    scriptarg = base.c_str();
    ASSERT_TRUE(mslide());
    scriptarg = nullptr;
    EXPECT_EQ(screencolours(), wire);
    SlideData d;
    std::string why;
    ASSERT_TRUE(slideload((base + ".fsl").c_str(), d, why)) << why;
    slidedraw(d);
    EXPECT_EQ(screencolours(), wire);
}

TEST_F(Outputs, DxbHoldsTheWireFrameInTheUnitSquare)
{
    load(scene_text, "VIEW1");
    wireframe();
    std::string base = out("town");
    scriptarg = base.c_str();
    makedxb();
    vecread::Dxb d = vecread::readdxb(testkit::readbytes(base + ".dxb"), dxbkcolour, dxbkline, dxbkcont);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.id, std::string(dxbid, 19));
    ASSERT_EQ(d.lines.size(), drawn.size());
    // Lines in the unit square, touching 0 on both axes.
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    double plo[2] = {1e9, 1e9}, phi[2] = {-1e9, -1e9};
    for (size_t i = 0; i < drawn.size(); i++) {
        const auto &l = d.lines[i];
        lo[0] = std::min({lo[0], l.x1, l.x2});
        lo[1] = std::min({lo[1], l.y1, l.y2});
        hi[0] = std::max({hi[0], l.x1, l.x2});
        hi[1] = std::max({hi[1], l.y1, l.y2});
        plo[0] = std::min({plo[0], (double)drawn[i].x1, (double)drawn[i].x2});
        phi[0] = std::max({phi[0], (double)drawn[i].x1, (double)drawn[i].x2});
        plo[1] = std::min({plo[1], (double)drawn[i].y1, (double)drawn[i].y2});
        phi[1] = std::max({phi[1], (double)drawn[i].y1, (double)drawn[i].y2});
    }
    EXPECT_NEAR(lo[0], 0, 1e-6);
    EXPECT_NEAR(lo[1], 0, 1e-6);
    EXPECT_LE(std::max(hi[0], hi[1]), 1 + 1e-6);
    // The same lines as on the screen: one scale a axis maps them onto the window pixels
    // (screen y grows downward).
    double sx = (phi[0] - plo[0]) / (hi[0] - lo[0]), sy = (phi[1] - plo[1]) / (hi[1] - lo[1]);
    EXPECT_NEAR(sx, sy, 0.02 * sx);
    for (size_t i = 0; i < drawn.size(); i++) {
        const auto &l = d.lines[i];
        EXPECT_NEAR(plo[0] + l.x1 * sx, drawn[i].x1, 1.5) << i;
        EXPECT_NEAR(phi[1] - l.y1 * sy, drawn[i].y1, 1.5) << i;
        EXPECT_NEAR(plo[0] + l.x2 * sx, drawn[i].x2, 1.5) << i;
        EXPECT_NEAR(phi[1] - l.y2 * sy, drawn[i].y2, 1.5) << i;
        EXPECT_EQ(l.colour, drawn[i].colour);
    }
    EXPECT_EQ((int)std::count(d.kinds.begin(), d.kinds.end(), 'c'), changes(drawn));
    // Five faces: one line record each at most, the other edges continue.
    EXPECT_LE(std::count(d.kinds.begin(), d.kinds.end(), 'l'), 5);
}

TEST_F(Outputs, EmptyPictureGivesHeaderAndEndOnly)
{
    load("camera C target 0 0 0 eye 0 -10 0\nshot S C\n", "S");
    std::string base = out("empty");
    scriptarg = base.c_str();
    mslide();
    scriptarg = base.c_str();
    makedxb();
    EXPECT_EQ(testkit::readbytes(base + ".fsl").size(), 33u);
    EXPECT_EQ(testkit::readbytes(base + ".dxb").size(), 23u);
    EXPECT_TRUE(vecread::readslide(testkit::readbytes(base + ".fsl")).ok);
}

TEST_F(Outputs, FullDiskLeavesNoFile)
{
    load(scene_text, "VIEW1");
    for (int n : {1, 2, 5}) {
        std::string base = out("full");
        platfailafter(n);
        scriptarg = base.c_str();
        mslide();
        platfailafter(n);
        scriptarg = base.c_str();
        makedxb();
        platfailafter(0);
        EXPECT_FALSE(exists(base + ".fsl")) << n;
        EXPECT_FALSE(exists(base + ".dxb")) << n;
    }
}

TEST_F(Outputs, AFailedWriteKeepsTheOlderFileAndSaysWhich)
{
    load(scene_text, "VIEW1");
    std::string base = out("old");
    struct { const char *ext, *kind; int16_t (*make)(); } files[] = {
        {".fsl", "slide", mslide}, {".dxb", "DXB", makedxb}};
    for (const auto &f : files) {
        for (int n : {1, 2, 5}) {
            std::ofstream(base + f.ext) << "older";
            platfailafter(n);
            scriptarg = base.c_str();
            testing::internal::CaptureStderr();
            f.make();
            std::string err = testing::internal::GetCapturedStderr();
            platfailafter(0);
            diskerr = 0;
            std::ifstream in(base + f.ext);
            std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(kept, "older") << f.kind << " " << n;
            EXPECT_NE(err.find(std::string("The ") + f.kind + " file " + base + f.ext +
                               " was not written: No space left on device. The older file of that name is kept."),
                      std::string::npos) << err;
        }
    }
}

TEST_F(Outputs, CannotCreateIsReported)
{
    load(scene_text, "VIEW1");
    std::string base = out("no/such/dir/x");
    scriptarg = base.c_str();
    mslide();
    scriptarg = base.c_str();
    makedxb();
    EXPECT_FALSE(exists(base + ".fsl"));
}

TEST_F(Outputs, PlanViewRestoresTheCamera)
{
    load(scene_text, "VIEW1");
    ViewParameters before = current_view;
    planview();
    EXPECT_EQ(std::memcmp(&before, &current_view, sizeof before), 0);
    if (const char *look = std::getenv("FACET_LOOK")) pressave((std::string(look) + "/plan.png").c_str());
}

TEST_F(Outputs, PlanViewIgnoresTheCamerasSideClipping)
{
    // The view from above clips nothing at its sides, whatever the camera clips: the same
    // lines with the camera's side planes on as with them off.
    load(scene_text, "VIEW1");
    ViewParameters &v = current_view;
    v.window_left = v.window_bottom = -0.01;   // a window that would clip nearly everything
    v.window_right = v.window_top = 0.01;
    auto plan = [this] {
        drawn.clear();
        vecstate.vecmode = 2;
        vecstate.vecsink = capture;
        planview();
        vecstate.vecmode = 0;
        vecstate.vecsink = nullptr;
        return drawn;
    };
    std::vector<Line> open = plan();
    ASSERT_FALSE(open.empty());
    v.clip_left_on = v.clip_right_on = v.clip_bottom_on = v.clip_top_on = 1;
    ViewParameters before = current_view;
    std::vector<Line> clipped = plan();
    ASSERT_EQ(clipped.size(), open.size());
    for (size_t i = 0; i < open.size(); i++)
        EXPECT_EQ(std::memcmp(&open[i], &clipped[i], sizeof open[i]), 0) << i;
    EXPECT_EQ(std::memcmp(&before, &current_view, sizeof before), 0);
}

TEST(PlanLabel, PlacedAboveAndClampedToTheScreen)
{
    struct { int col, row, len, ecol, erow; } cases[] = {
        {60, 20, 6, 57, 19},     // centred on the line above
        {60, 1, 4, 58, 1},       // near the top: row 1
        {60, 0, 4, 58, 1},
        {60, 47, 4, 58, 46},     // near the bottom: rows - 2
        {2, 20, 8, 0, 19},       // near the left edge
        {126, 20, 8, 120, 19},   // near the right edge: ends at the last column
        {127, 20, 1, 127, 19},
    };
    for (auto c : cases) {
        int16_t col, row;
        planlabel((int16_t)c.col, (int16_t)c.row, (int16_t)c.len, 128, 48, &col, &row);
        EXPECT_EQ(col, c.ecol) << c.col << "," << c.row;
        EXPECT_EQ(row, c.erow) << c.col << "," << c.row;
    }
}

}

// Looking at a slide: FACET_SLIDE=file.fsl FACET_LOOK=dir test_outputs --gtest_filter=SlideView.*
// draws the slide's lines (read with the test reader) on a cleared headless screen and saves
// dir/slide.png. Without FACET_SLIDE it shows the slide of the test scene.
// The viewer reads back what the writer wrote (checked against the table reader) and draws
// every line: each line's middle lands on a lit pixel of the fitted picture.
TEST_F(Outputs, SlideViewerDrawsEveryLineOfTheSlide)
{
    std::string base = sampleslide("view");
    const std::string path = base + ".fsl";
    vecread::Slide ref = vecread::readslide(testkit::readbytes(path));
    ASSERT_TRUE(ref.ok);
    SlideData s;
    std::string why;
    ASSERT_TRUE(slideload(path.c_str(), s, why)) << why;
    EXPECT_EQ(s.xmax, ref.maxx);
    EXPECT_EQ(s.ymax, ref.maxy);
    ASSERT_EQ(s.vecs.size(), ref.lines.size());
    for (size_t i = 0; i < s.vecs.size(); i++) {
        EXPECT_EQ(s.vecs[i].x1, ref.lines[i].x1) << i;
        EXPECT_EQ(s.vecs[i].y2, ref.lines[i].y2) << i;
    }
    slidedraw(s);
    const int W = screen->xdots - 1, H = screen->ydots - 1;
    double k = std::min(double(W) / s.xmax, double(H) / s.ymax);
    for (const SlideVec &v : s.vecs) {
        int mx = (int)std::lround((v.x1 + v.x2) * k / 2), my = H - (int)std::lround((v.y1 + v.y2) * k / 2);
        int lit = 0;
        for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) lit |= fbget(mx + dx, my + dy) > 0;
        EXPECT_TRUE(lit) << v.x1 << "," << v.y1 << " " << v.x2 << "," << v.y2;
    }
    if (const char *look = std::getenv("FACET_LOOK")) {
        EXPECT_TRUE(pressave((std::string(look) + "/slide.png").c_str()));
    }
}

// Broken slides: a clear reason, and the lines read before the damage kept.
TEST_F(Outputs, SlideViewerRefusesBrokenSlides)
{
    std::string base = sampleslide("cut");
    std::vector<uint8_t> whole = testkit::readbytes(base + ".fsl");
    ASSERT_GT(whole.size(), 40u);
    SlideData s;
    std::string why;
    struct Case { size_t keep; bool some; };
    for (Case c : {Case{0, false}, Case{20, false}, Case{31, false}, Case{whole.size() - 2, true},
                   Case{whole.size() - 1, true}}) {
        std::vector<uint8_t> b(whole.begin(), whole.begin() + (long)c.keep);
        why.clear();
        EXPECT_FALSE(slidedecode(b, s, why)) << c.keep;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(!s.vecs.empty(), c.some) << c.keep;
    }
    std::vector<uint8_t> bad = whole;
    bad[0] ^= 0x20;
    EXPECT_FALSE(slidedecode(bad, s, why));
    EXPECT_EQ(why, "not a slide file");
    std::vector<uint8_t> extra = whole;
    extra.push_back(0);
    EXPECT_FALSE(slidedecode(extra, s, why));
    EXPECT_FALSE(slideload(out("none.fsl").c_str(), s, why));
}

// The tool a person uses: a slide in, a PNG of the slide's size out.
TEST_F(Outputs, SlideviewToolWritesAPicture)
{
    std::string base = sampleslide("tool");
    std::string bin = FACET_BIN;
    bin = bin.substr(0, bin.rfind('/') + 1) + "slideview";
    std::string cmd = bin + " " + base + ".fsl " + base + ".png >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::vector<uint8_t> png = testkit::readbytes(base + ".png");
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    cmd = bin + " " + base + ".png " + out("x.png") + " >/dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(exists(out("x.png")));
}
