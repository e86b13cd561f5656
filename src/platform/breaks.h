// breaks.h -- the break handler of the platform layer: SIGINT sets breakflag instead of ending
// the program. Installed and removed by breakinit/breakterm (GLOBALS).
#pragma once

namespace facet {

void platbreakon();             // install the SIGINT handler (keeps the old one)
void platbreakoff();            // put the old handler back

}
