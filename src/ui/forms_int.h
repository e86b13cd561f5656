// forms_int.h -- FORMS inside: what the message box, the fields, the screen form and the batch
// form share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "ui/forms.h"

namespace facet {

inline constexpr const char *onword = "on";    // the on/off words shown and answered
inline constexpr const char *offword = "off";

int formonscreen();                        // forms and messages go to the screen (not batch, display up)
void formframe(int16_t col, int16_t row, int16_t w, int16_t h);  // the pixel frame around those cells
int formeditable(const FormItem *it);      // the item edits a variable
int formtyped(const FormItem *it);         // the user types into it
int formfocusable(const FormItem *it);     // it can take the focus
const char *formlabel(const FormItem *it); // its label, or its name (a batch question's words)
std::string formname(const FormItem *it);  // its label without the closing colon
int fieldcheck(FormItem *it);              // checks its typed text; 0 after a message
void fieldstore(FormItem *it);             // stores a checked field into its variable
const char *fieldtext(const FormItem *it); // the text it shows
size_t fieldroom(const FormItem *it);      // characters its typed text may hold
int batchrun(Form *f);                     // runs a form on the standard streams

// Forms nest: a form opened from another's button runs inside it. A frame lives for one run of
// a form, on the screen or in batch. While it does, its form is openform and, on the screen, its
// run is the one the keys and the pointer edit, its window is curwin and the outer form's focus
// mark is hidden; when it ends, the outer form (or the drawing) has all of them back.
struct FormRun;
struct FormFrame {
    Form *form;
    FormRun *onscreen;            // its run on the screen; null in batch
    Window *under;                // curwin when it opened
    FormFrame *outer;             // the frame it runs inside, or null
    int16_t outerfocus = -1;      // the outer run's focused item, hidden while this one runs
    FormFrame(Form *f, FormRun *r);
    ~FormFrame();
    FormFrame(const FormFrame &) = delete;
    FormFrame &operator=(const FormFrame &) = delete;
};

}
