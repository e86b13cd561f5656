// promptline_int.h -- GETUTIL inside: what the tests look at.
#pragma once
#include <cstdint>

namespace facet {

// The prompt line's state is promptstate (promptline.h).

}
