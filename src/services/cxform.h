// cxform.h -- CXFORM: the optional 2-D affine transform of a drawing, applied to every line
// drawvec draws. A drawing has a chain of transforms; the head is the current one.
#pragma once
#include <cstdint>

namespace facet {

struct Drawing;
struct Xform;

// Xform flags bits
constexpr int16_t XF_OFFSET = 0x01, XF_SCALEX = 0x02, XF_SCALEY = 0x04, XF_MATRIX = 0x08;

void cxinit(Drawing *dwg);            // pushes a fresh default transform as the current one
void cxterm(Drawing *dwg);            // frees the current transform; the drawing has none
void cxform(double *x, double *y);    // one point through curwin's drawing's current transform
void cxform1(double *x, double *y, const Xform *xf, int16_t flags);   // the transform itself

} // namespace facet
