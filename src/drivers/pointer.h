// pointer.h -- POINTER: the shell's thin layer over the pointer driver's request block.
// The event wait polls through ptrprobe; positions come out in screen pixels.
#pragma once
#include <cstdint>

namespace facet {

struct PtrReq {
    int16_t function;           // 1 initialise, 2 terminate, 3 poll
    int16_t x, y;               // raw position after a poll; the x and y ranges after function 1
    int16_t buttons;            // button state after a poll (bit 0 button 1, bit 1 button 2); <0 no event
    int16_t present;            // nonzero after function 1 when a device answered
    void *param;                // passed to ptrinit and handed to the driver
};

using PtrDriver = void (*)(PtrReq *req);

// A pointer event in screen pixels.
struct PtrEvent {
    int16_t x, y;
    int16_t buttons;
};

extern PtrDriver ptrdrv;        // the driver given to ptrinit
extern void *ptrparam;          // its parameter
extern int16_t ptron;           // set by ptrinit
extern int16_t ptrrange;        // side of the device's square area; 0 when it speaks pixels

int16_t ptrinit(PtrDriver driver, void *param);  // function 1; returns the present flag
void ptrterm();                                  // function 2 when ptron is set
int16_t ptrprobe(PtrEvent *ev);                  // 1 and the event in pixels, or 0
int16_t pcoord(int16_t max, int16_t raw);        // raw device coordinate to 0..max

}
