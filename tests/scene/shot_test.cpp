// shot_test.cpp -- the shot command: shots by script argument and by the form's answers,
// the pick list's scrolling and picking, and refused work files that keep the old state.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "geometry/trans3d.h"
#include "pipeline/shading.h"
#include "testkit.h"
#include "scene/shot.h"
#include "scene/shot_int.h"
#include "ui/outname.h"
#include "drivers/console.h"
#include "drivers/present.h"
#include "scene/drwload.h"
#include "ui/forms.h"
#include "pipeline/scenefile.h"
#include "shell/globals.h"

using namespace facet;

namespace {

ViewRecord view(const char *name, double ex)
{
    ViewRecord v{};
    std::snprintf(v.name, sizeof v.name, "%s", name);
    v.camera[0] = ex;
    v.camera[1] = -30;
    v.camera[2] = 10;
    return v;
}

LightRecord light(const char *name)
{
    LightRecord l{};
    std::snprintf(l.name, sizeof l.name, "%s", name);
    std::snprintf(l.kind, sizeof l.kind, "POINT");
    l.position[2] = 20;
    l.intensity = 1;
    return l;
}

SceneShot shotof(const char *name, int16_t view, std::vector<int16_t> lights)
{
    SceneShot s{};
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.view = view;
    s.lights = std::move(lights);
    return s;
}

Scene sample()
{
    Scene s;
    s.views = {view("EAST", 40), view("WEST", -40)};
    s.lights = {light("SUN"), light("LAMP")};
    s.shots = {shotof("NIGHT", 1, {1}), shotof("DAY", 0, {0, 1})};
    const float tri[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    sceneaddface(s, 3, tri, 3);
    return s;
}

// Each test gets its own work file, message log and a clean scene state.
class Shot : public ::testing::Test {
protected:
    std::string dir, log;
    void SetUp() override
    {
        dir = testkit::testdir("shot");
        log = dir + "/log.txt";
        setenv("FACET_LOG", log.c_str(), 1);
        std::snprintf(scenepath, sizeof scenepath, "%s/facet.scn", dir.c_str());
        setpurge();
        outsetarg(nullptr);
    }
    void TearDown() override
    {
        setpurge();
        shot::filepurge();
        outsetarg(nullptr);
        unsetenv("FACET_LOG");
    }
    void write(const Scene &s)
    {
        std::string err;
        ASSERT_EQ(scenewrite(scenepath, s, err), 1) << err;
    }
    int16_t take(const char *name)
    {
        outsetarg(name);
        int16_t r = setshot();
        outsetarg(nullptr);
        return r;
    }
    std::string said() { return testkit::readfile(log); }
    // Runs the shot form in its line-by-line mode with `answer` as the typed name.
    int16_t answer(const char *line)
    {
        std::string in = dir + "/answer.txt";
        testkit::writefile(in, line);
        EXPECT_NE(std::freopen(in.c_str(), "r", stdin), nullptr);
        return setshot();
    }
};

// The view state a refused command must leave alone.
struct Snapshot {
    ViewRecord *views;
    LightRecord *lights;
    ShotRecord *shot;
    unsigned char view[sizeof(ViewParameters)];
};

Snapshot snap()
{
    Snapshot s{view_table, light_table, curshot, {}};
    std::memcpy(s.view, &current_view, sizeof current_view);
    return s;
}

void samestate(const Snapshot &s)
{
    EXPECT_EQ(view_table, s.views);
    EXPECT_EQ(light_table, s.lights);
    EXPECT_EQ(curshot, s.shot);
    EXPECT_EQ(std::memcmp(s.view, &current_view, sizeof current_view), 0);
}

}  // namespace

TEST_F(Shot, LowerCaseNameTakesTheShotAndItsCamera)
{
    write(sample());
    ASSERT_EQ(take("night"), 1);
    ASSERT_NE(curshot, nullptr);
    EXPECT_STREQ(curshot->name, "NIGHT");
    EXPECT_EQ(curshot->view, 1);
    ASSERT_EQ(curshot->nlights, 1);
    EXPECT_EQ(curshot->light[0], 1);
    EXPECT_EQ(viewcount, 2);
    EXPECT_EQ(lightcount, 2);
    EXPECT_STREQ(light_table[1].name, "LAMP");
    EXPECT_EQ(current_view.camera[0], -40);
    EXPECT_EQ(current_view.perspective, 1);
    EXPECT_EQ(current_view.clip_left_on + current_view.clip_right_on + current_view.clip_top_on +
              current_view.clip_bottom_on + current_view.clip_front_on + current_view.auto_front, 6);
    EXPECT_EQ(current_view.clip_back_on, 0);
    EXPECT_EQ(shotstate().shotnum, 0);   // the list lives only during the command
}

TEST_F(Shot, EmptyNameTakesTheDefaultView)
{
    write(sample());
    ASSERT_EQ(take("day"), 1);
    ASSERT_EQ(take(""), 1);
    EXPECT_EQ(curshot, nullptr);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(current_view.target[i], shotstate().deftarget[i]);
        EXPECT_EQ(current_view.camera[i], shotstate().defcamera[i]);
    }
    const ViewParameters &v = current_view;
    EXPECT_EQ(v.perspective | v.clip_left_on | v.clip_right_on | v.clip_top_on | v.clip_bottom_on |
              v.clip_front_on | v.clip_back_on | v.auto_front, 0);
    EXPECT_NE(view_table, nullptr);   // the tables are fresh copies all the same
}

TEST_F(Shot, UnknownNameSaysSoAndKeepsTheState)
{
    write(sample());
    ASSERT_EQ(take("day"), 1);
    Snapshot before = snap();
    EXPECT_EQ(take("dusk"), 0);
    samestate(before);
    EXPECT_NE(said().find("DUSK"), std::string::npos) << said();
    // A name stored in lower case is never found: queries are upper-cased.
    Scene s = sample();
    s.shots.push_back(shotof("lower", 0, {}));
    write(s);
    EXPECT_EQ(take("lower"), 0);
    samestate(before);
}

TEST_F(Shot, LongArgumentIsCutTo19Characters)
{
    write(sample());
    EXPECT_EQ(take("abcdefghijklmnopqrstuvwxyz"), 0);
    std::string m = said();
    EXPECT_NE(m.find("ABCDEFGHIJKLMNOPQRS "), std::string::npos) << m;
    EXPECT_EQ(m.find("ABCDEFGHIJKLMNOPQRST"), std::string::npos) << m;
}

TEST_F(Shot, RefusedWorkFilesKeepThePreviousShot)
{
    write(sample());
    ASSERT_EQ(take("night"), 1);
    Snapshot before = snap();
    std::vector<uint8_t> good = testkit::readbytes(scenepath);

    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *says;
    };
    std::vector<Case> cases;
    auto patched = [&](size_t at, int16_t v) {
        std::vector<uint8_t> b = good;
        b[at] = (uint8_t)v;
        b[at + 1] = (uint8_t)(v >> 8);
        return b;
    };
    size_t shots = 42 + 2 * 78 + 2 * 74;   // first shot entry: NIGHT, view 1, one light
    cases.push_back({"no shots", patched(36, 0), "no shots"});
    cases.push_back({"view out of range", patched(shots + 2 + 9, 2), "does not hold"});
    cases.push_back({"light out of range", patched(shots + 2 + 13, 5), "does not hold"});
    cases.push_back({"negative view", patched(shots + 2 + 9, -1), "does not hold"});
    cases.push_back({"short entry", patched(shots, 4), "damaged"});
    cases.push_back({"ends in the views", std::vector<uint8_t>(good.begin(), good.begin() + 100), "ends too early"});
    cases.push_back({"ends in a shot", std::vector<uint8_t>(good.begin(), good.begin() + shots + 8), "ends too early"});
    cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 20), "not a scene"});
    std::vector<uint8_t> sig = good;
    sig[0] ^= 0x20;
    cases.push_back({"wrong signature", sig, "not a scene"});
    for (const Case &c : cases) {
        std::FILE *fp = std::fopen(scenepath, "wb");
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), fp);
        std::fclose(fp);
        std::remove(log.c_str());
        EXPECT_EQ(take("night"), 0) << c.what;
        samestate(before);
        EXPECT_NE(said().find(c.says), std::string::npos) << c.what << ": " << said();
    }
    std::remove(scenepath);
    EXPECT_EQ(take("night"), 0);
    samestate(before);
    EXPECT_NE(said().find("Cannot open"), std::string::npos);
}

// Tables as large as the file allows are read, and the last camera and light are used.
TEST_F(Shot, LargestTablesTheFileHoldsAreRead)
{
    Scene s = sample();
    s.views.assign(kMaxViews, view("FAR", 10));
    s.views.back() = view("LAST", 77);
    s.lights.assign(kMaxLights, light("BULB"));
    s.lights.back().intensity = 0.25;
    s.shots = {shotof("ALL", int16_t(kMaxViews - 1), {0, int16_t(kMaxLights - 1)})};
    write(s);
    ASSERT_EQ(take("all"), 1) << said();
    EXPECT_EQ(viewcount, kMaxViews);
    EXPECT_EQ(lightcount, kMaxLights);
    EXPECT_EQ(light_table[kMaxLights - 1].intensity, 0.25);
    EXPECT_EQ(current_view.camera[0], 77);
}

// A shot naming a camera or light the tables lack is refused by its name; the others are taken.
TEST_F(Shot, OneBadShotLeavesTheOthersUsable)
{
    struct Case {
        const char *what;
        SceneShot bad;
    } cases[] = {
        {"camera past the table", shotof("BROKEN", 2, {0})},
        {"negative camera", shotof("BROKEN", -1, {})},
        {"light past the table", shotof("BROKEN", 0, {0, 2})},
    };
    for (const Case &c : cases) {
        Scene s = sample();
        s.shots.push_back(c.bad);
        write(s);
        std::remove(log.c_str());
        ASSERT_EQ(take("day"), 1) << c.what << ": " << said();
        Snapshot before = snap();
        EXPECT_EQ(take("broken"), 0) << c.what;
        samestate(before);
        EXPECT_NE(said().find("BROKEN"), std::string::npos) << c.what << ": " << said();
        EXPECT_EQ(take("night"), 1) << c.what;
        EXPECT_EQ(curshot->view, 1) << c.what;
    }
}

TEST_F(Shot, NoLightsLeavesTheLightTableEmpty)
{
    Scene s = sample();
    s.lights.clear();
    s.shots = {shotof("DARK", 0, {})};
    write(s);
    ASSERT_EQ(take("dark"), 1);
    EXPECT_EQ(light_table, nullptr);
    EXPECT_EQ(lightcount, 0);
    EXPECT_EQ(curshot->nlights, 0);
}

TEST_F(Shot, SameNamesFindTheOneSortedFirst)
{
    Scene s = sample();
    s.shots = {shotof("B", 0, {}), shotof("A", 1, {}), shotof("A", 0, {0})};
    write(s);
    ASSERT_EQ(take("a"), 1);
    EXPECT_EQ(curshot->view, 1);
    EXPECT_EQ(curshot->nlights, 0);
}

TEST_F(Shot, FormAnswersAndThePreselectedShot)
{
    write(sample());
    ASSERT_EQ(answer("day\n"), 1);
    EXPECT_STREQ(curshot->name, "DAY");
    ASSERT_EQ(answer("\n"), 1);   // an empty answer keeps the preselected shot
    EXPECT_STREQ(curshot->name, "DAY");
    Snapshot before = snap();
    EXPECT_EQ(answer(""), 0);     // no answer at all: cancelled
    samestate(before);
    // A fresh file without the shot: the field starts empty, so the default view is taken.
    Scene s = sample();
    s.shots = {shotof("OTHER", 0, {})};
    write(s);
    ASSERT_EQ(answer("\n"), 1);
    EXPECT_EQ(curshot, nullptr);
    EXPECT_EQ(current_view.perspective, 0);
}

TEST_F(Shot, PickListSortsScrollsAndPicks)
{
    Scene s = sample();
    const char *names[] = {"H", "C", "G", "A", "F", "B", "E", "D"};
    s.shots.clear();
    for (const char *n : names) s.shots.push_back(shotof(n, 0, {}));
    write(s);
    ASSERT_EQ(setload(), 1);
    ASSERT_EQ(shotstate().shotnum, 8);
    std::string order;
    for (Queue *q = shotstate().shotq.next; q != &shotstate().shotq; q = q->next)
        order += reinterpret_cast<ShotRecord *>(q + 1)->name;
    EXPECT_EQ(order, "ABCDEFGH");

    auto top = [] { return std::string(reinterpret_cast<ShotRecord *>(shotstate().shottop + 1)->name); };
    auto scroll = [](int16_t code) {
        FormState st{nullptr, nullptr, code};
        EXPECT_EQ(shot::scrollpick(&st), 1);
    };
    struct Step {
        int16_t code;
        const char *top;
    } steps[] = {
        {1, "A"},  // a line up from the first: nothing
        {3, "A"},  // a page up from the first: nothing
        {2, "B"}, {4, "G"}, {4, "G"},   // page down: only when five more follow
        {2, "H"}, {2, "H"},             // a line down stops at the last
        {3, "C"}, {3, "A"},             // page up stops at the first
        {9, "A"},                       // an unknown code leaves it
    };
    for (const Step &st : steps) {
        scroll(st.code);
        EXPECT_EQ(top(), st.top) << "code " << st.code;
    }
    scroll(4);
    ASSERT_EQ(top(), "F");
    shotstate().pickedshot = nullptr;
    FormState pick{nullptr, nullptr, 3};
    EXPECT_EQ(shot::filepick(&pick), 1);
    ASSERT_NE(shotstate().pickedshot, nullptr);
    EXPECT_STREQ(shotstate().pickedshot->name, "H");
    EXPECT_STREQ(shotstate().shotname, "H");
    pick.code = 4;   // below the end of the list: nothing changes
    EXPECT_EQ(shot::filepick(&pick), 1);
    EXPECT_STREQ(shotstate().pickedshot->name, "H");
    shot::filepurge();
    EXPECT_EQ(shotstate().shotnum, 0);
}

// ---- the form on the headless screen ------------------------------------------------------

namespace {

// Loads the nine-camera gallery sample (unless `load` is false) and runs the shot form with
// the given input script on the headless screen; returns what setshot returned.
int16_t formrun(const std::string &input, bool load = true)
{
    std::string drw = std::string(FACET_SOURCE_DIR) + "/samples/gallery.drw";
    if (load) {
        EXPECT_EQ(drwload(drw.c_str(), scenepath), 1);
    }
    EXPECT_EQ(testkit::startheadless(1024, 768, input), 1);
    int16_t r = setshot();
    drvstop();
    return r;
}

// Pixel centre of a text cell of the 8 x 16 font, as "X Y".
std::string at(int col, int row) { return std::to_string(col * 8 + 4) + " " + std::to_string(row * 16 + 8); }

}  // namespace

// The form is 38 x 10 cells centred on the 128 x 48 screen: its inside starts at column
// 45, row 19. List lines are rows 22..26 from column 53; the scroll controls at column 71:
// Up row 22, Page up 23, Page down 25, Down 26.
// The nine shots sorted: EAST NORTH NORTHEAS NORTHWES SOUTH SOUTHEAS SOUTHWES TOP WEST.
TEST_F(Shot, FormOnTheScreenScrollsPicksAndTakesTypedNames)
{
    const std::string up = "click " + at(72, 22) + "\n", pageup = "click " + at(72, 23) + "\n",
                      pagedown = "click " + at(72, 25) + "\n", down = "click " + at(72, 26) + "\n";
    auto line = [](int n) { return "click " + at(55, 21 + n) + "\n"; };
    struct Case {
        const char *what;
        std::string input;
        const char *taken;
    } cases[] = {
        {"a click on the second line", line(2) + "key Enter\n", "NORTH"},
        {"a line down, then the first line", down + line(1) + "key Enter\n", "NORTH"},
        {"a line up at the top changes nothing", up + line(1) + "key Enter\n", "EAST"},
        {"a page down shows the last four", pagedown + line(4) + "key Enter\n", "WEST"},
        {"a click below the end picks nothing", pagedown + line(3) + line(5) + "key Enter\n", "TOP"},
        {"page down, page up, third line", pagedown + pageup + line(3) + "key Enter\n", "NORTHEAS"},
        {"a typed lower-case name", "text southwes\nkey Enter\n", "SOUTHWES"},
    };
    for (const Case &c : cases) {
        setpurge();
        ASSERT_EQ(formrun(c.input), 1) << c.what;
        ASSERT_NE(curshot, nullptr) << c.what;
        EXPECT_STREQ(curshot->name, c.taken) << c.what;
        EXPECT_EQ(current_view.perspective, 1) << c.what;
    }
}

TEST_F(Shot, FormOnTheScreenRefusesAnUnknownNameAndCancelKeepsTheState)
{
    ASSERT_EQ(formrun("text top\nkey Enter\n"), 1);
    ASSERT_NE(curshot, nullptr);
    Snapshot before = snap();
    // An unknown name is refused in the form; Esc then cancels and nothing changes.
    EXPECT_EQ(formrun("key Backspace\nkey Backspace\nkey Backspace\ntext nosuch\nkey Enter\n"
                           "screen " + dir + "/refused.png\nkey Esc\n", false), 0);
    EXPECT_STREQ(curshot->name, "TOP");
    samestate(before);
}

// A fitted view (a model's default shot) frames the scene when no fit is in force, and shows the
// whole scene (no side clips); taking another view puts the film back, and a fit of the user's
// own stays through both.
TEST_F(Shot, FittedViewFramesTheSceneAndTheNextViewPutsTheFilmBack)
{
    Scene s = sample();
    std::snprintf(s.views[0].note, sizeof s.views[0].note, "%s", kViewFitted);
    write(s);
    current_view.proj_limit = 0;
    ASSERT_EQ(take("day"), 1);
    EXPECT_EQ(current_view.proj_limit, VIEWFIT);
    EXPECT_EQ(current_view.clip_left_on, 0);
    EXPECT_EQ(current_view.clip_front_on, 1);
    ASSERT_EQ(take("night"), 1);
    EXPECT_EQ(current_view.proj_limit, 0);
    EXPECT_EQ(current_view.clip_left_on, 1);
    current_view.proj_limit = 0.5;
    ASSERT_EQ(take("day"), 1);
    EXPECT_EQ(current_view.proj_limit, 0.5);
    ASSERT_EQ(take("night"), 1);
    EXPECT_EQ(current_view.proj_limit, 0.5);
    current_view.proj_limit = 0;
}
