// display_int.h -- DISPLAY inside: the state the tests set or look at.
#pragma once
#include <cstdint>
#include "drivers/display.h"

namespace facet {

extern char *blankline;                 // cols blanks (block of cols + 2 bytes)

}
