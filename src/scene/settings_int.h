// settings_int.h -- internals of the settings forms that the tests read: the colour form's
// choice and the light form's working intensities.
#pragma once
#include <cstdint>

namespace facet {

struct ColourPick {
    int16_t choice = 0;                // the colour number being chosen
    int16_t flags[8] = {};             // switch k is 1 exactly when choice == k
};
ColourPick &colourpick();             // the colour form's (setcolor.cpp)
struct LightState {
    int16_t top = 0;                   // index of the first light shown
    double *work = nullptr;            // the lights' intensities (alloc), while the form is open
};
LightState &lightstate();             // the light form's (shadem.cpp)

}
