// shell_int.h -- shell internals the tests set or read: the menus, whether a menu is open, the
// Render menu's lock and the start-up mark.
#pragma once
#include <cstdint>
#include "shell/menu.h"

namespace facet {

struct Menu;
struct Popup;

// The File and Render menus (command.cpp), which the menus' code and the tests reach.
struct ShellMenus {
    Menu filem, rendm_menu;
};
ShellMenus &shellmenus();
bool menuopen();                     // a menu is open: the popup stack is not empty (menu.cpp)
extern int16_t started;              // nonzero once the start-up services have run (mainloop.cpp)

}
