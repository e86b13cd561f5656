// clip.cpp -- CLIP: Cohen-Sutherland clipping of lines against curwin's view, with a margin.
#include "services/clip.h"
#include "services/clip_int.h"
#include "services/cxform.h"
#include "services/drawing.h"
#include "services/drawdb.h"

namespace facet {

static ClipState st;

ClipState &clipstate() { return st; }


void drawvec(const Vec2 *v)
{
    double x1 = v->x1, y1 = v->y1, x2 = v->x2, y2 = v->y2;
    cxform(&x1, &y1);
    cxform(&x2, &y2);
    clip1(x1, y1, x2, y2);
}

void clip1(double x1, double y1, double x2, double y2)
{
    if (st.novectors)
        return;
    if (clipvec(&x1, &y1, &x2, &y2))
        newvec(x1, y1, x2, y2);
}

// Outcode against the grown window: 8 above, 4 below; plus 2 right, 1 left.
static int outcode(const Window *w, double x, double y)
{
    int c = y > w->oymax ? 8 : y < w->oymin ? 4 : 0;
    return c | (x > w->oxmax ? 2 : x < w->oxmin ? 1 : 0);
}

int clipvec(double *x1, double *y1, double *x2, double *y2)
{
    const Window *w = curwin;
    int c2 = outcode(w, *x2, *y2);
    for (;;) {
        int c1 = outcode(w, *x1, *y1);
        if (c1 & c2) {
            st.clipped = 1;
            return 0;
        }
        if (!(c1 | c2))
            return 1;
        if (c1 == 0) {
            double t = *x1;
            *x1 = *x2;
            *x2 = t;
            t = *y1;
            *y1 = *y2;
            *y2 = t;
            c1 = c2;
            c2 = 0;
        }
        st.clipped = 1;
        // Onto the exact view edge (not the grown one): first above or below, then the sides.
        if (c1 & 4) {
            *x1 += (*x2 - *x1) * (w->ymin - *y1) / (*y2 - *y1);
            *y1 = w->ymin;
        } else if (c1 & 8) {
            *x1 += (*x2 - *x1) * (w->ymax - *y1) / (*y2 - *y1);
            *y1 = w->ymax;
        } else if (c1 & 1) {
            *y1 += (*y2 - *y1) * (w->xmin - *x1) / (*x2 - *x1);
            *x1 = w->xmin;
        } else {
            *y1 += (*y2 - *y1) * (w->xmax - *x1) / (*x2 - *x1);
            *x1 = w->xmax;
        }
    }
}

} // namespace facet
