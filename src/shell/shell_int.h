// shell_int.h -- shell internals the tests set or read: the File and Render menus and whether a
// menu is open.
#pragma once
#include <cstdint>
#include "shell/menu.h"

namespace facet {

struct Menu;
struct Popup;

// The File and Render menus (command.cpp).
struct ShellMenus {
    Menu filem, rendm_menu;
};
ShellMenus &shellmenus();
bool menuopen();                     // a menu is open: the popup stack is not empty (menu.cpp)

}
