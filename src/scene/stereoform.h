// stereo.h -- STEREO: the stereo settings form (View menu). Edits the stereo settings of the
// rendering pass (pipeline/project.h); a separation of 0 turns stereo off.
#pragma once
#include <cstdint>

namespace facet {

int stereomenu();                  // 0 when cancelled, else 1

}
