// clip.h -- CLIP: Cohen-Sutherland clipping of 2-D lines against the view of curwin, with a
// margin, and the start of their way to the screen. drawvec is what the wire-frame pass calls.
#pragma once
#include <cstdint>

namespace facet {

struct Vec2 {
    double x1, y1, x2, y2;            // end points, drawing units
};

void drawvec(const Vec2 *v);          // transform (cxform), clip, draw
void clip1(double x1, double y1, double x2, double y2);          // clip and draw
int clipvec(double *x1, double *y1, double *x2, double *y2);     // 1 when something remains

} // namespace facet
