// cursor.h -- CURSOR: the pointer's cursor on the screen: where it is, its shapes, drawing and
// removing it, and which window holds a position. The event loop moves it; forms and messages
// take it off and put it back around what they draw.
#pragma once
#include <cstdint>
#include "drivers/display.h"

namespace facet {

struct Window;

// A position of the cursor (pixels).
struct Point16 {
    int16_t x, y;
};

extern Point16 curpos;               // last pointer position taken over, where the cursor is drawn
extern const CursorShape *cursorshape;    // the shape outside windows of their own (null: the arrow)
extern const CursorShape stdcursor;  // the standard arrow cursor shape
extern const CursorShape altcursor;  // the alternative (cross) cursor shape

void drawcurs(Point16 *pos);         // draws the cursor at pos (the window's shape if it has one)
void clrcurs();                      // removes the cursor
void clrcurd();                      // the same as clrcurs
void clrsnapc();                     // removes a snap marker (none in this program)
Window *inwind(Point16 *pos);        // first window of `windows` holding pos, or null

}
