// progress.h -- PROGRESS: a small window in the middle of the screen with a title, a bar
// with an animated marker and the percentage done. Long stages of the rendering pass
// (hidden-surface work, large scenes) open it; one window at a time.
#pragma once
#include <cstdint>

namespace facet {


// A watcher of the long stages, whether the window shows or not (the command line's progress
// line installs one): a stage's title with n 0, then n in hundredths of a percent.
extern void (*progwatch)(const char *title, int16_t n);

void progstart(const char *title);  // saves the screen area, draws the window, shows 0 %
void progshow(int16_t n);           // n in hundredths of a percent, 0..10000
void progend();                     // removes the marker, restores the screen area

}
