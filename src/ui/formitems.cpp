// formitems.cpp -- FORMS: the item and form builders.
#include "ui/forms.h"
#include "ui/forms_int.h"
#include <cstring>

namespace facet {

// ---- building forms

FormItem fitem(int16_t kind, int16_t col, int16_t row, const char *label, int16_t fcol)
{
    // Value-initialised, so what a builder does not set stays zero or null; a null parse, for
    // example, makes fieldcheck use the standard parser of the kind.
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
    // Only the address is kept, so the buffer must outlive the form's run.
    it.text = buf;
    // The size counts the closing null: 80 allows 79 typed characters.
    it.size = size;
    return it;
}

// The on/off, choice and integer items all edit one int16_t.
static FormItem fword(int16_t kind, int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var)
{
    FormItem it = fitem(kind, col, row, label, fcol);
    it.ivalue = var;
    return it;
}

FormItem fint(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var, int16_t lo, int16_t hi)
{
    FormItem it = fword(FORM_INT, col, row, label, fcol, var);
    // With lo and hi both 0, intparse allows the full 16-bit range, so a field limited to just 0
    // cannot be asked for this way.
    it.imin = lo;
    it.imax = hi;
    return it;
}

FormItem fonoff(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var)
{
    // fieldreload turns any nonzero value of the variable into 1.
    return fword(FORM_ONOFF, col, row, label, fcol, var);
}

FormItem fchoice(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var, const char *const *choices,
                 int16_t n)
{
    FormItem it = fword(FORM_CHOICE, col, row, label, fcol, var);
    it.choices = choices;
    // n must match the array; fieldreload shows choice 0 when the variable lies outside 0 to n -
    // 1.
    it.nchoices = n;
    return it;
}

FormItem freal(int16_t col, int16_t row, const char *label, int16_t fcol, double *var, double lo, double hi)
{
    FormItem it = fitem(FORM_REAL, col, row, label, fcol);
    it.dvalue = var;
    // Both limits 0, the defaults, mean any finite number.
    it.dmin = lo;
    it.dmax = hi;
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
    // Width and height stay 0, which asks for a size fitted to the items.
    Form f{};
    f.title = title;
    f.items = items;
    f.nitems = n;
    f.draw = draw;
    return f;
}

}
