// stereo.cpp -- STEREO: the stereo settings form.
#include "scene/stereoform.h"
#include "pipeline/project.h"
#include "ui/forms.h"
#include <cmath>

namespace facet {

// The stereo form's record.
struct StereoForm {
    int16_t first;                 // first image made
    int16_t second;                // second image made
    int16_t option;                // images swapped (cross-eyed viewing)
    double separation;             // degrees; stored as its absolute value
};

static StereoForm stereorec;

// The viewing the swap switch gives, kept to one width so that a shorter text covers a longer one.
static const char *viewingtext(int16_t swapped)
{
    return swapped ? "(now for cross-eyed viewing)" : "(now for parallel viewing)  ";
}

constexpr int SWAPITEM = 2, VIEWITEM = 3;

static int swapped(FormState *state)
{
    FormItem *view = &state->form->items[VIEWITEM];
    view->label = viewingtext(state->item->value);
    fieldshow(view);
    return 1;
}

int stereomenu()
{
    // With stereo off no image is made: the form shows both off.
    stereorec = {(int16_t)(stereoset.stereoon && stereoset.stereofirst), (int16_t)(stereoset.stereoon && stereoset.stereosecond), stereoset.stereoopt, stereoset.stereosep};
    FormItem items[] = {
        fonoff(2, 1, "First image:", 24, &stereorec.first),
        fonoff(2, 2, "Second image:", 24, &stereorec.second),
        fonoff(2, 3, "Swap the images:", 24, &stereorec.option),
        fitem(FORM_LABEL, 2, 4, viewingtext(stereorec.option)),
        freal(2, 6, "Separation (degrees):", 24, &stereorec.separation, -90, 90),
        fitem(FORM_LABEL, 2, 7, "A separation of 0 turns stereo off."),
        fbutton(6, 9, "OK", END_ACCEPT),
        fbutton(18, 9, "Cancel", END_CANCEL),
    };
    items[SWAPITEM].action = swapped;
    Form f = fform("Stereo", items, (int16_t)(sizeof items / sizeof items[0]));
    if (!formrun(&f))
        return 0;
    stereoset.stereoon = (stereorec.first || stereorec.second) ? 1 : 0;
    if (stereoset.stereoon) {
        stereoset.stereofirst = stereorec.first;
        stereoset.stereosecond = stereorec.second;
    }
    stereoset.stereoopt = stereorec.option;
    stereoset.stereosep = std::fabs(stereorec.separation);
    if (stereoset.stereosep == 0)
        stereoset.stereoon = stereoset.stereosecond = stereoset.stereofirst = 0;
    return 1;
}

}
