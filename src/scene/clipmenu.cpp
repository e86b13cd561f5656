// clipmenu.cpp -- CLIPMENU: the clipping settings form. The depth distances are shown with
// their signs reversed (positive toward the camera).
#include "scene/clipmenu.h"
#include "pipeline/project.h"
#include "scene/expert.h"

namespace facet {

// Its own inverse: a stored -5 is shown as 5, and a second call makes it -5 again.
static void negatedistances(ViewParameters *v)
{
    v->front_distance = -v->front_distance;
    v->back_distance = -v->back_distance;
}

// The form's fields point into viewcopy, so current_view stays untouched on cancel (0) and changes
// only after the check passes (1).
int clipmenu()
{
    viewcopy = current_view;
    FormItem items[] = {
        fonoff(2, 1, "Clip left:", 20, &viewcopy.clip_left_on),
        fonoff(2, 2, "Clip right:", 20, &viewcopy.clip_right_on),
        fonoff(2, 3, "Clip top:", 20, &viewcopy.clip_top_on),
        fonoff(2, 4, "Clip bottom:", 20, &viewcopy.clip_bottom_on),
        fonoff(2, 5, "Clip front:", 20, &viewcopy.clip_front_on),
        fonoff(2, 6, "Clip back:", 20, &viewcopy.clip_back_on),
        fonoff(2, 7, "Automatic front:", 20, &viewcopy.auto_front),
        freal(2, 9, "Front distance:", 20, &viewcopy.front_distance),
        freal(2, 10, "Back distance:", 20, &viewcopy.back_distance),
        fbutton(6, 12, "OK", END_ACCEPT),
        fbutton(18, 12, "Cancel", END_CANCEL),
    };
    Form f = fform("Clipping", items, (int16_t)(sizeof items / sizeof items[0]));
    for (;;) {
        // Calls must stay paired around formrun. A rejected entry loops back with stored signs, so
        // this flips them for display again and the form reopens on viewcopy, not a fresh copy.
        negatedistances(&viewcopy);
        if (!formrun(&f))
            return 0;
        negatedistances(&viewcopy);
        // The check runs after the signs are restored, on the values current_view would receive.
        if (test_view_parameters(&viewcopy))
            break;
    }
    current_view = viewcopy;
    picchanged();
    return 1;
}

}
