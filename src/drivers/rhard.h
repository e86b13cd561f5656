// rhard.h -- the hard-copy render device: a direct-colour device that writes each picture to
// its own file, PNG (antialiased), SVG or PDF as the name's extension says. RENDER talks to it only
// through request blocks; rendsetup hands rhardentry to rendinit with the start-up size (null:
// its own), and picmake starts it again for a job of another size.
#pragma once
#include <cstdint>

namespace facet {

struct DeviceRequest;

// Optional parameter of rendinit for this device (null: 1600 x 1200).
struct RhardConfig {
    int16_t xres, yres;                  // picture size in pixels
    int16_t grid = 0;                    // device units per pixel (0: rhardgridfor the size)
};

// Vertices reach this device in 1/grid pixel steps: the finest grid up to RHARD_MAXGRID whose
// units still fit 16 bits across the picture.
constexpr int16_t RHARD_MAXGRID = 16;
int16_t rhardgridfor(int16_t xres, int16_t yres);

void rhardentry(DeviceRequest *req);     // answers every render request
const char *rhardlast();                 // name of the last file written ("" when none)

// What a picture shows (owned here): filled faces, or the visible edges of the faces as lines
// (hidden ones dashed too), in SVG, PDF and PNG alike.
enum : int16_t { RHARD_FILLED, RHARD_LINES, RHARD_HIDDEN };
extern int16_t rhardlines;

// Line weights of the line drawings in pixels (owned here): outlines and silhouettes, and the
// edges two faces share (creases, changes of colour) and the hidden parts.
struct RhardWeights {
    double outline = 1.5, crease = 1;
};
extern RhardWeights rhardweights;
constexpr double RHARD_MAXWEIGHT = 64;
// "OUTLINE[,CREASE]" (pixels, each above 0 and at most RHARD_MAXWEIGHT; one number: both) into
// w; false when it is not such a text.
bool rhardweightsof(const char *text, RhardWeights &w);

}
