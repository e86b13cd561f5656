// command.h -- COMMAND: routes a menu id and item code to the command menus, holds the key table,
// the menu bar's menus and the one table that says which commands are built (cmdready).
#pragma once
#include <cstdint>

namespace facet {

struct Menu;

// Command results.
constexpr int CMD_NONE = 0, CMD_WAIT = 1, CMD_END = 2, CMD_CLOSE = 3, CMD_REOPEN = 5;

// Menu ids.
constexpr int16_t MENU_FILE = 11, MENU_VIEW = 13, MENU_REND = 14;

// Menu item codes: the File menu from 1100, View from 1300, Render from 1400.
enum : int16_t {
    MI_OPEN = 1100, MI_SCRIPT, MI_INFO, MI_MANDEL, MI_QUIT,
    MI_SHOT = 1300, MI_ORBIT, MI_LIGHTS, MI_SHADING, MI_EXPERT, MI_CLIP, MI_STEREO, MI_STATS,
    MI_PLAN = 1400, MI_WIRE, MI_QUICK, MI_FULL, MI_REPLAY, MI_SHOW, MI_HARD, MI_TOFILE, MI_SLIDE,
    MI_DXB, MI_LINES,
};

struct KeyBinding {
    int16_t key;                 // key code
    int16_t menu;                // menu id
    int16_t code;                // item code
};

extern KeyBinding keytab[20];
extern int16_t nkeys;

int mcommand(int16_t id, int16_t code);  // 11 filemenu, 13 viewmenu, 14 rendmenu; else 2
int cmdready(int16_t code);              // 1 when the command behind an item code is built
void menuinit();                         // builds the bar and greys the items not built yet

}
