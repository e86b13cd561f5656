// cmdwire.h -- CMDWIRE: the wire frame of a command-line picture as an SVG line picture: the
// slide script command writes the lines, which are read back and drawn to the picture's size.
// CMDRENDER calls it for --wire.
#pragma once
#include <string>

namespace facet {

struct SrPicture;

bool cmdwire(const SrPicture &p);    // writes p.out (SVG); false after a message
std::string cmdsvg(const struct SlideData &s, int width, int height);  // the SVG text

}
