// expert.cpp -- EXPERT: the expert view settings form.
#include "scene/expert.h"
#include "pipeline/project.h"
#include "services/drawdb.h"

namespace facet {

ViewParameters viewcopy;

// The winding, as seen on the picture, of the faces that back-face removal takes away: choice
// 0 removes faces whose corners run anticlockwise, 1 (the default camera's) clockwise ones,
// which are the faces turned away in drawings and models wound anticlockwise seen from outside.
static const char *const windings[2] = {"anticlockwise", "clockwise"};

// What changed against current_view decides what is derived again.
static void derive(ViewParameters *v)
{
    if ((v->perspective != 0) != (current_view.perspective != 0)) {
        int16_t on = v->perspective ? 1 : 0;
        v->perspective = on;
        v->clip_left_on = v->clip_right_on = v->clip_top_on = v->clip_bottom_on = on;
        v->clip_front_on = v->auto_front = on;
        if (on)
            compute_window(v);
    }
    if (v->film_size != current_view.film_size)
        compute_window(v);
    for (int k = 0; k < 3; k++)
        if (v->target[k] != current_view.target[k] || v->camera[k] != current_view.camera[k]) {
            compute_rotation_angles(v);
            compute_view_distance(v);
            break;
        }
}

int expert()
{
    FormItem items[] = {
        freal(2, 1, "Target x:", 22, &viewcopy.target[0]),
        freal(2, 2, "Target y:", 22, &viewcopy.target[1]),
        freal(2, 3, "Target z:", 22, &viewcopy.target[2]),
        freal(2, 4, "Camera x:", 22, &viewcopy.camera[0]),
        freal(2, 5, "Camera y:", 22, &viewcopy.camera[1]),
        freal(2, 6, "Camera z:", 22, &viewcopy.camera[2]),
        freal(2, 8, "Lens (mm):", 22, &viewcopy.lens),
        freal(2, 9, "Film size (mm):", 22, &viewcopy.film_size),
        freal(2, 10, "Twist (degrees):", 22, &viewcopy.twist, -360, 360),
        freal(2, 11, "Picture fill:", 22, &viewcopy.proj_limit, 0, PROJ_LIMIT_MAX),
        fonoff(2, 13, "Perspective:", 22, &viewcopy.perspective),
        fonoff(2, 14, "Remove back faces:", 22, &viewcopy.proj_mode_a),
        fchoice(2, 15, "Back faces wind:", 22, &viewcopy.proj_mode_b, windings, 2),
        fonoff(2, 16, "Cut crossing faces:", 22, &viewcopy.option_flag),
        fbutton(6, 18, "OK", END_ACCEPT),
        fbutton(18, 18, "Cancel", END_CANCEL),
    };
    Form f = fform("Expert view settings", items, (int16_t)(sizeof items / sizeof items[0]));
    do {
        viewcopy = current_view;
        viewcopy.proj_mode_b = viewcopy.proj_mode_b ? 1 : 0;
        if (!formrun(&f))
            return 0;
        derive(&viewcopy);
    } while (!test_view_parameters(&viewcopy));
    current_view = viewcopy;
    picchanged();
    return 1;
}

}
