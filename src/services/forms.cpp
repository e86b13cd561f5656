// forms.cpp -- FORMS: message boxes and the modal form toolkit. On the screen a form is a framed
// box of items edited with the keys and the pointer; in batch mode its fields are asked on the
// standard error stream and answered one line each on the standard input.
#include "services/forms.h"
#include "platform/input.h"
#include "services/drawdb.h"
#include "shell/display.h"
#include "shell/event.h"
#include "shell/globals.h"
#include "shell/keyboard.h"
#include "shell/pointer.h"
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace facet {

int16_t inredraw = 0;
Form *openform = nullptr;
int16_t noanswer = 0;

static const char *const onword = "on";
static const char *const offword = "off";

// ---- the log and the message box

static void logline(const char *text)
{
    const char *path = std::getenv("FACET_LOG");
    if (path == nullptr || *path == 0)
        return;
    if (FILE *fp = std::fopen(path, "a")) {
        std::fprintf(fp, "%s\n", text);
        std::fclose(fp);
    }
}

static int onscreen() { return !batch && dispon && screen != nullptr; }

int16_t formdrawable() { return (openform && onscreen() && curwin) ? 1 : 0; }

// Splits a text into lines of at most w columns, breaking at blanks where it can.
static std::vector<std::string> wrap(const char *text, size_t w)
{
    std::vector<std::string> lines;
    std::string cur;
    for (const char *p = text;; p++) {
        if (*p == '\n' || *p == 0 || cur.size() >= w) {
            if (cur.size() >= w && *p != '\n' && *p != 0) {
                size_t cut = cur.rfind(' ');
                std::string rest;
                if (cut != std::string::npos && cut > 0) {
                    rest = cur.substr(cut + 1);
                    cur.resize(cut);
                }
                lines.push_back(cur);
                cur = rest;
                p--;
                continue;
            }
            lines.push_back(cur);
            cur.clear();
            if (*p == 0)
                break;
            continue;
        }
        cur += *p;
    }
    return lines;
}

// The pixel frame around the cells (col, row) .. (col + w - 1, row + h - 1).
static void frame(int16_t col, int16_t row, int16_t w, int16_t h)
{
    int16_t cw = screen->colwidth, ch = screen->rowheight;
    int16_t L = (int16_t)(col * cw + cw / 2), R = (int16_t)((col + w) * cw - cw / 2);
    int16_t T = (int16_t)(row * ch + ch / 2), B = (int16_t)((row + h) * ch - ch / 2);
    const uint16_t s = 0xFFFF;
    displine(L, T, R, T, 7, s);
    displine(R, T, R, B, 7, s);
    displine(R, B, L, B, 7, s);
    displine(L, B, L, T, 7, s);
}

// Waits for a key or a click (or the end of the run).
static void waitdismiss()
{
    for (;;) {
        if (quitflag)
            return;
        int16_t key;
        if (keyprobe(&key))
            return;
        PtrEvent pe;
        if (ptrprobe(&pe) && pe.buttons > 0) {
            // wait for the release, so that the click does not reach what lies below
            return;
        }
    }
}

void (*msgbefore)();

void message(const char *text)
{
    logline(text);
    if (!onscreen()) {
        if (msgbefore)
            msgbefore();
        std::fprintf(stderr, "%s\n", text);
        return;
    }
    int16_t cols = screen->cols, rows = screen->rows;
    auto lines = wrap(text, (size_t)(cols - 8));
    lines.push_back("");
    lines.push_back("(press a key or click)");
    int16_t w = 0;
    for (auto &l : lines)
        w = (int16_t)std::max<size_t>(w, l.size());
    w = (int16_t)(w + 4);
    int16_t h = (int16_t)(lines.size() + 2);
    if (h > rows - 2)
        h = (int16_t)(rows - 2);
    int16_t col = (int16_t)((cols - w) / 2), row = (int16_t)((rows - h) / 2);
    int16_t cur = curson;
    if (cur)
        clrcurs();
    dispush(col, row, w, h);
    dispbox(col, row, w, h, 0);
    frame(col, row, w, h);
    for (int16_t i = 0; i < (int16_t)lines.size() && i < h - 2; i++)
        disptext((int16_t)(col + 2), (int16_t)(row + 1 + i), i >= (int16_t)lines.size() - 1 ? 2 : 0, 0,
                 lines[i].c_str());
    waitdismiss();
    dispop();
    if (cur)
        drawcurs(&curpos);
}

// ---- parsing

static int editable(const FormItem *it)
{
    return it->kind == FORM_TEXT || it->kind == FORM_INT || it->kind == FORM_REAL || it->kind == FORM_ONOFF ||
           it->kind == FORM_CHOICE;
}

// Fields the user types into.
static int typed(const FormItem *it)
{
    return it->kind == FORM_TEXT || it->kind == FORM_INT || it->kind == FORM_REAL;
}

static int focusable(const FormItem *it)
{
    return editable(it) || it->kind == FORM_BUTTON || it->kind == FORM_SCROLL || it->kind == FORM_LIST;
}

static const char *labelof(const FormItem *it) { return it->label ? it->label : "the field"; }

// The field's name in a message: its label without the closing colon (the message adds its own).
static std::string nameof(const FormItem *it)
{
    std::string n = labelof(it);
    while (!n.empty() && (n.back() == ':' || n.back() == ' '))
        n.pop_back();
    return n.empty() ? "the field" : n;
}

int textparse(FormItem *item, const char *text)
{
    size_t n = std::strlen(text);
    if (item->kind == FORM_TEXT && item->size > 0 && n > (size_t)item->size - 1) {
        char m[160];
        std::snprintf(m, sizeof m, "%s: at most %d characters, please.", nameof(item).c_str(), item->size - 1);
        message(m);
        return 0;
    }
    for (const char *p = text; *p; p++)
        if ((unsigned char)*p < 0x20) {
            message("Only printable characters, please.");
            return 0;
        }
    return 1;
}

int intparse(FormItem *item, const char *text)
{
    char *end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 10);
    while (end && *end == ' ')
        end++;
    int16_t lo = item->imin, hi = item->imax;
    if (lo == 0 && hi == 0)
        lo = INT16_MIN, hi = INT16_MAX;
    char m[160];
    if (end == text || *text == 0 || (end && *end) || errno) {
        std::snprintf(m, sizeof m, "%s: \"%s\" is not a whole number.", nameof(item).c_str(), text);
        message(m);
        return 0;
    }
    if (v < lo || v > hi) {
        std::snprintf(m, sizeof m, "%s: %ld is out of range (%d to %d).", nameof(item).c_str(), v, lo, hi);
        message(m);
        return 0;
    }
    item->value = (int16_t)v;
    return 1;
}

int realparse(FormItem *item, const char *text)
{
    char *end = nullptr;
    double v = std::strtod(text, &end);
    while (end && *end == ' ')
        end++;
    char m[160];
    if (end == text || *text == 0 || (end && *end) || !std::isfinite(v)) {
        std::snprintf(m, sizeof m, "%s: \"%s\" is not a number.", nameof(item).c_str(), text);
        message(m);
        return 0;
    }
    if ((item->dmin != 0 || item->dmax != 0) && (v < item->dmin || v > item->dmax)) {
        std::snprintf(m, sizeof m, "%s: %g is out of range (%g to %g).", nameof(item).c_str(), v, item->dmin, item->dmax);
        message(m);
        return 0;
    }
    item->real = v;
    return 1;
}

// Checks the typed text of one field: its own parser (which calls the standard one first),
// else the standard parser of its kind.
static int fieldcheck(FormItem *it)
{
    if (!editable(it) || it->kind == FORM_ONOFF || it->kind == FORM_CHOICE)
        return 1;
    if (it->parse)
        return it->parse(it, it->edit.c_str()) != 0;
    switch (it->kind) {
    case FORM_INT: return intparse(it, it->edit.c_str());
    case FORM_REAL: return realparse(it, it->edit.c_str());
    default: return textparse(it, it->edit.c_str());
    }
}

// Stores a checked field into its variable.
static void fieldstore(FormItem *it)
{
    switch (it->kind) {
    case FORM_TEXT:
        if (it->text && it->size > 0) {
            std::strncpy(it->text, it->edit.c_str(), (size_t)it->size - 1);
            it->text[it->size - 1] = 0;
        }
        break;
    case FORM_INT:
    case FORM_ONOFF:
    case FORM_CHOICE:
        if (it->ivalue)
            *it->ivalue = it->value;
        break;
    case FORM_REAL:
        if (it->dvalue)
            *it->dvalue = it->real;
        break;
    default: break;
    }
}

// Loads the field's edit text and value word from its variable.
void fieldreload(FormItem *it)
{
    it->edit.clear();
    char number[32];
    switch (it->kind) {
    case FORM_TEXT:
        if (it->text)
            it->edit = it->text;
        break;
    case FORM_INT:
        it->value = it->ivalue ? *it->ivalue : 0;
        it->edit = std::to_string(it->value);
        break;
    case FORM_REAL:
        it->real = it->dvalue ? *it->dvalue : 0;
        if (it->real == 0)
            it->real = 0;      // a negated zero shows as 0, not -0
        std::snprintf(number, sizeof number, "%.10g", it->real);
        it->edit = number;
        break;
    case FORM_ONOFF:
        it->value = (it->ivalue && *it->ivalue) ? 1 : 0;
        break;
    case FORM_CHOICE:
        it->value = it->ivalue ? *it->ivalue : 0;
        if (it->value < 0 || it->value >= it->nchoices)
            it->value = 0;
        break;
    default: break;
    }
}

// The text a field shows.
static const char *fieldtext(const FormItem *it)
{
    switch (it->kind) {
    case FORM_ONOFF: return it->value ? onword : offword;
    case FORM_CHOICE: return (it->choices && it->nchoices > 0) ? it->choices[it->value] : "";
    default: return it->edit.c_str();
    }
}

// Characters a field's typed text may hold: a text field its variable's, a number enough.
static size_t fieldroom(const FormItem *it)
{
    return it->kind == FORM_TEXT ? (size_t)(it->size > 0 ? it->size - 1 : 0) : 40;
}

// ---- the open form on the screen

struct FormRun {
    Form *form;
    Window *win;
    int16_t col, row, w, h;      // inner area in cells
    int16_t focus;               // focused item, -1 none
    int16_t fresh;               // the focused field is replaced by the next typed character
    const FormItem *boxitem;     // the list whose current row is boxed on the screen, or null
    int16_t boxrow;              // that row (from 1)
    int16_t drawing;             // 1 while the form's draw callback runs
};
static FormRun *run = nullptr;

static int16_t fieldcol(const FormItem *it)
{
    if (it->fcol)
        return it->fcol;
    return (int16_t)(it->col + (it->label ? (int16_t)std::strlen(it->label) + 1 : 0));
}

static int16_t fieldwidth(const FormItem *it)
{
    if (it->width > 0)
        return it->width;
    switch (it->kind) {
    case FORM_TEXT: return (int16_t)std::min(it->size > 1 ? it->size - 1 : 20, 30);
    case FORM_INT: return 7;
    case FORM_REAL: return 12;
    case FORM_ONOFF: return 3;
    case FORM_CHOICE: {
        int16_t w = 1;
        for (int16_t i = 0; i < it->nchoices; i++)
            w = (int16_t)std::max<size_t>(w, std::strlen(it->choices[i]));
        return w;
    }
    default: return 0;
    }
}

// The box around a list row (from 1) in screen pixels: along the row's top and bottom pixel lines,
// its sides in the middle of the free columns just left and right of the list.
static void rowbox(const FormItem *it, int16_t lrow, int16_t colour)
{
    int16_t cw = screen->colwidth, ch = screen->rowheight;
    int16_t L = (int16_t)((run->col + it->col - 1) * cw + cw / 2);
    int16_t R = (int16_t)((run->col + it->col + it->width) * cw + cw / 2);
    int16_t T = (int16_t)((run->row + it->row + lrow - 1) * ch), B = (int16_t)(T + ch - 1);
    const uint16_t s = 0xFFFF;
    displine(L, T, R, T, colour, s);
    displine(R, T, R, B, colour, s);
    displine(R, B, L, B, colour, s);
    displine(L, B, L, T, colour, s);
}

// A callback may have drawn the list rows anew without the form: the row box goes back on top.
static void boxagain()
{
    if (run->boxitem && run->boxrow > 0)
        rowbox(run->boxitem, run->boxrow, 7);
}

// The form's draw callback (list rows and extras), then the box of the focused list's current
// row again, since the rows drawn anew cover it.
static void drawextras()
{
    if (run->form->draw) {
        run->drawing = 1;
        FormState st = {run->form, nullptr, 0};
        run->form->draw(&st);
        run->drawing = 0;
    }
    boxagain();
}

// A list with the focus shows its current row (item->value) in a box; the rows themselves belong
// to the form's draw callback. A box that moves or goes is wiped, and the rows drawn again to mend
// the letters it crossed.
static void listshow(const FormItem *it, int lit)
{
    int16_t lrow = (lit && it->value >= 1 && it->value <= it->height) ? it->value : 0;
    if (run->boxitem == it && run->boxrow != lrow) {
        rowbox(it, run->boxrow, 0);
        run->boxitem = nullptr;
        run->boxrow = 0;
        if (!run->drawing)
            drawextras();
    }
    if (lrow) {
        run->boxitem = it;
        run->boxrow = lrow;
        rowbox(it, lrow, 7);
    }
}

// A typed field: highlighted while it has the focus, with the typing cursor (a bar along the
// bottom of the cell) just after the text. A text longer than the field shows its end while it
// is edited.
static void typedshow(const FormItem *it, int16_t col, int16_t row, int lit)
{
    int16_t w = fieldwidth(it);
    const char *text = fieldtext(it);
    if (!lit || w <= 0) {
        disptext(col, row, (int16_t)lit, w, text);
        return;
    }
    int16_t n = (int16_t)std::strlen(text);
    int16_t skip = n >= w ? (int16_t)(n - w + 1) : 0;
    disptext(col, row, 1, w, text + skip);
    int16_t cw = screen->colwidth, ch = screen->rowheight;
    dispgbox((int16_t)((col + n - skip) * cw), (int16_t)((row + 1) * ch - 4), cw, 3, 0);
}

void fieldshow(FormItem *it)
{
    if (run == nullptr || !onscreen())
        return;
    int16_t c = run->col, r = run->row;
    int lit = (run->focus >= 0 && &run->form->items[run->focus] == it) ? 1 : 0;
    switch (it->kind) {
    case FORM_LABEL:
        if (it->label)
            disptext((int16_t)(c + it->col), (int16_t)(r + it->row), 0, 0, it->label);
        break;
    case FORM_BUTTON:
    case FORM_SCROLL: {
        std::string face = std::string("[") + (it->label ? it->label : "") + "]";
        disptext((int16_t)(c + it->col), (int16_t)(r + it->row), (int16_t)lit, 0, face.c_str());
        break;
    }
    case FORM_LIST:
        listshow(it, lit);
        break;
    default:
        if (it->label)
            disptext((int16_t)(c + it->col), (int16_t)(r + it->row), 0, 0, it->label);
        if (typed(it))
            typedshow(it, (int16_t)(c + fieldcol(it)), (int16_t)(r + it->row), lit);
        else
            disptext((int16_t)(c + fieldcol(it)), (int16_t)(r + it->row), (int16_t)lit, fieldwidth(it),
                     fieldtext(it));
        break;
    }
}

void formredraw(Window *)
{
    if (run == nullptr || !onscreen())
        return;
    for (int16_t i = 0; i < run->form->nitems; i++)
        fieldshow(&run->form->items[i]);
    if (!inredraw)
        drawextras();
}

static void formdraw()
{
    Form *f = run->form;
    dispbox((int16_t)(run->col - 1), (int16_t)(run->row - 1), (int16_t)(run->w + 2), (int16_t)(run->h + 2), 0);
    frame((int16_t)(run->col - 1), (int16_t)(run->row - 1), (int16_t)(run->w + 2), (int16_t)(run->h + 2));
    if (f->title) {
        std::string t = std::string(" ") + f->title + " ";
        int16_t tc = (int16_t)(run->col + (run->w - (int16_t)t.size()) / 2);
        disptext(tc, (int16_t)(run->row - 1), 1, 0, t.c_str());
    }
    inredraw = 1;
    formredraw(run->win);
    inredraw = 0;
    drawextras();
}

// Fits the form's inner size to its items when it is not given.
static void formsize(Form *f, int16_t *w, int16_t *h)
{
    int16_t mw = f->title ? (int16_t)(std::strlen(f->title) + 2) : 0, mh = 0;
    for (int16_t i = 0; i < f->nitems; i++) {
        const FormItem *it = &f->items[i];
        int16_t right = it->col;
        if (it->kind == FORM_BUTTON || it->kind == FORM_SCROLL || it->kind == FORM_LABEL)
            right = (int16_t)(it->col + (it->label ? std::strlen(it->label) : 0) + 2);
        else if (it->kind == FORM_LIST)
            right = (int16_t)(it->col + it->width);
        else
            right = (int16_t)(fieldcol(it) + fieldwidth(it));
        mw = std::max(mw, right);
        mh = std::max<int16_t>(mh, (int16_t)(it->row + (it->kind == FORM_LIST ? it->height : 1)));
    }
    *w = f->width > 0 ? f->width : (int16_t)(mw + 1);
    *h = f->height > 0 ? f->height : mh;
}

// Moves the focus, checking the field being left first. 0 when the field refused.
static int setfocus(int16_t to)
{
    if (to == run->focus)
        return 1;
    if (run->focus >= 0) {
        FormItem *old = &run->form->items[run->focus];
        if (!fieldcheck(old)) {
            run->fresh = 1;     // the next typed character starts the answer afresh
            return 0;
        }
        int16_t was = run->focus;
        run->focus = to;
        fieldshow(&run->form->items[was]);
    } else {
        run->focus = to;
    }
    run->fresh = 1;
    if (to >= 0)
        fieldshow(&run->form->items[to]);
    return 1;
}

static void stepfocus(int dir)
{
    int16_t n = run->form->nitems;
    int16_t i = run->focus;
    for (int16_t k = 0; k < n; k++) {
        i = (int16_t)((i + dir + n) % n);
        if (focusable(&run->form->items[i])) {
            setfocus(i);
            return;
        }
    }
}

static int checkall()
{
    Form *f = run->form;
    for (int16_t i = 0; i < f->nitems; i++)
        if (!fieldcheck(&f->items[i])) {
            setfocus(i);
            run->fresh = 1;
            return 0;
        }
    if (f->check) {
        FormState st = {f, nullptr, 0};
        if (!f->check(&st))
            return 0;
    }
    return 1;
}

void formtake()
{
    if (openform == nullptr)
        return;
    for (int16_t i = 0; i < openform->nitems; i++) {
        FormItem *it = &openform->items[i];
        if (editable(it) && fieldcheck(it))
            fieldstore(it);
    }
}

// Result of one user action: -2 go on, else the form's result.
constexpr int GO_ON = -2;

static int press(FormItem *it, int16_t code)
{
    FormState st = {run->form, it, code};
    switch (it->kind) {
    case FORM_BUTTON:
        if (it->ends == END_ACCEPT) {
            if (it->action && !it->action(&st))
                return GO_ON;
            return checkall() ? 1 : GO_ON;
        }
        if (it->ends == END_CANCEL) {
            if (it->action)
                it->action(&st);
            return 0;
        }
        if (it->action)
            it->action(&st);
        return it->ends == END_AFTER ? 2 : GO_ON;
    case FORM_SCROLL:
        st.code = it->code;
        if (it->action)
            it->action(&st);
        return GO_ON;
    case FORM_LIST:
        if (it->action && code > 0)
            it->action(&st);
        return GO_ON;
    case FORM_ONOFF:
        it->value = (int16_t)!it->value;
        fieldshow(it);
        return GO_ON;
    case FORM_CHOICE:
        if (it->nchoices > 0)
            it->value = (int16_t)((it->value + 1) % it->nchoices);
        fieldshow(it);
        return GO_ON;
    default:
        return GO_ON;
    }
}

// Which item holds the cell (col, row) of the screen? Lists also give the row (from 1).
static int16_t itemat(int16_t col, int16_t row, int16_t *listrow)
{
    Form *f = run->form;
    int16_t c = (int16_t)(col - run->col), r = (int16_t)(row - run->row);
    for (int16_t i = 0; i < f->nitems; i++) {
        const FormItem *it = &f->items[i];
        if (it->kind == FORM_LIST) {
            if (r >= it->row && r < it->row + it->height && c >= it->col && c < it->col + it->width) {
                *listrow = (int16_t)(r - it->row + 1);
                return i;
            }
            continue;
        }
        if (r != it->row || !focusable(it))
            continue;
        int16_t left = it->col, right;
        if (it->kind == FORM_BUTTON || it->kind == FORM_SCROLL)
            right = (int16_t)(it->col + (it->label ? std::strlen(it->label) : 0) + 2);
        else
            right = (int16_t)(fieldcol(it) + fieldwidth(it));
        if (c >= left && c < right)
            return i;
    }
    return -1;
}

// Key codes the form reads besides the characters.
constexpr int16_t KEY_UP = 0xC8, KEY_DOWN = 0xD0, KEY_LEFT = 0xCB, KEY_RIGHT = 0xCD;
constexpr int16_t KEY_PGUP = 0xC9, KEY_PGDN = 0xD1, KEY_SHIFTTAB = 0x8F;

// Steps the list through the form's scroll control of that code, when the form has one.
static void listscroll(int16_t code)
{
    for (int16_t i = 0; i < run->form->nitems; i++) {
        FormItem *s = &run->form->items[i];
        if (s->kind == FORM_SCROLL && s->code == code) {
            press(s, 0);
            return;
        }
    }
}

// Keys of a list that has the focus: Up and Down move the current row (scrolling the list a line
// at its top or bottom), PgUp and PgDn scroll a page, Space picks the current row. Enter still
// accepts the form, as a click on a row followed by Enter expects.
// 1 when the key was the list's.
static int listkey(FormItem *it, int16_t key, int *result)
{
    switch (key) {
    case KEY_UP:
        if (it->value > 1)
            it->value--;
        else
            listscroll(1);
        break;
    case KEY_DOWN:
        if (it->value < it->height)
            it->value++;
        else
            listscroll(2);
        break;
    case KEY_PGUP: listscroll(3); break;
    case KEY_PGDN: listscroll(4); break;
    case ' ':
        *result = press(it, it->value);
        break;
    default:
        return 0;
    }
    fieldshow(it);
    return 1;
}

static int onkey(int16_t key)
{
    FormItem *it = run->focus >= 0 ? &run->form->items[run->focus] : nullptr;
    int result = GO_ON;
    if (it && it->kind == FORM_LIST && listkey(it, key, &result))
        return result;
    switch (key) {
    case 27:
    case 3:
        return 0;
    case 13:
    case 10:
        if (it && (it->kind == FORM_BUTTON || it->kind == FORM_SCROLL))
            return press(it, 0);
        if (it && it->ends == END_STAY && editable(it)) {
            fieldcheck(it);
            run->fresh = 1;
            fieldshow(it);
            return GO_ON;
        }
        return checkall() ? 1 : GO_ON;
    case 9:
    case KEY_DOWN:
        stepfocus(1);
        return GO_ON;
    case KEY_UP:
    case KEY_SHIFTTAB:
        stepfocus(-1);
        return GO_ON;
    default:
        break;
    }
    if (it == nullptr)
        return GO_ON;
    if (it->kind == FORM_ONOFF || it->kind == FORM_CHOICE) {
        if (key == ' ' || key == KEY_LEFT || key == KEY_RIGHT) {
            if (it->kind == FORM_CHOICE && key == KEY_LEFT && it->nchoices > 0)
                it->value = (int16_t)((it->value + it->nchoices - 2) % it->nchoices);
            return press(it, 0);
        }
        return GO_ON;
    }
    if (it->kind == FORM_BUTTON && key == ' ')
        return press(it, 0);
    if (typed(it)) {
        if (key == KEY_LEFT || key == KEY_RIGHT) {
            // keeps the text: what is typed next goes on at its end
        } else if (key == 8) {
            if (!it->edit.empty())
                it->edit.pop_back();
        } else if (key >= 0x20 && key < 0x7F) {
            if (run->fresh)
                it->edit.clear();
            if (it->edit.size() < fieldroom(it))   // the field takes no more: typing stops
                it->edit += (char)key;
        } else {
            return GO_ON;
        }
        run->fresh = 0;
        fieldshow(it);
    }
    return GO_ON;
}

static int onclick(int16_t x, int16_t y)
{
    int16_t col = (int16_t)((int32_t)x * screen->cols / screen->xdots);
    int16_t row = (int16_t)((int32_t)y * screen->rows / screen->ydots);
    int16_t lrow = 0;
    int16_t i = itemat(col, row, &lrow);
    if (i < 0)
        return GO_ON;
    FormItem *it = &run->form->items[i];
    if (it->kind == FORM_BUTTON && it->ends == END_CANCEL)
        return press(it, lrow);     // cancelling needs no good field: nothing is taken
    if (!setfocus(i))
        return GO_ON;
    if (typed(it))
        return GO_ON;
    if (it->kind == FORM_LIST) {
        it->value = lrow;
        fieldshow(it);
    }
    return press(it, lrow);
}

static int screenrun(Form *f)
{
    FormRun r = {};
    r.form = f;
    formsize(f, &r.w, &r.h);
    r.w = std::min<int16_t>(r.w, (int16_t)(screen->cols - 2));
    r.h = std::min<int16_t>(r.h, (int16_t)(screen->rows - 4));
    r.col = (int16_t)((screen->cols - r.w) / 2);
    r.row = (int16_t)((screen->rows - r.h) / 2);
    r.focus = -1;
    for (int16_t i = 0; i < f->nitems; i++)
        if (f->items[i].kind == FORM_LIST)
            f->items[i].value = 1;     // the current row starts at the top
    int16_t cw = screen->colwidth, ch = screen->rowheight;
    r.win = winmake((int16_t)(r.col * cw), (int16_t)(r.row * ch), (int16_t)((r.col + r.w) * cw - 1),
                    (int16_t)((r.row + r.h) * ch - 1), nullptr);
    r.win->wtcol = r.col;
    r.win->wtrow = r.row;
    r.win->wtcols = r.w;
    r.win->wtrows = r.h;
    Window *oldwin = curwin;
    FormRun *oldrun = run;
    Form *oldform = openform;
    run = &r;
    openform = f;
    curwin = r.win;
    int16_t cur = curson;
    if (cur)
        clrcurs();
    dispush((int16_t)(r.col - 1), (int16_t)(r.row - 1), (int16_t)(r.w + 2), (int16_t)(r.h + 2));
    for (int16_t i = 0; i < f->nitems; i++)
        if (focusable(&f->items[i]) && f->items[i].kind != FORM_LIST) {
            r.focus = i;
            break;
        }
    r.fresh = 1;
    formdraw();
    int result = GO_ON;
    Point16 pos = curpos;
    drawcurs(&pos);
    while (result == GO_ON) {
        if (quitflag) {
            result = 0;
            break;
        }
        int16_t key;
        if (keyprobe(&key)) {
            clrcurs();
            result = onkey(key);
            boxagain();
            drawcurs(&pos);
            continue;
        }
        // A click acts when the button goes down, not on moves with it held (nor on a button
        // still down from the pick that opened the form or dismissed a message).
        int16_t held = (int16_t)(inputheld() & 1);
        PtrEvent pe;
        if (!ptrprobe(&pe))
            continue;
        clrcurs();
        pos.x = pe.x;
        pos.y = pe.y;
        if ((pe.buttons & 1) && !held) {
            result = onclick(pe.x, pe.y);
            boxagain();
        }
        drawcurs(&pos);
    }
    clrcurs();
    if (result == 1)
        formtake();
    dispop();
    curpos = pos;
    if (cur)
        drawcurs(&curpos);
    curwin = oldwin;
    run = oldrun;
    openform = oldform;
    memfree(r.win);
    return result;
}

// ---- batch mode: one line a field from the standard input

int formline(std::string &line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(stdin)) != EOF && c != '\n')
        line += (char)c;
    if (c == EOF && line.empty()) {
        noanswer = 1;
        return 0;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return 1;
}

// Asks one field until a good answer, an empty line (keep) or the end of input (0).
static int askfield(FormItem *it)
{
    for (;;) {
        std::fprintf(stderr, "%s [%s]", labelof(it), fieldtext(it));
        if (it->kind == FORM_CHOICE) {
            std::fputs(" (", stderr);
            for (int16_t i = 0; i < it->nchoices; i++)
                std::fprintf(stderr, "%s%s", i ? ", " : "", it->choices[i]);
            std::fputs(")", stderr);
        }
        std::fputs(": ", stderr);
        std::fflush(stderr);
        std::string line;
        if (!formline(line))
            return 0;
        if (line.empty())
            return 1;
        if (it->kind == FORM_ONOFF) {
            if (strcasecmp(line.c_str(), onword) == 0 || line == "1")
                it->value = 1;
            else if (strcasecmp(line.c_str(), offword) == 0 || line == "0")
                it->value = 0;
            else {
                message("Answer on or off, please.");
                continue;
            }
            return 1;
        }
        if (it->kind == FORM_CHOICE) {
            int16_t k = -1;
            for (int16_t i = 0; i < it->nchoices; i++)
                if (strcasecmp(line.c_str(), it->choices[i]) == 0)
                    k = i;
            if (k < 0) {
                message("Answer one of the choices shown, please.");
                continue;
            }
            it->value = k;
            return 1;
        }
        if (line.size() > fieldroom(it)) {
            char text[80];
            std::snprintf(text, sizeof text, "That answer is too long (at most %zu characters).",
                          fieldroom(it));
            message(text);
            continue;
        }
        it->edit = line;
        if (fieldcheck(it))
            return 1;
    }
}

static int batchrun(Form *f)
{
    Form *oldform = openform;
    openform = f;
    if (f->title)
        std::fprintf(stderr, "-- %s --\n", f->title);
    int ok = 1;
    for (int16_t i = 0; i < f->nitems && ok; i++) {
        FormItem *it = &f->items[i];
        if (editable(it))
            ok = askfield(it);
    }
    if (ok) {
        for (int16_t i = 0; i < f->nitems && ok; i++)
            ok = fieldcheck(&f->items[i]);
        if (ok && f->check) {
            FormState st = {f, nullptr, 0};
            ok = f->check(&st) != 0;
        }
    }
    if (ok)
        formtake();
    openform = oldform;
    return ok ? 1 : 0;
}

int formrun(Form *form)
{
    for (int16_t i = 0; i < form->nitems; i++)
        fieldreload(&form->items[i]);
    if (!onscreen())
        return batchrun(form);
    return screenrun(form);
}

// ---- building forms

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
    it.imin = lo;
    it.imax = hi;
    return it;
}

FormItem fonoff(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var)
{
    return fword(FORM_ONOFF, col, row, label, fcol, var);
}

FormItem fchoice(int16_t col, int16_t row, const char *label, int16_t fcol, int16_t *var, const char *const *choices,
                 int16_t n)
{
    FormItem it = fword(FORM_CHOICE, col, row, label, fcol, var);
    it.choices = choices;
    it.nchoices = n;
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

}
