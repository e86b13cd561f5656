// shadem.cpp -- SHADEM: the shading form and the light form. Both edit working copies and
// commit them only when the form is accepted (and, for shading, its two checks pass).
#include "scene/shadem.h"
#include "scene/settings_int.h"
#include "pipeline/project.h"
#include "scene/setcolor.h"
#include "scene/shot.h"
#include "services/drawdb.h"
#include "ui/forms.h"
#include "drivers/display.h"
#include "base/switcher.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace facet {

// Kept outside shadespec because the background button's callback, colpick, and showbackground
// work on it too while the form runs.
static ShadingParameters shading_work;    // working copy of current_shading
static int16_t light_count = 0;           // lights of the current shot
static LightState st;

LightState &lightstate() { return st; }
// The form's fields point at these fixed slots. Scrolling therefore moves values, not fields:
// setcurr saves the slots to st.work, st.top changes, and updcurr fills them again.
static double light_rows[LIGHTROWS];      // the intensities shown in the rows

namespace {

const char *const shinytext = "The shininess must be at least 1; all changes were undone.";
const char *const channeltext = "At least one of the red, green and blue channels must be on; all changes were undone.";
const char *const distantlabel = "distant";
const char *const pointlabel = "point";

char bgtext[24];                         // the background button's face
// Filled exactly when five lights show: 5 rows, 2 labels, 4 scroll controls and 2 buttons make 13.
// Another item needs a larger array.
FormItem lightitems[LIGHTROWS + 8];      // the light form; rows first
Form lightform;
int16_t lightrows = LIGHTROWS;           // rows of the light form for this run

void showbackground()
{
    char c[24];
    colourform(shading_work.background, c);
    std::snprintf(bgtext, sizeof bgtext, "%-11s", c);
}

// The light behind row i of the shot's list, or null for an index outside light_table.
LightRecord *lightof(int16_t i)
{
    // The caller must make sure that curshot is set and i is below its nlights; only the table
    // index read here is checked.
    int16_t k = curshot->light[i];
    return (k >= 0 && k < lightcount) ? &light_table[k] : nullptr;
}

// With 7 lights and top 2 this gives min(7, 7) - 2 = 5 rows; with 3 lights and top 0 it gives 3.
int16_t visible() { return (int16_t)(std::min<int>(st.top + LIGHTROWS, light_count) - st.top); }

int drawlights(FormState *)
{
    displight();
    return 1;
}

}  // namespace

// The sign is dropped before formatting, so 7 and -7 both give " 7 white", while 9 has no name and
// gives " 9". The buffer must hold 24 bytes, the size passed to snprintf.
void colourform(int16_t value, char *buffer)
{
    int v = std::abs((int)value);
    if (v <= 7)
        std::snprintf(buffer, 24, " %d %s", v, colournames[v]);
    else
        std::snprintf(buffer, 24, " %d", v);
}

// setcolour returns the colour it was given when its form is cancelled, so cancelling and choosing
// the same colour both leave the working copy and the button alone.
int colpick(FormState *state)
{
    int16_t c = setcolour(shading_work.background);
    if (c != shading_work.background) {
        shading_work.background = c;
        showbackground();
        if (state && state->item)
            fieldshow(state->item);
    }
    return 1;
}

// Cancelling returns before the commit, so current_shading stays as it was. A refused check shows
// its message and runs the form again.
void shadespec()
{
    shading_work = current_shading;
    FormItem items[] = {
        freal(2, 1, "Ambient (0-1):", 24, &shading_work.ambient, 0, 1),
        freal(2, 2, "Diffuse:", 24, &shading_work.diffuse, 0, 1000),
        freal(2, 3, "Specular:", 24, &shading_work.specular, 0, 1000),
        freal(2, 4, "Shininess:", 24, &shading_work.shininess),
        freal(2, 5, "Fall-off, square:", 24, &shading_work.atten_square, 0, 1e9),
        freal(2, 6, "Fall-off, linear:", 24, &shading_work.atten_linear, 0, 1e9),
        freal(2, 7, "Fall-off, constant:", 24, &shading_work.atten_const, 0, 1e9),
        fonoff(2, 9, "Shade by depth:", 24, &shading_work.depth_cue),
        fonoff(2, 10, "Stretch the shades:", 24, &shading_work.normalise),
        fonoff(2, 11, "Shading option:", 24, &shading_work.shade_option),
        fitem(FORM_LABEL, 2, 12, "Background colour:"),
        fbutton(23, 12, bgtext, END_STAY, colpick),
        fonoff(2, 14, "Red:", 24, &shading_work.red_on),
        fonoff(2, 15, "Green:", 24, &shading_work.green_on),
        fonoff(2, 16, "Blue:", 24, &shading_work.blue_on),
        fonoff(2, 17, "Grey by luminance:", 24, &shading_work.grey_luminance),
        fonoff(2, 18, "Grey by average:", 24, &shading_work.grey_average),
        fbutton(8, 20, "OK", END_ACCEPT),
        fbutton(20, 20, "Cancel", END_CANCEL),
    };
    Form f = fform("Shading", items, (int16_t)(sizeof items / sizeof items[0]));
    for (;;) {
        // Needed on each pass, since a refusal may have put another background back into the
        // working copy.
        showbackground();
        if (!formrun(&f))
            return;
        const char *refused = nullptr;
        if (shading_work.shininess < MINSHININESS)
            refused = shinytext;
        else if (!shading_work.red_on && !shading_work.green_on && !shading_work.blue_on)
            refused = channeltext;
        if (refused == nullptr)
            break;
        message(refused);
        // Drops every entry of this run, not just the refused one, as both messages announce.
        shading_work = current_shading;
    }
    current_shading = shading_work;
    picchanged();
}

void updcurr()
{
    for (int16_t k = 0; k < visible(); k++)
        light_rows[k] = st.work[st.top + k];
}

void setcurr(int16_t take)
{
    // Has the form take its fields into light_rows first, so that an entry still being edited is
    // not lost in the copy below.
    if (take)
        formtake();
    for (int16_t k = 0; k < visible(); k++)
        st.work[st.top + k] = light_rows[k];
}

void displight()
{
    if (!formdrawable() || curshot == nullptr)
        return;
    for (int16_t k = 0; k < visible(); k++) {
        const LightRecord *l = lightof((int16_t)(st.top + k));
        // Row 5 + k must match the row given to the intensity fields in chglights, or names and
        // values drift apart.
        int16_t row = (int16_t)(curwin->wtrow + 5 + k);
        disptext((int16_t)(curwin->wtcol + 3), row, 0, 9, l ? l->name : "?");
        disptext((int16_t)(curwin->wtcol + 13), row, 0, 8, l && isdistant(l) ? distantlabel : pointlabel);
    }
}

namespace shadem {

// Moves the window over the light list. Rows on view are saved to st.work before st.top changes,
// because setcurr and updcurr both find their place through st.top.
int scrollpick(FormState *state)
{
    static const int16_t steps[5] = {0, -1, 1, -LIGHTROWS, LIGHTROWS};
    if (state->code < 1 || state->code > 4)
        return 1;
    int16_t top = (int16_t)(st.top + steps[state->code]);
    // Paging down from 0 with 7 lights gives 5, pulled back to 2 so that the last page is full.
    // With 3 lights this gives -2, which is why the test against 0 must follow.
    if (top + LIGHTROWS > light_count)
        top = (int16_t)(light_count - LIGHTROWS);
    if (top < 0)
        top = 0;
    if (top == st.top)
        return 1;
    setcurr(1);
    st.top = top;
    updcurr();
    // The fields must reload their text from light_rows, which updcurr has just refilled; rows
    // come first in lightitems, so k indexes both.
    for (int16_t k = 0; k < lightrows; k++)
        fieldreload(&lightitems[k]);
    if (formdrawable()) {
        inredraw = 1;
        formredraw(curwin);
        inredraw = 0;
    }
    displight();
    return 1;
}

}  // namespace shadem

// Edits a copy of the intensities in st.work and writes them to light_table only on OK. The copy
// is allocated here and freed at the end, whether the form was accepted or cancelled.
void chglights()
{
    if (curshot == nullptr) {
        setshot();
        // Tests the pointer again, not setshot's answer: taking the default view succeeds but
        // leaves no current shot.
        if (curshot == nullptr)
            return;
    }
    light_count = curshot->nlights;
    if (light_count < 1) {
        char m[80];
        std::snprintf(m, sizeof m, "The shot %s has no lights.", curshot->name);
        message(m);
        return;
    }
    lightrows = (int16_t)std::min<int>(light_count, LIGHTROWS);
    st.top = 0;
    st.work = static_cast<double *>(alloc(sizeof(double) * (size_t)light_count));
    for (int16_t i = 0; i < light_count; i++) {
        const LightRecord *l = lightof(i);
        // An index outside light_table gets a placeholder of 0, which the commit loop skips.
        st.work[i] = l ? l->intensity : 0;
    }
    updcurr();
    static char shotline[32];
    std::snprintf(shotline, sizeof shotline, "Shot %s", curshot->name);
    FormItem *it = lightitems;
    for (int16_t k = 0; k < lightrows; k++) {
        *it = freal(24, (int16_t)(5 + k), nullptr, 24, &light_rows[k], 0, 1e6);
        it++->name = "Intensity";
    }
    *it++ = fitem(FORM_LABEL, 3, 1, shotline);
    *it++ = fitem(FORM_LABEL, 3, 3, "Light     Kind      Intensity");
    static const char *const faces[4] = {"Up", "Down", "Page up", "Page down"};
    static const int16_t cols[4] = {2, 8, 16, 27};
    // Codes 1 to 4 follow the order of faces and index the steps table in scrollpick.
    for (int16_t k = 0; k < 4; k++)
        *it++ = fscroll(cols[k], 11, faces[k], (int16_t)(k + 1), shadem::scrollpick);
    *it++ = fbutton(8, 13, "OK", END_ACCEPT);
    *it++ = fbutton(20, 13, "Cancel", END_CANCEL);
    lightform = fform("Lights", lightitems, (int16_t)(it - lightitems), drawlights);
    lightform.width = 40;
    lightform.height = 14;
    int accepted = formrun(&lightform);
    if (accepted) {
        // The rows on view at acceptance are still only in light_rows; those scrolled away were
        // saved by scrollpick.
        setcurr(0);
        // If a shot lists the same light twice, the later row's intensity is the one that stays.
        for (int16_t i = 0; i < light_count; i++)
            if (LightRecord *l = lightof(i))
                l->intensity = st.work[i];
        picchanged();
    }
    memfree(st.work);
    st.work = nullptr;
}

}
