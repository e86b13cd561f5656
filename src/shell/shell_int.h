// shell_int.h -- shell internals the tests set or read: the menus and the popup stack, the
// Render menu's lock and the start-up mark.
#pragma once
#include <cstdint>

namespace facet {

struct Menu;
struct Popup;

extern Menu filem, rendm_menu;       // the File and Render menus (command.cpp)
extern Popup *popups;                // top of the popup stack, null when no menu is open (menu.cpp)
extern int16_t started;              // nonzero once the start-up services have run (corvel.cpp)

}
