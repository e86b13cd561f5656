// shell_int.h -- shell internals the tests set or read: the menus and the popup stack, the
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
extern ShellMenus shellmenus;
extern Popup *popups;                // top of the popup stack, null when no menu is open (menu.cpp)
extern int16_t started;              // nonzero once the start-up services have run (mainloop.cpp)

}
