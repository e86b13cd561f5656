// drawdb.cpp -- DRAWDB: drawing header, window list, drawing window and its display list.
#include "services/drawdb.h"
#include "drivers/display.h"
#include "services/drawing.h"
#include <cstring>
#include <string>
#include <vector>

namespace facet {

Queue windows;
Window *curwin;
Window *dwgwin;
Drawing *curdwg;

namespace {

// One line of the last wire frame, in screen pixels as it was drawn.
struct DlLine {
    int16_t x1, y1, x2, y2, colour;
    uint16_t style;
};

// The display list keeps at most this many lines (a very dense wire frame keeps its first
// lines, enough to redraw the picture recognisably, without growing without bound).
constexpr std::size_t dlmax = 4u << 20;

std::vector<DlLine> displaylist;

// A text written over the last wire frame (a label), in text cells.
struct DlText {
    int16_t col, row;
    std::string text;
};
std::vector<DlText> displaytexts;

// Extents of an empty drawing: a 4:3 area, so that a view can always be fitted to it.
constexpr double empty_w = 12.0, empty_h = 9.0;
constexpr int16_t default_pickbox = 5;

int winhover(void *, Point16 *)
{
    return 0;      // nothing inside the drawing window reacts to the pointer
}

int winpick(void *, Point16 *)
{
    return 1;      // a pick in the drawing window is handled: nothing to do
}

Proc winops[16];

} // namespace

// ---- Set-up and ending -------------------------------------------------------------------

Window *winmake(int16_t left, int16_t top, int16_t right, int16_t bottom, Drawing *dwg)
{
    auto *w = static_cast<Window *>(alloc(sizeof(Window)));
    std::memset(w, 0, sizeof *w);
    w->type = OBJ_WINDOW;
    w->wleft = left;
    w->wtop = top;
    w->wright = right;
    w->wbottom = bottom;
    if (screen && screen->colwidth > 0 && screen->rowheight > 0) {
        w->wtcol = static_cast<int16_t>(left / screen->colwidth);
        w->wtrow = static_cast<int16_t>(top / screen->rowheight);
        w->wtcols = static_cast<int16_t>((right - left + 1) / screen->colwidth);
        w->wtrows = static_cast<int16_t>((bottom - top + 1) / screen->rowheight);
    }
    w->wcolour = 7;
    w->wstyle = 0xFFFF;
    double pw = right - left, ph = bottom - top;
    w->viewaspect = pw > 0 && ph > 0 ? pw / ph : 1.0;
    w->dwg = dwg;
    return w;
}

void dwgwinfit()
{
    if (!screen || !dwgwin)
        return;
    // The graphics area of the display runs from the menu bar to the prompt line, with a border
    // line along its top and bottom (gclear): the window keeps one pixel inside it all round.
    const Screen *s = screen;
    Window *w = dwgwin;
    w->wleft = static_cast<int16_t>(s->gleft + 1);
    w->wright = static_cast<int16_t>(s->gleft + s->gwidth - 2);
    w->wtop = static_cast<int16_t>(s->gtop + 1);
    w->wbottom = static_cast<int16_t>(s->gtop + s->gheight - 2);
    w->wtcol = 0;
    w->wtrow = 1;
    w->wtcols = s->cols;
    w->wtrows = static_cast<int16_t>(s->rows - 2);
    w->viewaspect = double(w->wright - w->wleft) / double(w->wbottom - w->wtop);
}

int dbinit()
{
    if (!windows.next)
        qinit(&windows);
    if (!curdwg) {
        curdwg = static_cast<Drawing *>(alloc(sizeof(Drawing)));
        std::memset(curdwg, 0, sizeof *curdwg);
        curdwg->dxmax = empty_w;
        curdwg->dymax = empty_h;
        curdwg->pickbox = default_pickbox;
    }
    if (!dwgwin) {
        dwgwin = winmake(0, 0, 1, 1, curdwg);
        dwgwinfit();
        qinsert(&windows, dwgwin);
    }
    curwin = dwgwin;
    return 1;
}

void dwgname(const char *name)
{
    if (!curdwg)
        return;
    if (curdwg->name)
        memfree(curdwg->name);
    curdwg->name = nullptr;
    if (name) {
        std::size_t n = std::strlen(name);
        curdwg->name = static_cast<char *>(alloc(n + 1));
        std::memcpy(curdwg->name, name, n + 1);
    }
}

void dbempty()
{
    dlclear();
    displaylist.shrink_to_fit();
    displaytexts.shrink_to_fit();
}

void dbterm()
{
    dbempty();
    if (windows.next)
        while (void *w = qremove(&windows))
            memfree(w);
    dwgwin = nullptr;
    curwin = nullptr;
    if (curdwg) {
        dwgname(nullptr);
        while (Xform *xf = curdwg->xfstack) {
            curdwg->xfstack = xf->link;
            memfree(xf);
        }
        memfree(curdwg);
        curdwg = nullptr;
    }
}

// ---- Display list ------------------------------------------------------------------------

void dlclear()
{
    displaylist.clear();
    displaytexts.clear();
}

void dltext(int16_t col, int16_t row, const char *text)
{
    if (displaytexts.size() < dlmax)
        displaytexts.push_back({col, row, text});
}

void dlline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, uint16_t style)
{
    if (displaylist.size() < dlmax)
        displaylist.push_back({x1, y1, x2, y2, colour, style});
}

long dlcount()
{
    return static_cast<long>(displaylist.size());
}

void changewin()
{
    Window *w = dwgwin;
    if (!w || !screen)
        return;
    dispgbox(w->wleft, w->wtop, static_cast<int16_t>(w->wright - w->wleft + 1),
             static_cast<int16_t>(w->wbottom - w->wtop + 1), 0);
    for (const DlLine &l : displaylist)
        displine(l.x1, l.y1, l.x2, l.y2, l.colour, l.style);
    for (const DlText &t : displaytexts)
        disptext(t.col, t.row, 0, 0, t.text.c_str());
}

// ---- Undo hooks and the window type's operations -----------------------------------------

void ucmd()
{
}

void upurge()
{
}

int entwindow(Proc **vec)
{
    winops[4] = reinterpret_cast<Proc>(winhover);
    winops[5] = reinterpret_cast<Proc>(winpick);
    *vec = winops;
    return 1;
}

} // namespace facet
