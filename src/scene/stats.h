// stats.h -- STATS: the statistics message (View menu): current shot, destination, the
// figures of the last rendering pass and its extents.
#pragma once
#include <string>

namespace facet {

void stats();
const char *statsoutput();   // where pictures go now: the display or image files, and a render file
std::string statsnum(double x);   // an extent as shown: 4 significant digits, fixed notation

}
