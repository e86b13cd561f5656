// vecout.h -- vector files of a VecPicture: SVG text and a one-page PDF, each built whole in
// memory, then saved so that no partial file is left under the final name.
//
// Both state attributes once per colour and give coordinates in hundredths of a device unit.
// The PDF page is the picture at 96 device units per inch (0.75 pt a unit) unless the style
// says another scale or a sheet.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "drivers/vecpic.h"

namespace facet {

// What the file shows: the filled regions, or (lines) the visible edges in colour ink, the
// outlines width device units wide, the edges two faces share and the hidden ones (dashed, when
// hidden is set) crease units wide. Regions are also stroked seal units wide in their own
// colour (0: not), which closes the hairline seams viewers leave between neighbours of
// different colours.
struct VecStyle {
    double seal = 0.5;
    bool lines = false;
    bool hidden = false;
    double width = 1;
    double crease = 1;
    uint32_t ink = 0x000000;
    double unit = 0.75;                  // PDF: points a device unit (72 / dots an inch)
    double sheetw = 0, sheeth = 0;       // PDF: a sheet in points the picture is fitted on (0: none)
};

// Where a PDF puts the picture: page size and the picture's scale and lower left corner, in
// points. On a sheet, turned to the picture's aspect, inside margins of 10 mm, centred.
struct VecPage {
    double w, h, scale, x, y;
};
VecPage vecpage(const VecPicture &pic, const VecStyle &st);

std::string vecsvg(const VecPicture &pic, const VecStyle &st);
std::string vecpdf(const VecPicture &pic, const VecStyle &st);
// Writes bytes as path: 1 ok; 0 with the message (which file, why) in *why, an older file kept.
int vecsave(const char *path, const std::string &bytes, std::string *why);

// Shared by the writers: v in hundredths, shortest decimal text ("-1.5", "3", ".25" not used).
void vecnum(std::string &s, long hundredths);
long vechund(double v);   // device units -> hundredths, rounded
// The dash of hidden lines: on and off alike, four line widths.
inline double vecdash(const VecStyle &st) { return 4 * st.crease; }
// Hidden lines as every writer dashes them: each polyline starts with a dash; one too short to
// show a whole gap (under three dashes) becomes two dashes a third of its length apart.
std::vector<std::vector<VecPt>> vecdashed(const std::vector<std::vector<VecPt>> &lines, double dash);
// Regions of each colour in order of colour, so that one attribute set serves a run of them.
std::vector<const VecRegion *> vecbycolour(const VecPicture &pic);

}
