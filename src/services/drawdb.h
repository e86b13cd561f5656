// drawdb.h -- DRAWDB: the drawing database, as far as this program uses it: the drawing header,
// the window list with the drawing window (the work area between the menu bar and the prompt
// line), the current window `curwin`, and the display list of the last wire frame that
// changewin redraws. The start-up services call dbinit once the display is up; the shell's event
// loop walks `windows`; the vector pipeline (SCALING, CLIP, DRAWING) works on `curwin`.
#pragma once
#include <cstdint>
#include "base/switcher.h"
#include "drivers/devices.h"

namespace facet {

struct Point16;

// Every drawing object starts with these two fields, so that the shell can find its type.
struct DbObject {
    Queue link;                      // place in its list
    int16_t type;                    // object type (1..17) for the operation table `methods`
};
constexpr int16_t OBJ_WINDOW = 11;

// A 2-D transform of a drawing (cxinit / cxterm); the drawing's current one heads a chain.
struct Xform {
    Xform *link;                     // the transform that was current before this one
    int16_t flags;                   // XF_OFFSET | XF_SCALEX | XF_SCALEY | XF_MATRIX (cxform.h)
    double A, B, C, D;               // 2 x 2 matrix: (x, y) -> (x A + y C, x B + y D)
    double E, F;                     // offset
    uint8_t state;                   // bit 1: derived values stale; rescale clears it
};
constexpr uint8_t XF_STALE = 0x02;

// The drawing header.
struct Drawing {
    double dxmin, dymin, dxmax, dymax;   // extents, drawing units
    int16_t pickbox;                 // pick aperture setting (pixels)
    Xform *xfstack;                  // current transform, null when none
    char *name;                      // the drawing's file name (heap string from alloc), or null
    const CursorShape *cursor;       // the drawing's cursor shape, or null
};

// A window on the screen showing a drawing.
struct Window {
    Queue link;                      // place in `windows`
    int16_t type;                    // OBJ_WINDOW
    int16_t wtcol, wtrow;            // text column and row of the top-left corner
    int16_t wtrows, wtcols;          // height and width in text cells
    int16_t wleft, wtop, wright, wbottom;   // pixel rectangle on the screen, inclusive
    int16_t wcolour;                 // colour of the lines drawn in the window
    uint16_t wstyle;                 // their line style (0xFFFF solid)
    double cx, cy;                   // centre of the view, drawing units
    double viewaspect;               // width to height of the view
    double viewh;                    // height of the view, drawing units; 0: not yet set
    double pixw, pixh;               // wright - wleft, wbottom - wtop
    double pixmin;                   // the smaller of the two
    double vieww;                    // width of the view, drawing units
    double xmin, ymin, xmax, ymax;   // edges of the view
    double oxmin, oymin, oxmax, oymax;   // the edges moved out by the clip margin
    double xppu, yppu;               // pixels per drawing unit
    double xupp, yupp;               // drawing units per pixel
    double aperture;                 // pick aperture, drawing units
    Drawing *dwg;                    // the drawing shown
    const CursorShape *cursor;       // the window's own cursor shape, or null
};

// Operations of a window in `methods` (hover 5 and pick 6), called as this type.
using ObjOp = int (*)(void *obj, Point16 *pos);

extern Queue windows;                // the window list
extern Window *curwin;               // the current window (the drawing window, or an open form's)
extern Window *dwgwin;               // the drawing window
extern Drawing *curdwg;              // the current drawing header

// Set-up and ending
int dbinit();                        // drawing header and drawing window, after dispinit; 1 ok
void dwgwinfit();                    // fits the drawing window to the work area of `screen`
Window *winmake(int16_t left, int16_t top, int16_t right, int16_t bottom, Drawing *dwg);
                                     // a window record (alloc) for the pixel rectangle; not listed
void dbempty();                      // releases every entity of the drawing and its display list
void dbterm();                       // dbempty, then frees the windows and the drawing header
void dwgname(const char *name);      // sets the drawing's file name (null: none)

// The drawing window's display list (lines in screen pixels, as drawn)
void dlclear();                      // a new picture starts (wclear of the drawing window)
void dlline(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour, uint16_t style);
void dltext(int16_t col, int16_t row, const char *text);  // a label written at a text cell
long dlcount();                      // lines held
void changewin();                    // redraws the drawing window from its display list

// Hooks of the undo log (nothing to undo in this program)
void ucmd();                         // undo mark before a command
void upurge();                       // drops the undo log

// Operation provider of the window type: stores its vector of 16 operations at *vec; returns 1.
int entwindow(Proc **vec);

} // namespace facet
