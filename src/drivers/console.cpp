// console.cpp -- starts and ends the display, keyboard and pointer drivers together.
#include "drivers/console.h"
#include "drivers/dispfb.h"
#include "drivers/keydriver.h"
#include "drivers/ptrsys.h"
#include "drivers/display.h"
#include "drivers/keyboard.h"
#include "drivers/pointer.h"

namespace facet {

// Starts the display first and goes on to keyboard and pointer only if dispinit returns nonzero.
// The configuration is static because dispinit leaves its address in the request block, which
// outlives the call to drvstart.
static DispConfig config;

int16_t drvstart(int16_t presenter, int16_t width, int16_t height)
{
    config = DispConfig{width, height, presenter};
    if (!dispinit(dispfb, &config)) return 0;
    keyinit(keyibm);
    ptrinit(ptrsys, nullptr);
    return 1;
}

int16_t drvstart_headless(int16_t width, int16_t height) { return drvstart(2, width, height); }

void drvstop()
{
    dispterm();
    ptrterm();
    keyterm();
}

}
