// script_int.h -- SCRIPT internals the tests set: the running flag (others read scriptrunning()).
#pragma once
#include <cstdint>

namespace facet {

extern int16_t inscript;                      // 1 while a script runs (pictures do not wait)

}
