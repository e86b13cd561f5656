// stereo.cpp -- STEREO: the stereo settings form.
#include "scene/stereo.h"
#include "pipeline/project.h"
#include "services/forms.h"
#include <cmath>

namespace facet {

// The stereo form's record.
struct StereoForm {
    int16_t first;                 // first image made
    int16_t second;                // second image made
    int16_t option;                // images swapped (cross-eyed viewing)
    int16_t optnot;                // 1 when option is 0 (shown, not read back)
    double separation;             // degrees; stored as its absolute value
};

static StereoForm stereorec;

int stereomenu()
{
    stereorec = {stereofirst, stereosecond, stereoopt, (int16_t)(stereoopt == 0), stereosep};
    FormItem items[] = {
        fonoff(2, 1, "First image:", 22, &stereorec.first),
        fonoff(2, 2, "Second image:", 22, &stereorec.second),
        fonoff(2, 3, "Swap the images:", 22, &stereorec.option),
        fitem(FORM_LABEL, 2, 4, stereorec.optnot ? "(now for parallel viewing)" : "(now for cross-eyed viewing)"),
        freal(2, 6, "Separation (degrees):", 24, &stereorec.separation, -90, 90),
        fitem(FORM_LABEL, 2, 7, "A separation of 0 turns stereo off."),
        fbutton(6, 9, "OK", END_ACCEPT),
        fbutton(18, 9, "Cancel", END_CANCEL),
    };
    Form f = fform("Stereo", items, (int16_t)(sizeof items / sizeof items[0]));
    if (!formrun(&f))
        return 0;
    stereofirst = stereorec.first;
    stereosecond = stereorec.second;
    stereoon = (stereofirst || stereosecond) ? 1 : 0;
    stereoopt = stereorec.option;
    stereosep = std::fabs(stereorec.separation);
    if (stereosep == 0)
        stereoon = stereosecond = stereofirst = 0;
    return 1;
}

}
