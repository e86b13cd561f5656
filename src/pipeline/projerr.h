// projerr.h -- PROJERR: the two checks of the rendering pass: is there anything to draw
// (and if not, why not, with a hint about the camera), and did the picture fit the film.
// Both only read the pass state and report through the message service.
#pragma once
#include <cstdint>

namespace facet {

int16_t something_visible();   // 1: something to draw; 0: nothing (the user was told why)
void verify_film_size();       // notice when the picture had to be enlarged beyond the window

}
