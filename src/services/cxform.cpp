// cxform.cpp -- CXFORM: the 2-D transform of a drawing's lines.
#include "services/cxform.h"
#include "services/drawdb.h"

namespace facet {

// A fresh transform changes nothing: identity matrix, no offset, no flags.
static const Xform default_xform = {nullptr, 0, 1.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0};

void cxinit(Drawing *dwg)
{
    auto *xf = static_cast<Xform *>(alloc(sizeof(Xform)));
    *xf = default_xform;
    xf->link = dwg->xfstack;
    dwg->xfstack = xf;
}

// The drawing is left with no transform; any older ones chained below go too, so none is lost.
void cxterm(Drawing *dwg)
{
    while (Xform *xf = dwg->xfstack) {
        dwg->xfstack = xf->link;
        memfree(xf);
    }
}

void cxform1(double *x, double *y, const Xform *xf, int16_t flags)
{
    if (flags & XF_MATRIX) {
        double nx = *x * xf->A + *y * xf->C;
        double ny = *x * xf->B + *y * xf->D;
        *x = nx;
        *y = ny;
    } else {
        if (flags & XF_SCALEX)
            *x *= xf->A;
        if (flags & XF_SCALEY)
            *y *= xf->D;
    }
    if (flags & XF_OFFSET) {
        *x += xf->E;
        *y += xf->F;
    }
}

void cxform(double *x, double *y)
{
    const Drawing *d = curwin ? curwin->dwg : nullptr;
    const Xform *xf = d ? d->xfstack : nullptr;
    if (xf && xf->flags)
        cxform1(x, y, xf, xf->flags);
}

} // namespace facet
