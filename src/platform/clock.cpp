// clock.cpp -- time of day, a monotonic millisecond count and sleeping, from POSIX clocks.
#include "platform/clock.h"
#include <ctime>
#include <sys/time.h>

namespace facet {

static int32_t clockfixed = -1;   // the time of day a test set, or -1: the system's

void platclockset(int32_t t) { clockfixed = t; }

int32_t platclock()
{
    if (clockfixed >= 0) return clockfixed;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm local;
    time_t secs = tv.tv_sec;
    localtime_r(&secs, &local);
    int32_t hundredths = int32_t(tv.tv_usec / 10000);
    return int32_t(uint32_t(local.tm_hour) << 24 | uint32_t(local.tm_min) << 16 |
                   uint32_t(local.tm_sec % 60) << 8 | uint32_t(hundredths));
}

int64_t platmillis()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void platsleep(int ms)
{
    if (ms <= 0) return;
    struct timespec ts = {ms / 1000, long(ms % 1000) * 1000000L};
    // An interrupted nanosleep leaves the remaining time in ts, so a signal does not shorten the
    // sleep.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}
