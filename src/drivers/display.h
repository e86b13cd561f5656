// display.h -- DISPLAY: the thin layer over the display driver's request block.
// Each routine copies its arguments into p1, p2, ... and sends one request; used by the whole shell.
#pragma once
#include <cstdint>
#include "drivers/devices.h"

namespace facet {

extern Screen *screen;                  // from alloc; null before dispinit
// The display's state (owned by display.cpp).
struct DispState {
    char *dashline = nullptr;        // cols hyphens
    char *blankline = nullptr;       // cols blanks
    int16_t dispon = 0;              // nonzero between dispinit and dispterm
    int16_t curson = 0;              // the pointer cursor is drawn (dispcurs sets, dispcurc clears)
};
extern DispState dispstate;

// Set-up and end
int16_t dispinit(DispDriver driver, void *param);   // function 1; fills screen; returns 1
void dispterm();                                    // function 2, only when dispon is set
// Text cells
void dispclear();                                                       // 3: clear the screen
void dispbox(int16_t col, int16_t row, int16_t width, int16_t height, int16_t colour);   // 4
void dispush(int16_t col, int16_t row, int16_t width, int16_t height);  // 5: save cells on a stack
void dispop();                                                          // 6: restore the last saved
void disptext(int16_t col, int16_t row, int16_t attr, int16_t width, const char *text); // 8
// Pixels
void displine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, uint16_t style); // 7
void dispcurs(int16_t x, int16_t y, const CursorShape *shape);         // 9: draw the pointer cursor
void dispcurc();                                                        // 10: remove it
void dispgbox(int16_t x, int16_t y, int16_t width, int16_t height, int16_t colour);      // 11
// Colour samples: sets the driver's sample entry to red, green, blue (0..255) and returns it,
// or -1 when the driver has none.
int16_t dispsample(int16_t red, int16_t green, int16_t blue);         // 12

}
