// display.h -- DISPLAY: the shell's thin layer over the display driver's request block.
// Each routine copies its arguments into p1, p2, ... and sends one request; used by the whole shell.
#pragma once
#include <cstdint>

namespace facet {

// Request block of the display driver. A pointer argument (the text of function 8, the cursor
// shape of function 9) travels in arg, since a pointer does not fit two 16-bit words here.
struct DispReq {
    int16_t function;                   // 1..12
    int16_t p1, p2, p3, p4, p5, p6, p7, p8;   // parameters; the geometry answer of function 1
    uint8_t info[8];                    // info bytes answered by function 1
    void *param;                        // handed to dispinit, passed on to the driver
    const void *arg;                    // pointer argument of functions 8 and 9
};

using DispDriver = void (*)(DispReq *req);

// The display's geometry, filled by dispinit from the driver's answer to function 1.
// Row 0 is the menu bar, the last row the prompt line.
struct Screen {
    int16_t xdots, ydots;               // screen size in pixels
    int16_t cols, rows;                 // text columns and rows
    int16_t gwidth, gheight;            // size of the graphics area in pixels
    int16_t gleft, gtop;                // its left and top edge
    uint8_t info[8];                    // the driver's info bytes, unchanged ([3]: sample entry or 0)
    int16_t colwidth, rowheight;        // xdots / cols and ydots / rows, rounded up
};

// Pointer-cursor shape (68 bytes): a 16 x 16 picture, bit 15 of a row its leftmost pixel.
// Screen-mask bit 1 keeps the screen pixel, 0 paints it; where it paints, cursor-mask bit 1 is
// white and 0 black; where it keeps, cursor-mask bit 1 inverts the pixel.
struct CursorShape {
    int16_t hotx, hoty;                 // the point of the shape at the cursor position
    uint16_t screenmask[16];
    uint16_t cursormask[16];
};

extern Screen *screen;                  // from alloc; null before dispinit
extern char *blankline;                 // cols blanks (block of cols + 2 bytes)
extern char *dashline;                  // cols hyphens
extern DispDriver dispdrv;              // the driver given to dispinit
extern int16_t dispon;                  // nonzero between dispinit and dispterm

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
