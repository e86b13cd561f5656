// menu.h -- MENU: the menu bar on text row 0 and its pull-down menus. event() hovers and picks
// through nearmbar/pickmbar; commands use menable/mchgtext to grey items and change texts.
#pragma once
#include <cstdint>

namespace facet {

struct Menu;
using MenuOpen = void (*)(Menu *menu);   // called with a menu just before it opens

// Menu::flags
constexpr int16_t MENU_OFF = 0x01;       // the whole menu is not available
constexpr int16_t MENU_CENTRE = 0x02;    // centre the title line
constexpr int16_t MENU_NOTITLE = 0x04;   // no title line in the pull-down
constexpr int16_t MENU_FRAME = 0x08;     // draw a frame

// MenuItem::flags
constexpr int16_t ITEM_OFF = 0x01;       // not available (greyed)
constexpr int16_t ITEM_SEP = 0x02;       // a separator line
constexpr unsigned char ITEM_ONMARK = 0x80;   // first character of a toggle item that is on

struct MenuItem {
    int16_t flags;                       // ITEM_*
    int16_t code;                        // command code passed to mcommand
    const char *text;                    // item text
};

struct Menu {
    const char *title;                   // bar and title-line text, may be null
    int16_t flags;                       // MENU_*
    int16_t id;                          // menu id passed to mcommand
    int16_t width;                       // >0 fixed; 0 computed at every opening; <0 computed once
    int16_t nitems;                      // item count
    MenuOpen onopen;                     // may be null
    MenuItem *items;                     // the items
};

struct BarEntry {
    Menu *menu;                          // its menu
    int16_t first, last;                 // first and last column (inclusive)
};

struct MenuBar {
    int16_t nentries;                    // entry count
    BarEntry *entries;
};

struct Popup {
    Popup *next;                         // the popup below
    Menu *menu;
    int16_t left, firstrow, right, lastrow;   // left column, first item row, right column, last row
};

extern MenuBar menubar;                  // the bar (built in command.cpp)

// Drawing
void mbardraw();                         // redraws the whole bar
void mbaridrw(int16_t i, int16_t lit);   // redraws bar entry i
void mpop(Menu *menu, int16_t x, int16_t y);  // shows menu on the top popup at column x, row y
void mdline(int16_t i, int16_t lit);     // redraws item i of the top popup
// Opening and closing
void mdone();                            // removes the top popup
void menuup();                           // closes the open menu, if any
int menudown();                          // 1 when a bar entry or menu item is under the pointer
// Hover and pick (operations of the menu bar)
void nearmbar(MenuBar *bar, void *pos);  // pos: a Point16
int pickmbar(MenuBar *bar, void *pos);   // returns a command result
// The bar from the keyboard: F9 or Alt with a title's first letter opens a menu; while one is
// open, Left/Right go to the next menu, Up/Down to the next item that can be picked, Enter picks,
// Esc closes. Returns 0 when the key is not the menus', else a command result.
int mkey(MenuBar *bar, int16_t key);
// 1 when the item of code in the bar's menu id could be picked now (the menu's onopen brings
// its items up to date first, as opening it does); a key binding runs only such an item.
int mitemon(MenuBar *bar, int16_t id, int16_t code);
// Changing menus
void menable(Menu *menu, int16_t code, int16_t on);       // code -1: the whole menu
void mchgtext(Menu *menu, int16_t code, const char *text);  // stores the pointer

}
