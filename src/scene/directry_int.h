// directry_int.h -- DIRECTRY internals the tests read.
#pragma once
#include "scene/directry.h"

namespace facet {

// The listed directory, the list's top and the rest of the picker's state: dirstate() (directry.h).

}
