// render_int.h -- RENDER inside: what the stream, the device selection and the name negotiation
// share, and the state the tests set or look at.
#pragma once
#include <cstdint>
#include "platform/platfile.h"
#include "render/render.h"

namespace facet {

// What the stream, the device selection and the name negotiation share (owned by render.cpp).
struct RendInside {
    DeviceRequest rendreq{};            // the one request block
    RendEntry dispentry = nullptr;      // display device
    DeviceInfo *dispdev = nullptr;
    RendEntry hardentry = nullptr;      // hard-copy device (null when none)
    DeviceInfo *harddev = nullptr;
    int16_t redisplay = 0;              // set only while rendview sends its start request
    PlatOut rendout;                    // the render file: a temporary name until its picture ends
};
extern RendInside rendin;

// The render file: the identification block (rendsig: RENDSIGLEN characters of signature,
// the layout letter, fixed bytes), in layout W the device name (DEVNAMELEN bytes), then this
// header of RENDHEADLEN bytes, little-endian in this order; rendheadput writes it for
// rendstart, rendheadget reads it for replay.
constexpr int RENDSIGLEN = 27;
constexpr uint8_t RENDLAYOUT_W = 'W';
struct RendHeader {
    uint8_t reserved, revision;
    int16_t xres, yres, cmapsize, maxint, shades;
    uint16_t aspden, aspnum, reservedw;
};
constexpr size_t RENDHEADLEN = 18;
void rendheadput(uint8_t *b, const RendHeader &h);
RendHeader rendheadget(const uint8_t *b);

void rendsend(int16_t code);             // the request in rendreq to the selected device
bool rendrecording();                    // a render file is being written for the selected device
void renddrop(bool say);                 // throws the render file away (say: tell the user)
void rendstreamreset();                  // rendreset's part for the stream
void rendnamereset();                    // rendreset's part for the names

}
