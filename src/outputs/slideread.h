// slideread.h -- reads a slide file back and draws it on the screen, so that a person can look
// at one: the slideview tool (tools/slideview.cpp) and the tests call it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace facet {

struct SlideVec { int16_t x1, y1, x2, y2, colour; };   // slide pixels, y upward

struct SlideData {
    int16_t xmax = 0, ymax = 0;     // largest x and y of the slide's area
    std::vector<SlideVec> vecs;     // the lines in file order
};

// Decodes the bytes of a slide file. Returns 1, or 0 with a message in `why` when the file
// is not a slide or is cut short (the lines read so far stay in `out`).
int16_t slidedecode(const std::vector<uint8_t> &bytes, SlideData &out, std::string &why);
// Reads and decodes the file at `path` the same way.
int16_t slideload(const char *path, SlideData &out, std::string &why);
// Clears the screen and draws the slide fitted to it, its shape kept, y turned downward.
void slidedraw(const SlideData &s);

}
