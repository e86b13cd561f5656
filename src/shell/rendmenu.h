// rendmenu.h -- RENDMENU: the Render menu's commands (plan view, wire frame, quick and full
// render, replay, attract mode, the hard-copy and render-to-file toggles, slide and DXB files)
// and its on-open procedure rendm, which keeps the toggle texts up to date.
#pragma once
#include <cstdint>

namespace facet {

struct Menu;

extern char hardtext[16];            // text buffer of item MI_HARD
extern char filetext[16];            // text buffer of item MI_TOFILE
extern char linestext[16];           // text buffer of item MI_LINES

int rendmenu(int16_t code);          // codes MI_PLAN..MI_DXB; others return 1
void rendm(Menu *menu);              // on-open: toggle texts and availability

}
