// setcolor.cpp -- SETCOLOR: the colour form: a colour number field, eight switches for the
// colours 0..7 with a sample of each, and a sample of the colour chosen.
#include "scene/setcolor.h"
#include "scene/settings_int.h"
#include "pipeline/colour.h"
#include "services/drawdb.h"
#include "ui/forms.h"
#include "drivers/display.h"
#include "base/switcher.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace facet {

static ColourPick st;

ColourPick &colourpick() { return st; }
const char *const colournames[8] = {"black", "red", "yellow", "green", "cyan", "blue", "magenta", "white"};

namespace {

constexpr int NUMBERITEM = 0, SWITCH0 = 1;   // items of the colour form
FormItem colitems[12];
Form colform;
char switchtext[8][20];                      // faces of the eight switches

// Brings the switches' faces and the number field in line with st.choice.
void choicetexts()
{
    for (int k = 0; k < 8; k++)
        std::snprintf(switchtext[k], sizeof switchtext[k], "%c %d %-7s", st.flags[k] ? '*' : ' ', k,
                      colournames[k]);
    fieldreload(&colitems[NUMBERITEM]);
}

// The same, shown on the colour form (and only there: it may be opened from another form).
void showchoice()
{
    choicetexts();
    if (!formdrawable() || openform != &colform)
        return;
    inredraw = 1;
    formredraw(curwin);
    inredraw = 0;
    coloursd();
}

int drawsamples(FormState *)
{
    coloursd();
    return 1;
}

// The screen colour that shows a colour number as it looks at full light: the display's
// sample entry set to it, or the nearest of the eight screen colours when there is none.
int16_t samplepen(int16_t number)
{
    ColourSpec c;
    hsvtorgb(number, &c);
    auto level = [&](double v) { return (int16_t)std::lround(std::clamp(v * c.value, 0.0, 1.0) * 255); };
    int16_t pen = dispsample(level(c.red), level(c.green), level(c.blue));
    return pen >= 0 ? pen : colourpen(number);
}

void setupform()
{
    FormItem *it = colitems;
    *it = fint(1, 1, "Colour number:", 16, &st.choice, 0, 0);
    it++->parse = parcolour;
    for (int16_t k = 0; k < 8; k++)
        *it++ = fbutton(2, (int16_t)(3 + k), switchtext[k], END_STAY, parcolflag);
    *it++ = fitem(FORM_LABEL, 1, 12, "Chosen:");
    *it++ = fbutton(6, 14, "OK", END_ACCEPT);
    *it++ = fbutton(18, 14, "Cancel", END_CANCEL);
    colform = fform("Colour", colitems, (int16_t)(it - colitems), drawsamples);
    colform.width = 31;
    colform.height = 15;
}

}  // namespace

void settcol(int16_t colour)
{
    for (int16_t k = 0; k < 8; k++)
        st.flags[k] = k == colour ? 1 : 0;
}

int16_t setcolour(int16_t colour)
{
    settcol(colour);
    st.choice = colour;
    setupform();
    choicetexts();
    return formrun(&colform) ? st.choice : colour;
}

int parcolour(FormItem *item, const char *text)
{
    int r = intparse(item, text);
    if (!r)
        return 0;
    if (item->value < 0 || item->value > 255) {
        message("Colour numbers run from 0 to 255.");
        fieldreload(item);     // the previous number again
        return 0;
    }
    st.choice = item->value;
    settcol(st.choice);
    showchoice();
    return r;
}

int parcolflag(FormState *state)
{
    int16_t k = (int16_t)(state->item - &colitems[SWITCH0]);
    if (k < 0 || k >= 8)
        never();
    st.choice = k;
    settcol(k);
    showchoice();
    return 1;
}

void coloursd()
{
    if (!formdrawable() || openform != &colform)
        return;
    int16_t cw = screen->colwidth, ch = screen->rowheight;
    int16_t left = curwin->wleft, top = curwin->wtop;
    for (int16_t k = 0; k < 8; k++) {
        int16_t y = (int16_t)(top + (3 + k) * ch + ch / 2);
        displine((int16_t)(left + 20 * cw), y, (int16_t)(left + 29 * cw), y, k, 0xFFFF);
    }
    int16_t y = (int16_t)(top + 12 * ch + ch / 2);
    displine((int16_t)(left + 10 * cw), y, (int16_t)(left + 23 * cw), y, samplepen(st.choice), 0xFFFF);
}

}
