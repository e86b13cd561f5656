// console.h -- starts and ends the console devices together: display driver with its presenter,
// keyboard driver and pointer driver. The start-up services and tests call it.
#pragma once
#include <cstdint>

namespace facet {

// dispinit(dispfb) with the given presenter (0 choose) and size (0: default), keyinit(keyibm),
// ptrinit(ptrsys). Returns 1, or 0 when the display could not start.
int16_t drvstart(int16_t presenter, int16_t width, int16_t height);
// The same with the headless presenter: tests use it to draw and look without the program.
int16_t drvstart_headless(int16_t width, int16_t height);
void drvstop();                 // dispterm, ptrterm, keyterm

}
