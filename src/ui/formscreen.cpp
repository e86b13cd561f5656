// formscreen.cpp -- FORMS: the open form on the screen, edited with the keys and the pointer,
// and formrun, which runs a form on the screen or in batch mode.
#include "ui/forms.h"
#include "ui/forms_int.h"
#include "base/flags.h"
#include "drivers/display.h"
#include "drivers/keyboard.h"
#include "drivers/pointer.h"
#include "platform/input.h"
#include "ui/cursor.h"
#include "services/drawdb.h"
#include <cstdio>
#include <cstring>
#include <string>

namespace facet {

int16_t inredraw = 0;
Form *openform = nullptr;

int16_t formdrawable() { return (openform && formonscreen() && curwin) ? 1 : 0; }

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
static FormFrame *innermost = nullptr;   // the frame of the form being run
static FormRun *run = nullptr;           // its run on the screen (null: none, or batch)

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
    if (run == nullptr || !formonscreen())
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
        if (formtyped(it))
            typedshow(it, (int16_t)(c + fieldcol(it)), (int16_t)(r + it->row), lit);
        else
            disptext((int16_t)(c + fieldcol(it)), (int16_t)(r + it->row), (int16_t)lit, fieldwidth(it),
                     fieldtext(it));
        break;
    }
}

void formredraw(Window *)
{
    if (run == nullptr || !formonscreen())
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
    formframe((int16_t)(run->col - 1), (int16_t)(run->row - 1), (int16_t)(run->w + 2), (int16_t)(run->h + 2));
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

// Checks a field; a refused text is undone at once: the field shows its last good value again
// and the next typed character starts the answer afresh. 0 when refused.
static int checkorundo(FormItem *it)
{
    if (fieldcheck(it))
        return 1;
    fieldreload(it);
    run->fresh = 1;
    fieldshow(it);
    return 0;
}

// Moves the focus, checking the field being left first. 0 when the field refused.
static int setfocus(int16_t to)
{
    if (to == run->focus)
        return 1;
    if (run->focus >= 0) {
        FormItem *old = &run->form->items[run->focus];
        if (!checkorundo(old))
            return 0;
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
        if (formfocusable(&run->form->items[i])) {
            setfocus(i);
            return;
        }
    }
}

static int checkall()
{
    Form *f = run->form;
    for (int16_t i = 0; i < f->nitems; i++)
        if (!checkorundo(&f->items[i])) {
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
        if (formeditable(it) && fieldcheck(it))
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
    case FORM_CHOICE:
        if (it->kind == FORM_ONOFF)
            it->value = (int16_t)!it->value;
        else if (it->nchoices > 0)
            it->value = (int16_t)((it->value + 1) % it->nchoices);
        fieldshow(it);
        if (it->action)
            it->action(&st);     // the form shows what follows from the new value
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
        if (r != it->row || !formfocusable(it))
            continue;
        int16_t left = it->col, right;
        if (it->kind == FORM_BUTTON || it->kind == FORM_SCROLL)
            right = (int16_t)(it->col + (it->label ? std::strlen(it->label) : 0) + 2);
        else
            right = (int16_t)(fieldcol(it) + fieldwidth(it));
        if (c >= left && c < right)
            return i;
    }
    // Elsewhere on a row inside the form: the field whose label starts last before the click.
    int16_t best = -1;
    if (c < 0 || c >= run->w)
        return -1;
    for (int16_t i = 0; i < f->nitems; i++) {
        const FormItem *it = &f->items[i];
        if (it->row == r && formeditable(it) && it->col <= c && (best < 0 || it->col > f->items[best].col))
            best = i;
    }
    return best;
}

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
    case 13:
    case 10: {
        FormState st = {run->form, it, it->value};
        if (it->action && it->value > 0 && it->action(&st) == LIST_STAY)
            break;
        *result = checkall() ? 1 : GO_ON;
        return 1;
    }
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
    case KEY_ESC:
    case KEY_CTRLC:
        return 0;
    case KEY_ENTER:
    case KEY_LF:
        if (it && (it->kind == FORM_BUTTON || it->kind == FORM_SCROLL))
            return press(it, 0);
        if (it && it->ends == END_STAY && formeditable(it)) {
            checkorundo(it);
            run->fresh = 1;
            fieldshow(it);
            return GO_ON;
        }
        return checkall() ? 1 : GO_ON;
    case KEY_TAB:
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
    if (formtyped(it)) {
        if (key == KEY_LEFT || key == KEY_RIGHT) {
            // keeps the text: what is typed next goes on at its end
        } else if (key == KEY_BS) {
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
    // A refused field is undone, so a list row or a scroll control can still be used at once.
    if (!setfocus(i) && ((it->kind != FORM_LIST && it->kind != FORM_SCROLL) || !setfocus(i)))
        return GO_ON;
    if (formtyped(it))
        return GO_ON;
    if (it->kind == FORM_LIST) {
        it->value = lrow;
        fieldshow(it);
    }
    return press(it, lrow);
}

FormFrame::FormFrame(Form *f, FormRun *r) : form(f), onscreen(r), under(curwin), outer(innermost)
{
    if (onscreen && outer && outer->onscreen && outer->onscreen->focus >= 0) {
        outerfocus = outer->onscreen->focus;
        outer->onscreen->focus = -1;
        fieldshow(&outer->onscreen->form->items[outerfocus]);
    }
    innermost = this;
    run = onscreen;
    openform = form;
    if (onscreen)
        curwin = onscreen->win;
}

FormFrame::~FormFrame()
{
    if (onscreen)
        curwin = under;
    innermost = outer;
    run = outer ? outer->onscreen : nullptr;
    openform = outer ? outer->form : nullptr;
    if (outerfocus >= 0) {
        outer->onscreen->focus = outerfocus;
        fieldshow(&outer->onscreen->form->items[outerfocus]);
    }
}

// Edits the open form until it is accepted (1, its fields taken), cancelled or left.
static int editloop(FormRun &r)
{
    Form *f = r.form;
    int16_t cur = dispstate.curson;
    if (cur)
        clrcurs();
    dispush((int16_t)(r.col - 1), (int16_t)(r.row - 1), (int16_t)(r.w + 2), (int16_t)(r.h + 2));
    for (int16_t i = 0; i < f->nitems; i++)
        if (formfocusable(&f->items[i]) && f->items[i].kind != FORM_LIST) {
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
    return result;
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
    int result;
    {
        FormFrame frame(f, &r);
        result = editloop(r);
    }
    memfree(r.win);
    return result;
}

int formrun(Form *form)
{
    for (int16_t i = 0; i < form->nitems; i++)
        fieldreload(&form->items[i]);
    if (!formonscreen())
        return batchrun(form);
    return screenrun(form);
}

}
