// expert.h -- EXPERT: the expert view settings form (View menu). Edits a working copy of
// current_view and commits it only when accepted and test_view_parameters passes.
// Also holds the small item builders that every settings form of this folder uses.
#pragma once
#include <cstdint>
#include "geometry/trans3d.h"
#include "services/forms.h"

namespace facet {

extern ViewParameters viewcopy;    // working copy of current_view (also used by clipmenu)

int expert();                      // 0 when cancelled, else 1

// ---- Form items of the settings forms (a zeroed item with the fields of its kind) -------
FormItem fitem(int16_t kind, int16_t col, int16_t row, const char *label, int16_t fcol = 0);
FormItem ftext(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t width, char *buf,
               int16_t size);
FormItem fint(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var, int16_t lo,
              int16_t hi);
FormItem freal(int16_t col, int16_t row, const char *label, int16_t fcol, double *var, double lo = 0,
               double hi = 0);
FormItem fonoff(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var);
FormItem fbutton(int16_t col, int16_t row, const char *label, int16_t ends, FormAction action = nullptr);
FormItem fscroll(int16_t col, int16_t row, const char *label, int16_t code, FormAction action);
Form fform(const char *title, FormItem *items, int16_t n, FormAction draw = nullptr);
void fieldreload(FormItem *item);  // an open form's field shows its variable again
int16_t formdrawable();            // 1 when an open form is on the screen: callbacks may draw into curwin

}
