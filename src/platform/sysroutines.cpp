// sysroutines.cpp -- the small system routines over the platform layer.
#include "platform/sysroutines.h"
#include <cstring>
#include <exception>
#include "base/flags.h"
#include "base/switcher.h"
#include "platform/breaks.h"
#include "platform/clock.h"
#include "platform/dirsearch.h"
#include "platform/input.h"

namespace facet {

int16_t dosgetkey()
{
    inputpoll();
    return inputtakekey();
}

// A run-time abort (an uncaught exception, a failed terminate) restores the display and reports.
static std::terminate_handler oldterminate = nullptr;
static int breakset = 0;

void breakinit()
{
    if (breakset) return;
    breakset = 1;
    platbreakon();
    oldterminate = std::set_terminate(zabort);
}

void breakterm()
{
    if (!breakset) return;
    breakset = 0;
    platbreakoff();
    std::set_terminate(oldterminate);
}

int32_t dostime() { return platclock(); }

char switchchar() { return '-'; }

int16_t curdrive() { return 0; }

int16_t curdir(int16_t, char *buf, std::size_t n)
{
    if (n == 0) return 0;
    std::memset(buf, 0, n);
    if (!platgetcwd(buf, n)) {
        buf[0] = 0;
        return 0;
    }
    return 1;
}

int16_t getbreak() { return int16_t(breakflag); }
void setbreak() { breakflag = 1; }
// One store of a sig_atomic_t: safe against the handler. In batch mode a break that came as a
// signal stays: the run it was sent to ends, whichever command polls next.
void clrbreak() { breakflag = batch && platsigcame ? 1 : 0; }

}
