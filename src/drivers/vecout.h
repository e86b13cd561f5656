// vecout.h -- vector files of a VecPicture: SVG text and a one-page PDF, each built whole in
// memory, then saved so that no partial file is left under the final name.
//
// Both state attributes once per colour and give coordinates in hundredths of a device unit.
// The PDF page is the picture at 96 device units per inch: 0.75 pt per unit.
#pragma once
#include <cstdint>
#include <string>

#include "drivers/vecpic.h"

namespace facet {

// What the file shows: the filled regions, or (lines) the visible edges, the hidden ones dashed
// when hidden is set, all width device units wide in colour ink. Regions are also stroked seal
// units wide in their own colour (0: not), which closes the hairline seams viewers leave
// between neighbours of different colours.
struct VecStyle {
    double seal = 0.5;
    bool lines = false;
    bool hidden = false;
    double width = 1;
    uint32_t ink = 0x000000;
};

std::string vecsvg(const VecPicture &pic, const VecStyle &st);
std::string vecpdf(const VecPicture &pic, const VecStyle &st);
// Writes bytes as path: 1 ok; 0 with the message (which file, why) in *why, an older file kept.
int vecsave(const char *path, const std::string &bytes, std::string *why);

// Shared by the writers: v in hundredths, shortest decimal text ("-1.5", "3", ".25" not used).
void vecnum(std::string &s, long hundredths);
long vechund(double v);   // device units -> hundredths, rounded
// Regions of each colour in order of colour, so that one attribute set serves a run of them.
std::vector<const VecRegion *> vecbycolour(const VecPicture &pic);

}
