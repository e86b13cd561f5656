// rendmenu.h -- RENDMENU: the Render menu's commands (plan view, wire frame, quick and full
// render, replay, attract mode, the hard-copy and render-to-file toggles, slide and DXB files)
// and its on-open procedure rendm, which keeps the toggle texts up to date.
#pragma once
#include <cstdint>

namespace facet {

struct Menu;

// The Render menu's toggle texts (owned by rendmenu.cpp; the menus point at them).
struct RendMenuState {
    char hardtext[16] = "";          // text buffer of item MI_HARD
    char filetext[16] = "";          // text buffer of item MI_TOFILE
    char linestext[16] = "";         // text buffer of item MI_LINES
    int16_t rendlock = 0;            // nonzero: plan view and wire frame are not offered
};
extern RendMenuState rendmstate;

int rendmenu(int16_t code);          // codes MI_PLAN..MI_DXB; others return 1
void rendm(Menu *menu);              // on-open: toggle texts and availability

}
