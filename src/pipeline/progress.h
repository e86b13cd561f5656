// progress.h -- PROGRESS: a small window in the middle of the screen with a title, a bar
// with an animated marker and the percentage done. Long stages of the rendering pass
// (hidden-surface work, large scenes) open it; one window at a time.
#pragma once
#include <cstdint>

namespace facet {


void progstart(const char *title);  // saves the screen area, draws the window, shows 0 %
void progshow(int16_t n);           // n in hundredths of a percent, 0..10000
void progend();                     // removes the marker, restores the screen area

}
