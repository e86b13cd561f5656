// projerr.h -- PROJERR: the two checks of the rendering pass: is there anything to draw
// (and if not, why not, with a hint about the camera), and did the picture fit the film.
// Both only read the pass state and report through the message service.
#pragma once
#include <cstdint>
#include <string>

#include "geometry/trans3d.h"

namespace facet {

struct PassRecord;
int16_t something_visible(const PassRecord &pass);  // 1: something to draw; 0: nothing (the user was told why)
void verify_film_size(const PassRecord &pass);      // prompt-line notice when the picture had to be enlarged beyond
                               // the window by a pixel or more
// Parts of the notice (tests): x rounded to a hundredth of span, as text; whether the picture
// rectangle of the pass leaves v's window by at least a pixel of a picture xres pixels wide.
std::string filmround(double x, double span);
int16_t filmnoticewanted(const PassRecord &pass, const ViewParameters &v, int16_t xres);

}
