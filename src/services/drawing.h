// drawing.h -- DRAWING: the last steps of the vector pipeline (to pixels, to the screen or the
// vector sink) and the clearing of the work area and of a window.
#pragma once
#include <cstdint>

namespace facet {

struct Window;
struct LineSink;

using VecSink = void (*)(int16_t x1, int16_t y1, int16_t x2, int16_t y2);  // screen pixels

struct VecState {
    int16_t vecmode = 0;              // 2: finished lines go to vecsink instead of the display
    VecSink vecsink = nullptr;        // installed by the slide writer around its pass
};
extern VecState vecstate;

void newvec(double x1, double y1, double x2, double y2);          // drawing units -> pixels
void drawwind(int16_t px1, int16_t py1, int16_t px2, int16_t py2); // window pixels -> screen
void wintext(int16_t col, int16_t row, const char *text);  // text at a cell over the current
                                      // window (kept for a redraw of the drawing window)
void gclear();                        // clears the work area and redraws its two border lines
void wclear(Window *w);               // clears a window's pixel rectangle

// The wire-frame pass into the current window: begin fits the window to the picture and
// clears it, line draws an edge through the vector pipeline.
extern const LineSink windowsink;

} // namespace facet
