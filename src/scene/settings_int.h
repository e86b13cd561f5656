// settings_int.h -- internals of the settings forms that the tests read: the colour form's
// choice and the light form's working intensities.
#pragma once
#include <cstdint>

namespace facet {

extern int16_t colour_choice;          // the colour number being chosen
extern int16_t colour_flags[8];        // switch k is 1 exactly when colour_choice == k
extern int16_t light_top;              // index of the first light shown
extern double *light_work;             // the lights' intensities (alloc), while the form is open

}
