// event.cpp -- EVENT: the one wait for user input. Polls keyboard and pointer, keeps the cursor,
// hovers and picks the menu bar and the windows, runs key commands, and returns what the mask asks.
#include "shell/event.h"
#include "ui/cursor.h"
#include "shell/file.h"
#include "platform/input.h"
#include "render/render.h"
#include "services/drawdb.h"
#include "shell/command.h"
#include "drivers/display.h"
#include "ui/promptline.h"
#include "shell/globals.h"
#include "drivers/keyboard.h"
#include "shell/menu.h"
#include "drivers/pointer.h"
#include "services/scaling.h"

namespace facet {

void *curobj = nullptr;
static PtrEvent ptrevent = {0, 0, -1};   // latest pointer event (ptrprobe fills it)
static int16_t ptrpending = 0;           // ptrevent already holds an event
static int16_t lastkey = 0;              // printable key delivered to a text-entry object, else 0
static int16_t textkeys = 0;             // printable keys may go to a text-entry object
static int16_t dragshown = 0;            // the drag feedback is shown
static int16_t infeedback = 0;           // 1 while a feedback procedure runs
static DragDraw dragdraw = nullptr;      // drag feedback, null when none
static DragErase dragerase = nullptr;

static void curoff()
{
    if (dispstate.curson)
        clrcurs();
}

// ---- screen objects

static int ismenubar(void *o) { return o == (void *)&menubar; }

// Calls operation op of object o (the hover and pick operations of the drawing objects).
static int objop(int op, void *o, Point16 *pos)
{
    // A type outside 1 to 17 has no row in the methods table; the 0 returned lets the wait go on.
    int16_t t = ((DbObject *)o)->type;
    if (t < 1 || t > 17)
        return 0;
    return ((ObjOp)methods[op][t])(o, pos);
}

// A text-entry object is of type 13 in its typing state; this program makes none, so printable
// keys never go to one.
static int istextentry(void *o) { return ((DbObject *)o)->type == 13 && 0; }

static void dragoff()
{
    if (dragdraw && dragerase) {
        int16_t was = infeedback;
        infeedback = 1;
        dragerase(1);
        infeedback = was;
    }
}

// dragdraw is called unchecked, so callers must test it first. infeedback is put back to its
// earlier value, not to 0, so nested use works.
static void dragon()
{
    int16_t was = infeedback;
    infeedback = 1;
    dragdraw(&curpos);
    infeedback = was;
}

// The exit step shared by every return.
static int16_t leave(Event *ev, int16_t type, int16_t x, int16_t y, int16_t key)
{
    curoff();
    menuup();
    dragoff();
    // Type 0, used on quitting, leaves the record alone, so the value returned is whatever type it
    // already held.
    if (type) {
        ev->type = type;
        ev->x = x;
        ev->y = y;
        ev->key = key;
    }
    return ev->type;
}

// No pointer event: the pointer rests, so the status field follows the clock and the commands
// (the cursor is lifted only when the field changes).
static void restatus()
{
    if (!statusstale())
        return;
    int was = dispstate.curson;
    curoff();
    drawbackground(0);
    if (was)
        drawcurs(&curpos);
}

// The current object goes first and may give up curobj; the bar and then the windows are tried
// only while curobj is null. With ev->window set, only that window is asked.
static void hover(Event *ev)
{
    if (ismenubar(curobj))
        nearmbar(&menubar, &curpos);
    else if (curobj)
        objop(5, curobj, &curpos);
    if (curobj == nullptr && (ev->mask & EV_KEYCMD))
        nearmbar(&menubar, &curpos);
    if (curobj == nullptr && (ev->mask & EV_WINDOWS) && cursorshape != &altcursor) {
        if (ev->window) {
            objop(5, (void *)ev->window, &curpos);
        } else if (windows.next) {
            for (Queue *q = windows.next; q != &windows && curobj == nullptr; q = q->next)
                objop(5, q, &curpos);
        }
    }
}

int keycmd(int16_t key, Event *ev)
{
    const KeyBinding *b = nullptr;
    for (int16_t i = 0; i < nkeys; i++)
        if (keytab[i].key == key) {
            b = &keytab[i];
            break;
        }
    // F1 needs no binding, so b may be null past this point; the F1 branch below must stay first.
    // A 0 hands the key back to event as an ordinary key.
    if (key != KEY_F1 && (b == nullptr || !mitemon(&menubar, b->menu, b->code)))
        return 0;
    curoff();
    int16_t was = infeedback;
    dragoff();
    menuup();
    int r;
    if (key == KEY_F1) {
        if (ev->mask & EV_BUTTON2)
            rendview();
        r = 2;
    } else if (b->menu == MENU_FILE && b->code == MI_QUIT && !quitconfirm()) {
        r = 1;    // the quit key asked first, and the answer was no
    } else {
        r = mcommand(b->menu, b->code);
    }
    // The command may have changed what is on the screen, so the old object is dropped and hover
    // must find one again.
    curobj = nullptr;
    infeedback = was;
    return r;
}

int16_t event(Event *ev)
{
    int first = 1;
    int16_t pending = 0;
    dispstate.curson = 0;
    for (;;) {
        if (quitflag)
            return leave(ev, 0, 0, 0, 0);
        clrbreak();
        lastkey = 0;
        int16_t key = 0;
        // Text-entry objects take printable keys.
        if (!first && curobj && !ismenubar(curobj) && textkeys && istextentry(curobj)) {
            key = pending;
            if (key || keyprobe(&key)) {
                pending = 0;
                if (key >= 0x20 && key <= 0x7F) {
                    lastkey = key;
                    curoff();
                    int r = objop(6, curobj, &curpos);
                    if (r == 2)
                        return leave(ev, EV_DONE, curpos.x, curpos.y, 0);
                    drawcurs(&curpos);
                    first = 1;
                    continue;
                }
            }
        }
        pending = 0;
        if (keyprobe(&key)) {
            if (ev->mask & EV_KEYCMD) {
                rescaled = 0;
                int r = mkey(&menubar, key);
                if (r == 0)
                    r = keycmd(key, ev);
                if (r == 2)
                    return leave(ev, EV_DONE, curpos.x, curpos.y, 0);
                if (r != 0) {
                    if ((ev->mask & EV_RESCALE) && rescaled)
                        return leave(ev, EV_MENUEND, curpos.x, curpos.y, 0);
                    continue;
                }
            }
            if ((key >= 0x20 && key <= 0x7F) || key == KEY_ENTER || key == KEY_BS || key == KEY_LF ||
                key == KEY_ESC || key == KEY_CTRLC) {
                if ((ev->mask & EV_KEYS) || key == KEY_ESC || key == KEY_CTRLC || key == KEY_ENTER ||
                    key == KEY_LF)
                    return leave(ev, EV_KEY, curpos.x, curpos.y, key);
                pending = key;
            }
            continue;
        }
        int16_t held = inputheld();
        if (!ptrpending && !ptrprobe(&ptrevent)) {
            restatus();
            continue;
        }
        ptrpending = 0;
        int16_t buttons = ptrevent.buttons;
        if (buttons == held)
            buttons = 0;    // moved with the button still down: a move, the press has picked already
        if (buttons == 2) {
            if (ev->mask & EV_BUTTON2) {
                curoff();
                menuup();
                rendview();
            }
        } else if (buttons != 0) {
            buttons = 1;
        }
        if (ev->mask == 0)
            return leave(ev, EV_RAW, ptrevent.x, ptrevent.y, 0);
        if (!first && ptrevent.x == curpos.x && ptrevent.y == curpos.y && buttons == 0) {
            if (dragdraw && !dragshown && !menudown()) {
                curoff();
                dragon();
            }
            drawbackground(0);
            if (!dispstate.curson)
                drawcurs(&curpos);
            continue;
        }
        first = 0;
        curpos.x = ptrevent.x;
        curpos.y = ptrevent.y;
        curoff();
        dragoff();
        hover(ev);
        if (buttons == 1) {
            if (!ismenubar(curobj)) {
                curoff();
                menuup();
            }
            int r;
            if (ismenubar(curobj)) {
                rescaled = 0;
                r = pickmbar(&menubar, &curpos);
                if ((ev->mask & EV_RESCALE) && rescaled && r != 2)
                    return leave(ev, EV_MENUEND, curpos.x, curpos.y, 0);
            } else if (curobj) {
                r = objop(6, curobj, &curpos);
            } else {
                if (ev->mask & EV_POINT)
                    return leave(ev, EV_PICKPOINT, curpos.x, curpos.y, 0);
                continue;
            }
            if (r == 2)
                return leave(ev, EV_DONE, curpos.x, curpos.y, 0);
            drawcurs(&curpos);
            first = 1;
            continue;
        }
        if (dragdraw && !menudown()) {
            dragshown = 0;
            dragon();
        }
        drawcurs(&curpos);
    }
}

}
