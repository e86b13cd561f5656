// scaling.h -- SCALING: the scale of a window's view, and conversions between drawing units,
// window pixels and text cells. The rendering pass calls scaleinit before a wire frame;
// the plan view places labels with cdwcsch; the vector pipeline converts with cdwgwin.
#pragma once
#include <cstdint>

namespace facet {

// Clip test window: the view grown by this share of its height on every side. Lines that
// overshoot by less are drawn as they are; at under 1/1024 of the height the overshoot stays
// below one pixel on any window up to 1024 pixels high.
constexpr double clipmargin = 1.0 / 1024.0;
// Pick aperture = pickbox * viewh / apdivisor: the drawing window of the default screen is
// about 720 pixels high, so pickbox counts (roughly) pixels.
constexpr double apdivisor = 720.0;

extern int16_t rescaled;              // set by scaleinit; the event loop clears and reads it

struct GridSpec {
    int16_t on;                       // 0: snapping off
    double xspace, yspace;            // spacing per axis; 0 or less leaves that axis alone
};

void scaleinit();                     // sets up curwin's scale (fits the drawing if viewh is 0)
void rescale();                       // edges, margins, pixel factors from cx, cy, viewh, aspect
void getdots(double viewaspect);      // vieww and the view edges of curwin
void cdwgwin(double x, double y, int16_t *px, int16_t *py);    // drawing -> window pixels
void cwindwg(int16_t px, int16_t py, double *x, double *y);    // window pixels -> drawing
void cdwcsch(const double *pt, int16_t *cell);                 // drawing point -> column, row
void snapoint(double *pt, const GridSpec *grid);               // snaps (x, y) to the grid

} // namespace facet
