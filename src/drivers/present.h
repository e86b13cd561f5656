// present.h -- presenters: they show the framebuffer and feed the event source.
// The window presenter (SDL2) is the default when a display is there; the headless one runs with
// /B, with FACET_HEADLESS=1, or without DISPLAY, and reads scripted input from FACET_INPUT:
//   key NAME | text STRING | move X Y | click X Y [1|2] | screen FILE.png | wait MS
// When the input is used up (or the window is closed) and the program waits for input,
// the presenter calls inputend once; without one it says so on stderr and ends with code 0.
#pragma once
#include <cstdint>

namespace facet {

constexpr int preswindow = 1;
constexpr int presheadless = 2;

extern void (*inputend)();      // set by the shell: post the quit; null: stop at once

int presdecide(int wanted);     // presenter to use: wanted (1, 2) or 0 = choose from /B, env, DISPLAY
int preshasscreen();          // 1 when there is a screen to show: a display, or FACET_HEADLESS=1
int presstart(int kind);        // start it over the framebuffer (fbinit done); 1 ok, 0 failed
void presstop();                // end it (close the window)
int preskind();                 // the active presenter, 0 none
void presshow();                // show the framebuffer now (window only)
int pressave(const char *path); // save what the screen shows as PNG; 1 ok
int presgrab(const char *path); // window: save the window's own pixels as PNG; else pressave

}
