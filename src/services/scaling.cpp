// scaling.cpp -- SCALING: a window's view scale and the conversions drawing <-> pixels <-> cells.
#include "services/scaling.h"
#include "drivers/display.h"
#include "services/drawdb.h"

namespace facet {

int16_t rescaled;

void scaleinit()
{
    Window *w = curwin;
    const Drawing *d = w->dwg;
    w->pixw = w->wright - w->wleft;
    w->pixh = w->wbottom - w->wtop;
    w->pixmin = w->pixw < w->pixh ? w->pixw : w->pixh;
    if (w->viewh == 0.0 && d) {
        double h = (d->dxmax - d->dxmin) / w->viewaspect;
        if (d->dymax - d->dymin > h)
            h = d->dymax - d->dymin;
        w->viewh = h;
        w->cx = d->dxmin + h * w->viewaspect / 2.0;
        w->cy = d->dymin + h / 2.0;
    }
    rescale();
    rescaled = 1;
}

void getdots(double viewaspect)
{
    Window *w = curwin;
    w->vieww = w->viewh * viewaspect;
    w->xmin = w->cx - w->vieww / 2.0;
    w->xmax = w->cx + w->vieww / 2.0;
    w->ymin = w->cy - w->viewh / 2.0;
    w->ymax = w->cy + w->viewh / 2.0;
}

void rescale()
{
    Window *w = curwin;
    getdots(w->viewaspect);
    double margin = clipmargin * w->viewh;
    w->oxmin = w->xmin - margin;
    w->oxmax = w->xmax + margin;
    w->oymin = w->ymin - margin;
    w->oymax = w->ymax + margin;
    w->xupp = w->vieww / w->pixw;
    w->yupp = w->viewh / w->pixh;
    w->xppu = 1.0 / w->xupp;
    w->yppu = 1.0 / w->yupp;
    w->aperture = (w->dwg ? w->dwg->pickbox : 0) * w->viewh / apdivisor;
    if (w->dwg)
        for (Xform *x = w->dwg->xfstack; x; x = x->link)
            x->state &= static_cast<uint8_t>(~XF_STALE);
}

// Truncated toward zero to a 16-bit word; values beyond its range are held at its ends.
static int16_t word(double v)
{
    if (!(v > -32768.0))
        return -32768;
    if (v >= 32767.0)
        return 32767;
    return static_cast<int16_t>(v);
}

void cdwgwin(double x, double y, int16_t *px, int16_t *py)
{
    const Window *w = curwin;
    *px = word((x - w->xmin) * w->xppu + 0.5);
    *py = word((y - w->ymin) * w->yppu + 0.5);
}

void cwindwg(int16_t px, int16_t py, double *x, double *y)
{
    const Window *w = curwin;
    *x = px * w->xupp + w->xmin;
    *y = py * w->yupp + w->ymin;
}

// The text cell that holds the point's screen pixel, kept inside the window's cells, so that
// a label near the window's edge never lands on the menu bar or the prompt line.
void cdwcsch(const double *pt, int16_t *cell)
{
    const Window *w = curwin;
    int16_t px, py;
    cdwgwin(pt[0], pt[1], &px, &py);
    long sx = w->wleft + px, sy = w->wbottom - py;
    long col = sx >= 0 ? sx / screen->colwidth : -1;
    long row = sy >= 0 ? sy / screen->rowheight : -1;
    long lastcol = w->wtcol + (w->wtcols > 0 ? w->wtcols - 1 : 0);
    long lastrow = w->wtrow + (w->wtrows > 0 ? w->wtrows - 1 : 0);
    cell[0] = static_cast<int16_t>(col < w->wtcol ? w->wtcol : col > lastcol ? lastcol : col);
    cell[1] = static_cast<int16_t>(row < w->wtrow ? w->wtrow : row > lastrow ? lastrow : row);
}

// Nearest multiple of g, halves away from zero.
static double snap1(double value, double g)
{
    double t = value < 0.0 ? value - g / 2.0 : value + g / 2.0;
    return static_cast<double>(static_cast<long long>(t / g)) * g;
}

void snapoint(double *pt, const GridSpec *grid)
{
    if (!grid->on)
        return;
    if (grid->yspace > 0.0)
        pt[1] = snap1(pt[1], grid->yspace);
    if (grid->xspace > 0.0)
        pt[0] = snap1(pt[0], grid->xspace);
}

} // namespace facet
