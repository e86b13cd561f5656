// drawing.cpp -- DRAWING: lines to pixels and to the screen (or the vector sink); clearing.
#include "services/drawing.h"
#include "pipeline/colour.h"
#include "drivers/display.h"
#include "services/scaling.h"
#include "services/drawdb.h"
#include "services/clip.h"
#include "pipeline/project.h"
#include <cmath>

namespace facet {

// Carries a line from drawing units through window pixels to screen pixels, then to the display or
// to vecsink. newvec passes its converted ends to drawwind, which takes the origin, colour and
// style from curwin. Lines and labels shown in the drawing window also enter its display list,
// which wclear empties. The begin step of windowsink must precede its lines, as it sets the view.
VecState vecstate;


void newvec(double x1, double y1, double x2, double y2)
{
    int16_t px1, py1, px2, py2;
    cdwgwin(x1, y1, &px1, &py1);
    cdwgwin(x2, y2, &px2, &py2);
    drawwind(px1, py1, px2, py2);
}

void drawwind(int16_t px1, int16_t py1, int16_t px2, int16_t py2)
{
    const Window *w = curwin;
    // Window y counts up from the bottom edge, screen y down: with wbottom 400, py1 = 10 lands on
    // 390.
    auto X1 = static_cast<int16_t>(px1 + w->wleft), Y1 = static_cast<int16_t>(w->wbottom - py1);
    auto X2 = static_cast<int16_t>(px2 + w->wleft), Y2 = static_cast<int16_t>(w->wbottom - py2);
    // Lines in this mode never reach the display list; without a sink they are dropped.
    if (vecstate.vecmode == 2) {
        if (vecstate.vecsink)
            vecstate.vecsink(X1, Y1, X2, Y2);
        return;
    }
    int16_t pen = colourpen(w->wcolour);
    displine(X1, Y1, X2, Y2, pen, w->wstyle);
    if (w == dwgwin)
        dlline(X1, Y1, X2, Y2, pen, w->wstyle);
}

void wintext(int16_t col, int16_t row, const char *text)
{
    disptext(col, row, 0, 0, text);
    if (curwin == dwgwin)
        dltext(col, row, text);
}

void gclear()
{
    const Screen *s = screen;
    // Spares the first and last text rows: of 25, rows 1 to 23 are cleared.
    dispbox(0, 1, s->cols, static_cast<int16_t>(s->rows - 2), 0);
    auto right = static_cast<int16_t>(s->gleft + s->gwidth - 1);
    auto bottom = static_cast<int16_t>(s->gtop + s->gheight - 1);
    displine(s->gleft, s->gtop, right, s->gtop, 7, 0xFFFF);
    displine(s->gleft, bottom, right, bottom, 7, 0xFFFF);
}

void wclear(Window *w)
{
    // The edges are inclusive, hence + 1: 0 to 639 is 640 pixels.
    dispgbox(w->wleft, w->wtop, static_cast<int16_t>(w->wright - w->wleft + 1),
             static_cast<int16_t>(w->wbottom - w->wtop + 1), 0);
    if (w == dwgwin)
        dlclear();
}

// ---- The wire-frame pass into the current window ------------------------------------

static void windowbegin(const PassFrame &f)
{
    double W = f.picx1 - f.picx0, H = f.picy1 - f.picy0;
    // Takes the height that holds both dimensions: W = 200, H = 50 at aspect 2 gives 100, before
    // fitfactor and fill.
    curwin->viewh = fitfactor * std::fmax(W / curwin->viewaspect, H) / f.fill;
    curwin->cx = f.picx0 + W / 2;
    curwin->cy = f.picy0 + H / 2;
    scaleinit();
    wclear(curwin);
}

static void windowline(int16_t colour, double x1, double y1, double x2, double y2)
{
    curwin->wcolour = colour;
    curwin->wstyle = 0xFFFF;
    Vec2 v = {x1, y1, x2, y2};
    drawvec(&v);
}

const LineSink windowsink = {windowbegin, windowline};

} // namespace facet
