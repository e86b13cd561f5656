// event.h -- EVENT: the program's only wait for user input. main and every modal command call
// event(); it polls keyboard and pointer, moves the cursor, lets the menu bar and windows hover
// and pick, runs key commands and returns when something its caller's mask asks for happens.
#pragma once
#include <cstdint>
#include "drivers/display.h"
#include "drivers/pointer.h"
#include "ui/cursor.h"

namespace facet {

struct Event;
struct Window;

// Mask bits of Event::mask.
constexpr int16_t EV_KEYS = 0x01;       // return every accepted key
constexpr int16_t EV_POINT = 0x02;      // a pick on nothing returns a point event
constexpr int16_t EV_KEYCMD = 0x08;     // key table and menu bar
constexpr int16_t EV_WINDOWS = 0x10;    // hover the windows
constexpr int16_t EV_RESCALE = 0x20;    // a pick that rescaled a window returns type 6
constexpr int16_t EV_BUTTON2 = 0x40;    // button 2 and F1 show the last picture again

// Result types of Event::type.
constexpr int16_t EV_KEY = 1, EV_PICKPOINT = 2, EV_DONE = 4, EV_RAW = 5, EV_MENUEND = 6;

using DragDraw = void (*)(Point16 *pos);     // draws the drag feedback at pos
using DragErase = void (*)(int16_t how);     // erases it

extern void *curobj;                 // current screen object: &menubar, an object, or null

// The wait
int16_t event(Event *ev);            // waits for what ev->mask asks; fills ev->type and its fields
int keycmd(int16_t key, Event *ev);  // runs the command bound to key; 0 when not bound

}
