// expert.cpp -- EXPERT: the expert view settings form, and the item builders of the settings forms.
#include "scene/expert.h"
#include "pipeline/project.h"
#include "services/drawdb.h"
#include "shell/display.h"
#include "shell/globals.h"
#include <cstdio>

namespace facet {

ViewParameters viewcopy;

FormItem fitem(int16_t kind, int16_t col, int16_t row, const char *label, int16_t fcol)
{
    FormItem it{};
    it.kind = kind;
    it.col = col;
    it.row = row;
    it.label = label;
    it.fcol = fcol;
    return it;
}

FormItem ftext(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t width, char *buf, int16_t size)
{
    FormItem it = fitem(FORM_TEXT, col, row, label, fcol);
    it.width = width;
    it.text = buf;
    it.size = size;
    return it;
}

FormItem fint(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var, int16_t lo, int16_t hi)
{
    FormItem it = fitem(FORM_INT, col, row, label, fcol);
    it.ivalue = var;
    it.imin = lo;
    it.imax = hi;
    return it;
}

FormItem freal(int16_t col, int16_t row, const char *label, int16_t fcol, double *var, double lo, double hi)
{
    FormItem it = fitem(FORM_REAL, col, row, label, fcol);
    it.dvalue = var;
    it.dmin = lo;
    it.dmax = hi;
    return it;
}

FormItem fonoff(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var)
{
    FormItem it = fitem(FORM_ONOFF, col, row, label, fcol);
    it.ivalue = var;
    return it;
}

FormItem fbutton(int16_t col, int16_t row, const char *label, int16_t ends, FormAction action)
{
    FormItem it = fitem(FORM_BUTTON, col, row, label);
    it.ends = ends;
    it.action = action;
    return it;
}

FormItem fscroll(int16_t col, int16_t row, const char *label, int16_t code, FormAction action)
{
    FormItem it = fitem(FORM_SCROLL, col, row, label);
    it.code = code;
    it.action = action;
    return it;
}

Form fform(const char *title, FormItem *items, int16_t n, FormAction draw)
{
    Form f{};
    f.title = title;
    f.items = items;
    f.nitems = n;
    f.draw = draw;
    return f;
}

void fieldreload(FormItem *it)
{
    switch (it->kind) {
    case FORM_TEXT:
        std::snprintf(it->edit, sizeof it->edit, "%s", it->text ? it->text : "");
        break;
    case FORM_INT:
        it->value = it->ivalue ? *it->ivalue : 0;
        std::snprintf(it->edit, sizeof it->edit, "%d", it->value);
        break;
    case FORM_REAL:
        it->real = it->dvalue ? *it->dvalue : 0;
        std::snprintf(it->edit, sizeof it->edit, "%.10g", it->real);
        break;
    case FORM_ONOFF:
        it->value = (it->ivalue && *it->ivalue) ? 1 : 0;
        break;
    default: break;
    }
}

int16_t formdrawable()
{
    return (openform && !batch && dispon && screen && curwin) ? 1 : 0;
}

static const char *const windings[2] = {"clockwise", "anticlockwise"};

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
        freal(2, 1, "Target x:", 20, &viewcopy.target[0]),
        freal(2, 2, "Target y:", 20, &viewcopy.target[1]),
        freal(2, 3, "Target z:", 20, &viewcopy.target[2]),
        freal(2, 4, "Camera x:", 20, &viewcopy.camera[0]),
        freal(2, 5, "Camera y:", 20, &viewcopy.camera[1]),
        freal(2, 6, "Camera z:", 20, &viewcopy.camera[2]),
        freal(2, 8, "Lens (mm):", 20, &viewcopy.lens),
        freal(2, 9, "Film size (mm):", 20, &viewcopy.film_size),
        freal(2, 10, "Twist (degrees):", 20, &viewcopy.twist, -360, 360),
        freal(2, 11, "Picture fill:", 20, &viewcopy.proj_limit, 0, 100),
        fonoff(2, 13, "Perspective:", 20, &viewcopy.perspective),
        fonoff(2, 14, "Remove back faces:", 22, &viewcopy.proj_mode_a),
        fitem(FORM_CHOICE, 2, 15, "Back faces wind:", 22),
        fonoff(2, 16, "Cut crossing faces:", 22, &viewcopy.option_flag),
        fbutton(6, 18, "OK", END_ACCEPT),
        fbutton(18, 18, "Cancel", END_CANCEL),
    };
    FormItem &wind = items[12];
    wind.ivalue = &viewcopy.proj_mode_b;
    wind.choices = windings;
    wind.nchoices = 2;
    Form f = fform("Expert view settings", items, (int16_t)(sizeof items / sizeof items[0]));
    do {
        viewcopy = current_view;
        viewcopy.proj_mode_b = viewcopy.proj_mode_b ? 1 : 0;
        if (!formrun(&f))
            return 0;
        derive(&viewcopy);
    } while (!test_view_parameters(&viewcopy));
    current_view = viewcopy;
    picstale = 1;
    return 1;
}

}
