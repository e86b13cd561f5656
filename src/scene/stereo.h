// stereo.h -- STEREO: the stereo settings form (View menu). Edits the stereo settings of the
// rendering pass (pipeline/project.h); a separation of 0 turns stereo off.
#pragma once
#include <cstdint>

namespace facet {

// The stereo form's record.
struct StereoForm {
    int16_t first;                 // first image made
    int16_t second;                // second image made
    int16_t option;                // images swapped (cross-eyed viewing)
    int16_t optnot;                // 1 when option is 0 (shown, not read back)
    double separation;             // degrees; stored as its absolute value
};


int stereomenu();                  // 0 when cancelled, else 1

}
