// rhard.h -- the hard-copy render device: a direct-colour device that writes each picture to
// its own file, PNG (antialiased), SVG or PDF as the name's extension says. RENDER talks to it only
// through request blocks; rendsetup hands rhardentry to rendinit with a null parameter.
#pragma once
#include <cstdint>

namespace facet {

struct DeviceRequest;

// Optional parameter of rendinit for this device (null: 1600 x 1200).
struct RhardConfig {
    int16_t xres, yres;                  // picture size in pixels
};

void rhardentry(DeviceRequest *req);     // answers every render request
const char *rhardlast();                 // name of the last file written ("" when none)

// What a picture shows (owned here): filled faces, or the visible edges of the faces as lines
// (hidden ones dashed too), in SVG, PDF and PNG alike.
enum : int16_t { RHARD_FILLED, RHARD_LINES, RHARD_HIDDEN };
extern int16_t rhardlines;

}
