// forms.h -- FORMS: messages and small modal forms for every command.
// Commands call message() for errors and notices, and describe their dialogs as data (a Form of
// FormItems) run with formrun(). On the screen a form is a framed box; in batch mode it asks its
// fields on the standard error stream and reads one line a field from the standard input.
//
// How a form works:
//  - Items are placed in text cells relative to the form's inner top-left corner (col, row).
//  - Editable items (text, integer, real, on/off, choice) edit the variable they point at,
//    usually a working copy: nothing is written there until the form is accepted (or formtake
//    is called), and a cancelled form leaves every variable unchanged.
//  - Tab / Down move to the next item, Up / Shift-Tab (Up) to the previous; Left / Right or
//    Space change on/off and choice items; Enter accepts (every field is checked first: a bad
//    field gets a message, shows its last good value again and the form stays open on it); Esc
//    cancels. A click selects an
//    item, presses a button, toggles on/off, steps a choice or picks a list row.
//  - A typed field with the focus is highlighted and shows the typing cursor after its text
//    (the end of a text longer than the field); the first character typed replaces the text,
//    Left / Right keep it to go on typing at its end.
//  - A list with the focus boxes its current row (the item's value word, from 1): Up / Down
//    move it (scrolling through the form's line scroll control at the top or bottom), PgUp /
//    PgDn press the page scroll controls, Space picks the row, Enter picks it and accepts the
//    form; a click makes its row current and picks it.
//    Keep the column just left and just right of a list free for the box.
//  - While the form is open, curwin is the form's window (text origin wtcol, wtrow), so that
//    list callbacks can draw their rows with disptext into it.
#pragma once
#include <cstdint>
#include <string>

namespace facet {

struct Window;
struct Form;
struct FormItem;

// Item kinds.
enum FormKind : int16_t {
    FORM_LABEL = 0,    // fixed text, not editable
    FORM_TEXT = 1,     // edits the char buffer `text` of `size` bytes
    FORM_INT = 2,      // edits the int16_t `ivalue`, limited to imin..imax
    FORM_REAL = 3,     // edits the double `dvalue`, limited to dmin..dmax
    FORM_ONOFF = 4,    // edits the int16_t `ivalue`: 0 off, 1 on (shown "on"/"off")
    FORM_CHOICE = 5,   // edits the int16_t `ivalue`: an index into choices[0..nchoices-1]
    FORM_BUTTON = 6,   // a push button; `ends` says what pressing it does
    FORM_LIST = 7,     // `width` x `height` cells of list rows drawn by the form's `draw`
    FORM_SCROLL = 8,   // a scroll control (shown as its label); calls `action` with its `code`
};

// What pressing a button does (FormItem::ends).
enum FormEnd : int16_t {
    END_ACCEPT = 1,    // check and take every field, end the form: formrun returns 1
    END_CANCEL = 0,    // end the form leaving every variable unchanged: formrun returns 0
    END_STAY = -1,     // call `action` and keep the form open
    END_AFTER = 2,     // call `action` (which may set a flag of its own and call formtake),
                       // then end the form: formrun returns 2
};

// The state handed to list, scroll and button callbacks. `code` is the one word they read:
// the list row picked (from 1) or the scroll code (1 line up, 2 line down, 3 page up, 4 page down).
struct FormState {
    Form *form;        // the open form
    FormItem *item;    // the item that called
    int16_t code;      // row picked or scroll code
};

// What a list's action returns when its pick keeps the form open (a directory entered) rather
// than ending it on Enter.
constexpr int LIST_STAY = 2;

using FormParse = int (*)(FormItem *item, const char *text);   // checks a typed text; nonzero accepts
using FormAction = int (*)(FormState *state);                   // list/scroll/button/draw; 1 handled

// One item of a form. Only the fields of its kind matter; leave the others zero.
struct FormItem {
    int16_t kind;                  // FormKind
    int16_t col, row;              // position of the label, cells from the form's inner top-left
    const char *label;             // label text (buttons and scroll controls: their face), may be null
    int16_t fcol;                  // column of the field; 0: just after the label and one blank
    int16_t width;                 // field width in columns (0: a fitting default); lists: columns
    int16_t height;                // lists: number of rows
    char *text;                    // FORM_TEXT: the variable
    int16_t size;                  // FORM_TEXT: its buffer size (holds size - 1 characters)
    int16_t *ivalue;               // FORM_INT, FORM_ONOFF, FORM_CHOICE: the variable
    int16_t imin, imax;            // FORM_INT: allowed range (both 0: any 16-bit value)
    double *dvalue;                // FORM_REAL: the variable
    double dmin, dmax;             // FORM_REAL: allowed range (both 0: any finite value)
    const char *const *choices;    // FORM_CHOICE: the texts of the choices
    int16_t nchoices;              // FORM_CHOICE: their count
    FormParse parse;               // optional own check of a typed field (call textparse/intparse first)
    FormAction action;             // button press, list pick, scroll step, on/off or choice changed
    int16_t code;                  // FORM_SCROLL: its scroll code 1..4
    int16_t ends;                  // FORM_BUTTON: FormEnd; FORM_TEXT/INT/REAL: END_STAY makes Enter
                                   // in the field check it (its parser acts) and keep the form open
    int16_t value;                 // the item's value word: intparse leaves the parsed integer here;
                                   // lists: the current row (from 1)
    double real;                   // realparse leaves the parsed real here
    const char *name;              // the field's name in messages when it has no label
    std::string edit{};            // service-owned: the text being typed into the field
};

// A form: a title, a size and its items (kept by the caller, usually a static table filled
// with the addresses of the working copies just before formrun).
struct Form {
    const char *title;             // shown in the title line; may be null
    int16_t width, height;         // inner size in cells; 0: fitted to the items
    FormItem *items;               // the items
    int16_t nitems;                // their count
    FormAction draw;               // optional: draws list rows and extras after the form is drawn
    FormAction check;              // optional: last check on acceptance; 0 keeps the form open
};

extern int16_t inredraw;           // 1 while a caller has formredraw redraw the open form
extern Form *openform;             // the form being run, null when none
extern int16_t noanswer;           // set when a batch question met the end of the standard input
                                   // (the script clears it before each command)

// Messages
void message(const char *text);    // notemsg: shows a text until a key or click; stderr in batch mode; $FACET_LOG
int messagebox(const char *text);  // the box of a message (the notify hook); 0 when there is no screen

// Forms
int formrun(Form *form);           // runs a modal form: 1 accepted (2: END_AFTER button), 0 cancelled
void formtake();                   // takes the typed texts of the open form into their variables
void formredraw(Window *window);   // redraws the fields of the open form shown in window
void fieldshow(FormItem *item);    // redisplays one field of the open form
int textparse(FormItem *item, const char *text);  // standard check of a text field; nonzero accepts
int formline(std::string &line);   // batch mode: one answer line from the standard input, no line
                                   // end, ending the question's line; 0 at the end of the input
                                   // (noanswer set)
int intparse(FormItem *item, const char *text);   // parses an integer into item->value; nonzero when good
int realparse(FormItem *item, const char *text);  // parses a real into item->real; nonzero when good
void fieldreload(FormItem *item);  // the field takes its variable's value again (show it with fieldshow)
int16_t formdrawable();            // 1 when an open form is on the screen: callbacks may draw into curwin

// Building forms: each returns a zeroed item (or form) with the fields of its kind filled in.
FormItem fitem(int16_t kind, int16_t col, int16_t row, const char *label, int16_t fcol = 0);
FormItem ftext(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t width, char *buf,
               int16_t size);
FormItem fint(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var, int16_t lo,
              int16_t hi);
FormItem freal(int16_t col, int16_t row, const char *label, int16_t fcol, double *var, double lo = 0,
               double hi = 0);
FormItem fonoff(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var);
FormItem fchoice(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var,
                 const char *const *choices, int16_t n);
FormItem fbutton(int16_t col, int16_t row, const char *label, int16_t ends, FormAction action = nullptr);
FormItem fscroll(int16_t col, int16_t row, const char *label, int16_t code, FormAction action);
Form fform(const char *title, FormItem *items, int16_t n, FormAction draw = nullptr);

}
