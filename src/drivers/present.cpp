// present.cpp -- choice of the presenter and the calls that reach the active one.
#include "drivers/present.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "drivers/fb.h"
#include "drivers/pngout.h"
#include "drivers/presint.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "base/flags.h"
#include "base/switcher.h"

namespace facet {

// Picks one of two presenters and routes starting, stopping, showing and saving according to
// active. presstart also installs the matching pump in inputstate, and presstop removes it. Once
// the input has ended, presended calls inputend one time per start and stops the program if the
// waiting goes on.
void (*inputend)() = nullptr;

static int active = 0;
static int endcalled = 0;
static int64_t endtime = 0;

static bool headlesswanted()
{
    const char *h = std::getenv("FACET_HEADLESS");
    return h && std::strcmp(h, "1") == 0;
}

static bool hasdisplay()
{
    const char *x = std::getenv("DISPLAY"), *w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

int presdecide(int wanted)
{
    // An explicit choice wins over batch, the environment and a missing display.
    if (wanted == preswindow || wanted == presheadless) return wanted;
    if (batch || headlesswanted() || !hasdisplay()) return presheadless;
    return preswindow;
}

// Batch mode does not count here, so this can be 1 while presdecide(0) chooses headless.
int preshasscreen() { return headlesswanted() || hasdisplay(); }

static void pumpwindow(int waitms) { winpump(waitms); }
static void pumpheadless(int waitms) { hlpump(waitms); }

int presstart(int kind)
{
    // Stopping first means a failed start leaves no presenter active and no pump installed.
    presstop();
    endcalled = 0;
    int ok = kind == preswindow ? winstart() : kind == presheadless ? hlstart() : 0;
    if (!ok) return 0;
    active = kind;
    inputstate.inputpump = kind == preswindow ? pumpwindow : pumpheadless;
    return 1;
}

void presstop()
{
    if (active == preswindow) winstop();
    if (active == presheadless) hlstop();
    active = 0;
    inputstate.inputpump = nullptr;
}

int preskind() { return active; }

void presshow()
{
    if (active == preswindow) winshow();
}

int pressave(const char *path)
{
    std::vector<uint32_t> rgb;
    fbcompose(rgb);
    return pngwrite32(path, fb.width, fb.height, rgb.data());
}

int presgrab(const char *path) { return active == preswindow ? wingrab(path) : pressave(path); }

static const char endnote[] = "facet: no more input; stopping\n";

[[noreturn]] static void stopnow()
{
    std::fputs(endnote, stderr);
    switchstop();
    std::exit(0);
}

void presended()
{
    // The shell's hook posts the quit; should the program go on waiting for input regardless
    // (a modal wait that never looks at the quit flag), stop it after a grace time.
    if (!endcalled) {
        // Set before the hook runs, so that a nested call goes to the grace check instead of
        // calling the hook again.
        endcalled = 1;
        endtime = platmillis();
        if (!inputend) stopnow();
        inputend();
        return;
    }
    // With the hook called at 5000 ms, a call at 7000 still returns and one at 7001 stops.
    if (platmillis() - endtime > 2000) stopnow();
}

}
