// pointer.h -- POINTER: the thin layer over the pointer driver's request block.
// The event wait polls through ptrprobe; positions come out in screen pixels.
#pragma once
#include <cstdint>
#include "drivers/devices.h"

namespace facet {


int16_t ptrinit(PtrDriver driver, void *param);  // function 1; returns the present flag
void ptrterm();                                  // function 2 when ptron is set
int16_t ptrprobe(PtrEvent *ev);                  // 1 and the event in pixels, or 0
int16_t pcoord(int16_t max, int16_t raw);        // raw device coordinate to 0..max

}
