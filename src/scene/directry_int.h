// directry_int.h -- DIRECTRY internals the tests read: the listed directory and the list's top.
#pragma once
#include "scene/directry.h"

namespace facet {


}
