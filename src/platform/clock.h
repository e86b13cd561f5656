// clock.h -- the clock of the platform layer: time of day, a monotonic millisecond count, sleeping.
// dostime, the idle wait and the scripted input's waits stand on it.
#pragma once
#include <cstdint>

namespace facet {

int32_t platclock();            // local time of day: hours << 24 | minutes << 16 | seconds << 8 | hundredths
void platclockset(int32_t t);   // tests: the time of day stands at t (as platclock gives it) from
                                // now on; -1: the system's clock again. The millisecond count runs on
int64_t platmillis();           // milliseconds of a monotonic clock
void platsleep(int ms);         // sleep ms milliseconds (nothing for ms <= 0)

}
