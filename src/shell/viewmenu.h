// viewmenu.h -- VIEWMENU: the View menu's commands (shot, orbit, lights, shading, expert,
// clipping, stereo, statistics). mcommand calls viewmenu for menu id 13.
#pragma once
#include <cstdint>

namespace facet {

int viewmenu(int16_t code);          // codes MI_SHOT..MI_STATS; always returns 1
int orbit();                         // turns the camera about its target with the keys; 1 kept

}
