// cursor.cpp -- CURSOR: the cursor's position and shapes, drawing and removing it.
#include "ui/cursor.h"
#include "services/drawdb.h"

namespace facet {

// Chooses a cursor shape for a position and hands both to the display driver. drawcurs asks inwind
// for the window there and falls back from that window's shape to its drawing's, then to
// cursorshape, then to the arrow. It leaves curpos alone, so callers keep that up to date
// themselves.
Point16 curpos = {0, 0};
const CursorShape *cursorshape = nullptr;

// Cursor shapes: an arrow with its point at the hot spot, and a cross centred on it.
const CursorShape stdcursor = {
    0, 0,
    {0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF, 0x00FF, 0x007F,
     0x003F, 0x001F, 0x01FF, 0x10FF, 0x30FF, 0xF87F, 0xF87F, 0xFCFF},
    {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00,
     0x7F80, 0x7C00, 0x6C00, 0x4600, 0x0600, 0x0300, 0x0300, 0x0000},
};
const CursorShape altcursor = {
    7, 7,
    {0xFEFF, 0xFEFF, 0xFEFF, 0xFEFF, 0xFEFF, 0xFEFF, 0xFEFF, 0x0001,
     0xFEFF, 0xFEFF, 0xFEFF, 0xFEFF, 0xFEFF, 0xFEFF, 0xFFFF, 0xFFFF},
    {0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0xFFFE,
     0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0100, 0x0000, 0x0000},
};

Window *inwind(Point16 *pos)
{
    // A null link means the list head was never linked; the loop below would follow it.
    if (windows.next == nullptr)
        return nullptr;
    // The list is circular and ends at its own head, which is no Window.
    for (Queue *q = windows.next; q != &windows; q = q->next) {
        Window *w = (Window *)q;
        // All four edges belong to the window.
        if (w->wleft <= pos->x && pos->x <= w->wright && w->wtop <= pos->y && pos->y <= w->wbottom)
            return w;
    }
    return nullptr;
}

void drawcurs(Point16 *pos)
{
    const CursorShape *shape = cursorshape;
    if (Window *w = inwind(pos)) {
        if (w->cursor)
            shape = w->cursor;
        else if (w->dwg && w->dwg->cursor)
            shape = w->dwg->cursor;
    }
    if (shape == nullptr)
        shape = &stdcursor;
    dispcurs(pos->x, pos->y, shape);
}

void clrsnapc() {}

void clrcurs()
{
    dispcurc();
    clrsnapc();
}

void clrcurd() { clrcurs(); }

}
