// pointer.cpp -- the shell's layer over the pointer driver: probes and the coordinate scaling.
#include "drivers/pointer.h"
#include "drivers/pointer_int.h"
#include <algorithm>
#include "platform/input.h"
#include "drivers/display.h"

namespace facet {

// Passes requests to the installed pointer driver in one static block and turns its answers into
// screen pixels. ptrinit must come first: it records whether a device is present and the range
// that pcoord scales by. ptrprobe answers 0 until then, and again after ptrterm.
static PtrFlags state;

PtrFlags &ptrstate() { return state; }

static PtrDriver ptrdrv = nullptr;
static void *ptrparam = nullptr;

static PtrReq ptrreq;
static int16_t ptrpresent = 0;

static void ptrsend(int16_t function)
{
    ptrreq.function = function;
    ptrreq.param = ptrparam;
    if (ptrdrv) ptrdrv(&ptrreq);
}

int16_t ptrinit(PtrDriver driver, void *param)
{
    ptrdrv = driver;
    ptrparam = param;
    ptrreq = PtrReq{};
    ptrsend(1);
    ptrpresent = ptrreq.present;
    if (ptrpresent) state.ptrrange = std::min(ptrreq.x, ptrreq.y);
    state.ptron = 1;
    return ptrpresent;
}

void ptrterm()
{
    if (state.ptron) ptrsend(2);
    state.ptron = 0;
}

int16_t ptrprobe(PtrEvent *ev)
{
    if (!state.ptron || !ptrpresent) return 0;
    int16_t saved = inputstate.inputidle;
    inputstate.inputidle = inputstate.inputbusy ? 0 : 1;
    // A value still negative after the call means there was no event.
    ptrreq.buttons = -1;
    ptrsend(3);
    inputstate.inputidle = saved;
    if (ptrreq.buttons < 0) return 0;
    int16_t xmax = screen ? int16_t(screen->xdots - 1) : INT16_MAX;
    int16_t ymax = screen ? int16_t(screen->ydots - 1) : INT16_MAX;
    ev->x = pcoord(xmax, ptrreq.x);
    ev->y = pcoord(ymax, ptrreq.y);
    ev->buttons = ptrreq.buttons;
    return 1;
}

int16_t pcoord(int16_t max, int16_t raw)
{
    int32_t v = raw;
    // The product is taken in 32 bits, as it can exceed 16: range 1000, max 639 and raw 500 give
    // 319.
    if (state.ptrrange != 0) v = int32_t(raw) * max / state.ptrrange;
    return int16_t(std::min<int32_t>(v, max));
}

}
