// settings_test.cpp -- the settings forms driven on the headless screen: what each commits
// when accepted, that cancelling or a failed check changes nothing, bad fields refused, the
// light list scrolling, the colour form, opening a drawing and the program information.
#include <gtest/gtest.h>
#include "drivers/console.h"
#include "drivers/present.h"
#include "pipeline/project.h"
#include "pipeline/shading.h"
#include "scene/clipmenu.h"
#include "scene/directry.h"
#include "scene/expert.h"
#include "scene/filemenu.h"
#include "scene/id.h"
#include "scene/setcolor.h"
#include "scene/settings_int.h"
#include "scene/shadem.h"
#include "scene/shot.h"
#include "scene/stats.h"
#include "scene/stereoform.h"
#include "render/render.h"
#include "services/drawdb.h"
#include "scene/drwload.h"
#include "shell/globals.h"
#include "../shell/shellrun.h"
#include <sys/stat.h>
#include "testkit.h"
#include <cstring>
#include <string>

using namespace facet;

namespace {

// Starts the headless screen with the given input script; returns the test's directory.
std::string start(const std::string &input)
{
    // The '/' is added here, so callers append file names directly.
    std::string d = testkit::testdir() + "/";
    // Set before the screen starts, so messages from the start onwards go to log.txt in the test's
    // directory, where the tests look for the expected words.
    setenv("FACET_LOG", (d + "log.txt").c_str(), 1);
    // EXPECT and not ASSERT: gtest's fatal checks return without a value and so do not compile in
    // a function that returns a string. The whole input is handed over here, before the form under
    // test is called.
    EXPECT_EQ(testkit::startheadless(1024, 768, input), 1);
    return d;
}

// Each Tab moves one field on, so the number says which field the next line of the script reaches.
// In the expert form 3 leads to the camera's x, 6 to the lens, 10 to the perspective switch and 11
// to back face removal. Adding a field to a form shifts these numbers.
std::string tabs(int n)
{
    std::string s;
    for (int k = 0; k < n; k++) s += "key Tab\n";
    return s;
}

// A perspective camera clipped on the sides and in front, as a shot leaves it.
void shotcamera()
{
    // A reference, so the settings are made in the global view that the forms read and write.
    ViewParameters &v = current_view;
    v.perspective = 1;
    v.clip_left_on = v.clip_right_on = v.clip_top_on = v.clip_bottom_on = v.clip_front_on = 1;
    v.auto_front = 1;
    ASSERT_EQ(test_view_parameters(&v), 1);
}

// Compares every byte of the record, so a field added later is covered as well. Padding counts
// too, and 0 and -0 differ, so this suits a view against its own earlier copy, not two views
// computed separately.
bool sameview(const ViewParameters &a, const ViewParameters &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// ---- expert ---------------------------------------------------------------------------

TEST(Expert, LensOnlyChangesTheLens)
{
    shotcamera();
    ViewParameters before = current_view;
    std::string d = start(tabs(6) + "text 35\nscreen " + "/dev/null\nkey Enter\n");
    // Cleared first, so the 1 expected below can only come from accepting the form.
    lastpass.picstale = 0;
    EXPECT_EQ(expert(), 1);
    EXPECT_EQ(current_view.lens, 35);
    // Window and angles must keep their old values: a changed lens alone is no reason to compute
    // them again.
    EXPECT_EQ(current_view.window_left, before.window_left);
    EXPECT_EQ(current_view.azimuth, before.azimuth);
    EXPECT_EQ(lastpass.picstale, 1);
    drvstop();
}

TEST(Expert, PerspectiveOffAndOnTakesTheClippingAlong)
{
    shotcamera();
    // Back clipping is the one clip switch that does not follow perspective. It is turned on here
    // to show that it stays on while the others go off.
    current_view.clip_back_on = 1;
    start(tabs(10) + "key Space\nkey Enter\n");
    ASSERT_EQ(expert(), 1);
    // v refers to the global view and is not a copy, so the checks after the second form see the
    // new values through it.
    const ViewParameters &v = current_view;
    EXPECT_EQ(v.perspective, 0);
    // The flags are 0 or 1, so a sum of 0 means that all six are off; after the second form the
    // sum 6 means that all are on again.
    EXPECT_EQ(v.clip_left_on + v.clip_right_on + v.clip_top_on + v.clip_bottom_on + v.clip_front_on + v.auto_front, 0);
    EXPECT_EQ(v.clip_back_on, 1);
    drvstop();
    // Both edges are made equal, so left can be less than right below only if turning perspective
    // on has computed the window anew.
    current_view.window_left = current_view.window_right = 0;
    start(tabs(10) + "key Space\nkey Enter\n");
    ASSERT_EQ(expert(), 1);
    EXPECT_EQ(v.perspective, 1);
    EXPECT_EQ(v.clip_left_on + v.clip_right_on + v.clip_top_on + v.clip_bottom_on + v.clip_front_on + v.auto_front, 6);
    EXPECT_LT(v.window_left, v.window_right);      // the window was computed again
    drvstop();
}

TEST(Expert, MovingTheCameraRecomputesTheAngles)
{
    shotcamera();
    double az = current_view.azimuth;
    // Only the camera's x and y are typed, as 10 and 0; its z and the target stay as they were.
    start(tabs(3) + "text 10\nkey Tab\ntext 0\nkey Enter\n");
    ASSERT_EQ(expert(), 1);
    EXPECT_EQ(current_view.camera[0], 10);
    EXPECT_NE(current_view.azimuth, az);
    drvstop();
}

TEST(Expert, BackFaceRemovalByDefaultTakesTheFacesTurnedAway)
{
    // Turned on with the winding left as the form offers it: a triangle wound anticlockwise
    // as seen (facing the camera) stays, one wound clockwise (turned away) goes.
    shotcamera();
    // Space flips the switch, so it has to start from off for the form to turn removal on.
    current_view.proj_mode_a = 0;
    start(tabs(11) + "key Space\nkey Enter\n");
    ASSERT_EQ(expert(), 1);
    EXPECT_EQ(current_view.proj_mode_a, 1);
    // Both arrays hold the same three corners, with the last two exchanged. The cross product of
    // the edges points to +z for the first and to -z for the second. in_a_line returns 1 for a
    // face to be removed.
    const float facing[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0}, away[9] = {0, 0, 0, 0, 1, 0, 1, 0, 0};
    EXPECT_EQ(in_a_line(current_view, facing), 0);
    EXPECT_EQ(in_a_line(current_view, away), 1);
    // The view is global, so removal is switched off again for the tests that follow.
    current_view.proj_mode_a = 0;
    drvstop();
}

TEST(Expert, CancelAndBadFieldsChangeNothing)
{
    shotcamera();
    ViewParameters before = current_view;
    // "abc" goes into the lens field. 1e400 in the field after it has the form of a number but
    // lies beyond the largest double, about 1.8e308. Enter must not accept the form in this state,
    // and Esc then leaves it with the result 0.
    std::string d = start(tabs(6) + "text abc\nkey Tab\ntext 1e400\nkey Enter\nkey Esc\n");
    EXPECT_EQ(expert(), 0);
    EXPECT_TRUE(sameview(current_view, before));
    std::string log = testkit::readfile(d + "log.txt");
    EXPECT_NE(log.find("\"abc\" is not a number"), std::string::npos) << log;
    drvstop();
}

TEST(Expert, FailedCheckShowsTheFormAgainWithTheOldValues)
{
    shotcamera();
    ViewParameters before = current_view;
    // the camera moved onto the target fails the check; the second showing is cancelled
    std::string t = std::to_string(before.target[0]) + "\n";
    // Types the target's x, y and z into the three camera fields. Each field is fine by itself, so
    // only the check of the whole view, made after Enter, can refuse them.
    std::string in = tabs(3) + "text " + std::to_string(before.target[0]) + "\nkey Tab\ntext " +
                     std::to_string(before.target[1]) + "\nkey Tab\ntext " + std::to_string(before.target[2]) +
                     "\nkey Enter\nkey Esc\nkey Esc\n";
    std::string d = start(in);
    EXPECT_EQ(expert(), 0);
    EXPECT_TRUE(sameview(current_view, before));
    // Asks only that something was reported, so the wording of the message may change.
    EXPECT_FALSE(testkit::readfile(d + "log.txt").empty());
    drvstop();
}

// ---- clipping -------------------------------------------------------------------------

TEST(Clipping, DistancesAreShownWithReversedSigns)
{
    shotcamera();
    current_view.clip_front_on = 1;
    // shotcamera turns auto_front on; it is cleared here because this test is about a front
    // distance typed by hand.
    current_view.auto_front = 0;
    start(tabs(5) + "key Space\nkey Tab\nkey Tab\ntext 5\nkey Tab\ntext -100\nkey Enter\n");
    EXPECT_EQ(clipmenu(), 1);
    // The form shows distances with the opposite sign to the stored ones: 5 typed in front is
    // stored as -5, and -100 typed at the back as 100.
    EXPECT_EQ(current_view.front_distance, -5);
    EXPECT_EQ(current_view.back_distance, 100);
    EXPECT_EQ(current_view.clip_back_on, 1);
    drvstop();
}

TEST(Clipping, CancelChangesNothing)
{
    shotcamera();
    ViewParameters before = current_view;
    // Two switches are flipped before Esc, so the form has edits to throw away.
    start("key Space\nkey Tab\nkey Space\nkey Esc\n");
    EXPECT_EQ(clipmenu(), 0);
    EXPECT_TRUE(sameview(current_view, before));
    drvstop();
}

// ---- stereo ---------------------------------------------------------------------------

TEST(Stereo, SeparationDecidesAndIsStoredPositive)
{
    struct Case { const char *sep; int16_t on, first; double stored; };
    const Case cases[] = {{"-2", 1, 1, 2}, {"0", 0, 0, 0}, {"4.5", 1, 1, 4.5}};
    for (const Case &c : cases) {
        // Reset for every case, because an accepted form leaves its values in the global record
        // and Space would then flip the switch the other way.
        stereoset.stereoon = stereoset.stereofirst = stereoset.stereosecond = stereoset.stereoopt = 0;
        // 3 is none of the expected results (2, 0 and 4.5), so a separation that was never stored
        // would show.
        stereoset.stereosep = 3;
        start(std::string("key Space\nkey Tab\nkey Tab\nkey Tab\ntext ") + c.sep + "\nkey Enter\n");
        EXPECT_EQ(stereomenu(), 1);
        EXPECT_EQ(stereoset.stereoon, c.on) << c.sep;
        EXPECT_EQ(stereoset.stereofirst, c.first) << c.sep;
        EXPECT_EQ(stereoset.stereosep, c.stored) << c.sep;
        drvstop();
    }
}

TEST(Stereo, CancelAndOutOfRangeChangeNothing)
{
    stereoset.stereoon = 0, stereoset.stereofirst = 0, stereoset.stereosecond = 0, stereoset.stereosep = 3;
    // 500 is refused when Enter is pressed and the form stays up, so Esc is needed to leave it.
    // The switch flipped by Space before that must be lost along with the number.
    std::string d = start("key Space\nkey Tab\nkey Tab\nkey Tab\ntext 500\nkey Enter\nkey Esc\n");
    EXPECT_EQ(stereomenu(), 0);
    EXPECT_EQ(stereoset.stereofirst, 0);
    EXPECT_EQ(stereoset.stereosep, 3);
    EXPECT_NE(testkit::readfile(d + "log.txt").find("out of range"), std::string::npos);
    drvstop();
}

// ---- shading --------------------------------------------------------------------------

TEST(Shading, AcceptedEditsAreCommitted)
{
    // The shading record is global; the copy puts it back at the end, so the other tests do not
    // see these numbers.
    ShadingParameters keep = current_shading;
    start("text 0.5\nkey Tab\ntext 0.4\nkey Enter\n");
    shadespec();
    EXPECT_EQ(current_shading.ambient, 0.5);
    EXPECT_EQ(current_shading.diffuse, 0.4);
    current_shading = keep;
    drvstop();
}

// Both cases begin with a valid ambient of 0.5 and then add something the check refuses. The valid
// edit must go too: the form is taken as a whole or not at all.
TEST(Shading, FailedChecksDiscardEveryEdit)
{
    struct Case { std::string edits; const char *said; };
    const Case cases[] = {
        {"text 0.5\nkey Tab\nkey Tab\nkey Tab\ntext 0.5\n", "shininess"},             // ambient, shininess
        {"text 0.5\n" + tabs(11) + "key Space\nkey Tab\nkey Space\nkey Tab\nkey Space\n", "channels"},
    };
    for (const Case &c : cases) {
        ShadingParameters keep = current_shading;
        // the form comes back with the old values: accepting it as it stands commits nothing new
        std::string d = start(c.edits + "key Enter\nscreen " + std::string("/dev/null") + "\nkey Enter\nkey Enter\n");
        shadespec();
        // Comparing the whole record also catches a change in a field that the script never
        // touched.
        EXPECT_EQ(std::memcmp(&current_shading, &keep, sizeof keep), 0) << c.said;
        EXPECT_NE(testkit::readfile(d + "log.txt").find(c.said), std::string::npos) << c.said;
        drvstop();
    }
}

// ---- colour form ----------------------------------------------------------------------

// The colour form is 31 x 15 cells, its inner area at column 48, row 16.
TEST(Colour, NumberFieldAndSwitches)
{
    // Positions are counted from the inner area at column 48, row 16: cell(52, 22) is 4 columns
    // and 6 rows into it, cell(55, 30) 7 columns and 14 rows.
    std::string d = start("text 256\nkey Tab\n"            // refused: 5 stays
                          "screen " + std::string(FACET_TEST_TMP) + "/colour256.png\n"
                          "text 12\nkey Tab\n"             // no switch on
                          "click " + cell(52, 22) + "\n"   // switch 3
                          "screen " + std::string(FACET_TEST_TMP) + "/colour3.png\n"
                          "click " + cell(55, 30) + "\n"); // OK
    // The form opens with 5, refuses 256 and takes 12; the click on switch 3 then replaces the
    // typed number, so the result is 3.
    EXPECT_EQ(setcolour(5), 3);
    EXPECT_EQ(colourpick().choice, 3);
    for (int k = 0; k < 8; k++) EXPECT_EQ(colourpick().flags[k], k == 3 ? 1 : 0);
    EXPECT_NE(testkit::readfile(d + "log.txt").find("0 to 255"), std::string::npos);
    drvstop();
}

TEST(Colour, TypedNumberAboveSevenClearsTheSwitches)
{
    start("text 12\nkey Enter\n");
    EXPECT_EQ(setcolour(2), 12);
    for (int k = 0; k < 8; k++) EXPECT_EQ(colourpick().flags[k], 0);
    drvstop();
    // 40 is within 0 to 255, but Esc discards it and the caller gets back the 2 it passed in.
    // drvstop comes before this start because each start brings a script of its own.
    start("text 40\nkey Esc\n");
    EXPECT_EQ(setcolour(2), 2);
    drvstop();
}

TEST(Colour, FieldText)
{
    char b[24];
    colourform(3, b);
    EXPECT_STREQ(b, " 3 green");
    // The sign is dropped, and 120 has no colour name to follow it, unlike 3.
    colourform(-120, b);
    EXPECT_STREQ(b, " 120");
}

// ---- lights ---------------------------------------------------------------------------

namespace {

// These live as long as the program because the globals and testshot point into them while a form
// is open. Their length of 12 is the largest n that makeshot may be given.
LightRecord lights[12];
int16_t shotlights[12];
ShotRecord testshot;

// The shot lists the lights in table order, so the light on form row top + r is lights[top + r].
void makeshot(int n)
{
    for (int k = 0; k < n; k++) {
        // snprintf cuts a text to the size of the field and ends it with a zero byte, so the size
        // of the name field can change freely.
        std::snprintf(lights[k].name, sizeof lights[k].name, "%s", ("L" + std::to_string(k + 1)).c_str());
        std::snprintf(lights[k].kind, sizeof lights[k].kind, "%s", k % 2 ? "DISTANT" : "POINT");
        // Each light gets its own value, one more than its index, so a wrongly placed edit can be
        // traced to its light.
        lights[k].intensity = k + 1;
        shotlights[k] = (int16_t)k;
    }
    light_table = lights;
    lightcount = (int16_t)n;
    std::snprintf(testshot.name, sizeof testshot.name, "TEST");
    testshot.nlights = (int16_t)n;
    testshot.light = shotlights;
    curshot = &testshot;
}

// Called after each light test: the pointers are cleared so that later code finds no shot instead
// of the test's tables.
void dropshot()
{
    curshot = nullptr;
    light_table = nullptr;
    lightcount = 0;
}

// The light form is 40 x 14 cells, its inner area at column 44, row 17; the scroll controls
// are on inner row 11: Up at 2, Down at 8, Page up at 16, Page down at 27.
std::string scrollclick(int col) { return "click " + cell(44 + col + 1, 28) + "\n"; }

}  // namespace

TEST(Lights, TwelveLightsPageDownTwiceAndEditsKept)
{
    makeshot(12);
    start("text 0.25\n" + scrollclick(27) + "screen " + std::string(FACET_TEST_TMP) + "/lights5.png\n" +
          scrollclick(27) + "click " + cell(44 + 25, 22) + "\ntext 9\nkey Enter\n");
    chglights();
    // A page is five lights, so the first click moves the top from 0 to 5. The second would reach
    // 10 but stops at 12 - 5 = 7, where lights 7 to 11 fill the form.
    EXPECT_EQ(lightstate().top, 7);
    EXPECT_EQ(lights[0].intensity, 0.25);     // edited before the scrolling
    EXPECT_EQ(lights[7].intensity, 9);        // first row after the second page down
    // Light 5 was in the first row between the two clicks, the row in which the 9 was typed later.
    // It must keep its 6.
    EXPECT_EQ(lights[5].intensity, 6);
    // The edits live in a working copy while the form is open; a null pointer shows that closing
    // the form gave it up.
    EXPECT_EQ(lightstate().work, nullptr);
    drvstop();
    dropshot();
}

TEST(Lights, PageDownFromTheTopShowsTheSixthLight)
{
    makeshot(12);
    start(scrollclick(27) + "key Esc\n");
    chglights();
    // top counts from 0, so 5 means the sixth light. It can still be read after Esc has closed the
    // form.
    EXPECT_EQ(lightstate().top, 5);
    drvstop();
    dropshot();
}

TEST(Lights, CancelAfterScrollingAndEditingChangesNothing)
{
    makeshot(12);
    // One edit before the page down and one after it, then a step up, so edits made at two scroll
    // positions are pending when Esc comes.
    start("text 0.25\n" + scrollclick(27) + "text 7\n" + scrollclick(2) + "key Esc\n");
    chglights();
    for (int k = 0; k < 12; k++) EXPECT_EQ(lights[k].intensity, k + 1);
    drvstop();
    dropshot();
}

TEST(Lights, ThreeLightsDoNotScroll)
{
    makeshot(3);
    // Three lights fit on one page of five, so neither Page down nor Down may move the top.
    start(scrollclick(27) + scrollclick(8) + "screen " + std::string(FACET_TEST_TMP) + "/lights3.png\nkey Esc\n");
    chglights();
    EXPECT_EQ(lightstate().top, 0);
    drvstop();
    dropshot();
}

TEST(Lights, ShotWithoutLightsIsReported)
{
    // A shot is selected but lists nothing, which is not the same as having no shot: the message
    // can and must name it.
    makeshot(0);
    std::string d = start("key Esc\n");
    chglights();
    EXPECT_NE(testkit::readfile(d + "log.txt").find("TEST has no lights"), std::string::npos);
    drvstop();
    dropshot();
}

// ---- opening a drawing, program information --------------------------------------------

TEST(FileOpen, ExistingDrawingIsPostedMissingOneLosesTheName)
{
    std::string d = start("");
    ASSERT_EQ(dbinit(), 1);
    testkit::writefile(d + "cube.drw", "face 1 0 0 0 1 0 0 0 1 0\n");
    char name[DIRRESULT];
    // The name is given without an extension; fileoset has to add ".drw" to find the file written
    // above.
    std::snprintf(name, sizeof name, "%scube", d.c_str());
    nextcmd = nullptr;
    EXPECT_EQ(fileoset(name), 2);
    // The load is only posted in nextcmd, not run, so this test sees the name and the command but
    // no loaded scene.
    EXPECT_EQ(nextcmd, loaddrawing);
    ASSERT_NE(curdwg->name, nullptr);
    EXPECT_EQ(std::string(curdwg->name), d + "cube.drw");
    // Cleared so that the null expected after the missing file shows that nothing was posted.
    nextcmd = nullptr;
    std::snprintf(name, sizeof name, "%smissing", d.c_str());
    EXPECT_EQ(fileoset(name), 1);
    EXPECT_EQ(nextcmd, nullptr);
    EXPECT_EQ(curdwg->name, nullptr);
    EXPECT_EQ(savecheck(), 1);
    drvstop();
}

// A name is a drawing only when it names a regular file; an extension already given, in any
// case, is not given again.
TEST(FileOpen, OnlyARegularFileIsOpenedWhateverTheCaseOfItsExtension)
{
    std::string d = start("");
    ASSERT_EQ(dbinit(), 1);
    // With a file system that tells case apart, "LOUD.drw" names no file. Its extension is
    // recognised and nothing is added, so opening fails, while "LOUD.DRW" is found as typed.
    testkit::writefile(d + "LOUD.DRW", "face 1 0 0 0 1 0 0 0 1 0\n");
    // "dir" becomes "dir.drw", which exists but is a directory. Finding the name is therefore not
    // enough to open it.
    ASSERT_EQ(::mkdir((d + "dir.drw").c_str(), 0777), 0);
    struct Case {
        const char *typed;
        int16_t result;
        const char *opened;   // the drawing's name afterwards, or the message's words
    } cases[] = {
        {"LOUD.DRW", 2, "LOUD.DRW"},
        {"LOUD.drw", 1, "Cannot open"},
        {"dir", 1, "not a drawing file"},
        {"dir.drw", 1, "not a drawing file"},
    };
    for (const Case &c : cases) {
        std::remove((d + "log.txt").c_str());
        nextcmd = nullptr;
        std::string name = d + c.typed;
        EXPECT_EQ(fileoset(name.c_str()), c.result) << c.typed;
        // The result decides how the row's last column is read: with 2 it is the drawing's name,
        // with 1 it is words from the message.
        if (c.result == 2) {
            EXPECT_EQ(nextcmd, loaddrawing) << c.typed;
            ASSERT_NE(curdwg->name, nullptr);
            EXPECT_EQ(std::string(curdwg->name), d + c.opened);
        } else {
            EXPECT_EQ(nextcmd, nullptr) << c.typed;
            EXPECT_EQ(curdwg->name, nullptr) << c.typed;
            EXPECT_NE(testkit::readfile(d + "log.txt").find(c.opened), std::string::npos) << c.typed;
        }
    }
    // A load may still be posted from the last name accepted; it must not reach a later test.
    nextcmd = nullptr;
    drvstop();
}

// ---- statistics ----------------------------------------------------------------------

// The output line says where pictures go with the devices as they are started: the display or
// the hard copy's image files, and whether a render file records them.
TEST(Stats, OutputLineFollowsTheDeviceAndTheRenderFile)
{
    struct Case { int16_t hard, tofile; const char *said; } cases[] = {
        {0, 0, "Output: display only\n"},
        {0, 1, "Output: display, recorded in a render file\n"},
        {1, 0, "Output: image files (hard copy)\n"},
        {1, 1, "Output: image files (hard copy)\n"},   // a device with files of its own records none
    };
    for (const Case &c : cases) {
        std::string d = start("key Enter\n");
        rendsetup(nullptr);
        // The hard copy is chosen on top of the ordinary setup, so rendsetup has to come first.
        if (c.hard) rendshard();
        tofile = c.tofile;
        stats();
        // The expected text includes the newline, so "display only" must end the line and nothing
        // may follow it.
        EXPECT_NE(testkit::readfile(d + "log.txt").find(c.said), std::string::npos)
            << c.said << testkit::readfile(d + "log.txt");
        drvstop();
        // Takes the device choice back, so the next row starts from the same state and a hard copy
        // does not carry over.
        rendreset();
    }
}

// The extents are shown in one format: four significant digits, fixed notation.
TEST(Stats, ExtentsInOneNumberFormat)
{
    // Zeros after the point count as digits: -13.5 becomes -13.50, and -0.00001 needs eight
    // decimals to show four digits. A whole part longer than four digits is kept in full, so
    // 123456.7 is rounded to 123457. Zero, and a value as tiny as -1e-320, appear as a plain 0
    // without a sign.
    struct { double x; const char *shown; } cases[] = {
        {-13.5, "-13.50"}, {9.00539, "9.005"}, {-143.152, "-143.2"}, {-41.9468, "-41.95"},
        {0, "0"}, {-0.00001, "-0.00001000"}, {123456.7, "123457"}, {-1e-320, "0"},
    };
    for (auto &c : cases) EXPECT_EQ(statsnum(c.x), c.shown) << c.x;
}

// The batch line ends as the form does, however often it is written, with or without the form.
TEST(ProgInfo, BatchLineHasNoTrailingBlanks)
{
    // The second round shows that writing the line does not lengthen or alter the text it is made
    // from. No screen is started, so the line must not depend on the form.
    for (int k = 0; k < 2; k++) {
        testing::internal::CaptureStdout();
        batchinfo();
        std::string out = testing::internal::GetCapturedStdout();
        // Drops the first line; what remains must be the information text and one newline, nothing
        // else.
        std::string last = out.substr(out.find('\n') + 1);
        EXPECT_EQ(last, std::string(infotext()) + "\n");
        EXPECT_EQ(last.find(" \n"), std::string::npos) << last;
        EXPECT_EQ(last.substr(last.size() - 2), ".\n") << last;
    }
}

TEST(ProgInfo, TwiceEndsTheTextOnce)
{
    // One Enter for each of the two showings.
    start("key Enter\nkey Enter\n");
    proginfo();
    // Copied into a string, so it keeps the text of the first showing while the second one runs.
    std::string once = infotext();
    proginfo();
    EXPECT_EQ(std::string(infotext()), once);
    EXPECT_EQ(once.back(), '.');
    // The character before the final full stop: a blank there would mean that the stop was put
    // after the padding instead of after the last word.
    EXPECT_NE(once[once.size() - 2], ' ');
    drvstop();
    testing::internal::CaptureStdout();
    batchinfo();
    std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 is true only when the output begins with "facet"; the text shown by
    // the form must then follow somewhere in it.
    EXPECT_EQ(out.rfind("facet", 0), 0u);
    EXPECT_NE(out.find(once), std::string::npos);
}
