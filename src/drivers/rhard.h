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

// How the pictures are drawn beyond their shapes: the line drawings' weights in pixels
// (outlines and silhouettes; the edges two faces share and the hidden parts), and the PDF
// page: dpi pixels an inch, or the picture fitted inside the margins of a sheet.
enum : int16_t { RHARD_PAPER_NONE, RHARD_PAPER_A4, RHARD_PAPER_A3, RHARD_PAPER_LETTER };
struct RhardLook {
    double outline = 1.5, crease = 1;
    double dpi = 96;
    int16_t paper = RHARD_PAPER_NONE;
    bool operator==(const RhardLook &) const = default;
};
void rhardlookset(const RhardLook &look);   // the look of the pictures to come (each job's)
constexpr double RHARD_MAXWEIGHT = 64;
constexpr double RHARD_MINDPI = 1, RHARD_MAXDPI = 10000;
// "OUTLINE[,CREASE]" (pixels, each above 0 and at most RHARD_MAXWEIGHT; one number: both) into
// look; false when it is not such a text.
bool rhardweightsof(const char *text, RhardLook &look);
// "a4", "a3" or "letter" (any case): the paper; -1 when none of them.
int16_t rhardpaperof(const char *text);

}
