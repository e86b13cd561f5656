// sysroutines.h -- DOS: the small system routines (time, keys, break flag, directory) over the platform.
#pragma once
#include <cstddef>
#include <cstdint>

namespace facet {

int16_t dosgetkey();            // next key, no wait: 0 none, 1..0xFF char, 0x80 | scan code for extended
void breakinit();               // install the break handler (SIGINT) and the run-time abort hook
void breakterm();               // restore what breakinit replaced
int32_t dostime();              // local time of day: hours, minutes, seconds, hundredths (high to low byte)
char switchchar();              // '-': so the path separator is '/'
int16_t curdrive();             // 0: there are no drive letters
int16_t curdir(int16_t drive, char *buf, std::size_t n);   // absolute current directory; 0 if too long
int16_t getbreak();             // read breakflag
void setbreak();                // set it
void clrbreak();                // clear it (in batch mode a signal's break stays)

}
