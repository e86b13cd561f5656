// dispfb.h -- the framebuffer display driver: answers the display request block (functions 1..11).
// dispinit(dispfb, &config) starts it; function 1 also starts the presenter, function 2 ends it.
//
// Text cells are colwidth x rowheight pixels with the 8 x 16 screen font; normal text is white on
// black, attribute bit 0 inverse (black on white), bit 1 greyed. Line style: bit 15 first, one
// bit per pixel, repeating. Info bytes answered: [0] bits per pixel (8), [1] first palette entry
// free for the render device, [2] presenter (1 window, 2 headless), [3] the sample entry that
// function 12 (p1, p2, p3: red, green, blue 0..255) sets, the rest 0.
#pragma once
#include <cstdint>
#include "drivers/devices.h"

namespace facet {

struct DispConfig {
    int16_t width, height;      // screen size in pixels; 0: the default 1024 x 768
    int16_t presenter;          // 0 choose (see present.h), 1 window, 2 headless
};

void dispfb(DispReq *req);      // the driver entry; param (a DispConfig, may be null) on function 1

extern const unsigned char fontdata[256][16];   // the screen font, generated at build time

}
