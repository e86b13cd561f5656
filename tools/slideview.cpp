// slideview.cpp -- shows a slide file as a picture: `slideview FILE.fsl OUT.png` draws the
// slide on a headless screen of the slide's own size and saves that screen as a PNG.
#include <algorithm>
#include <cstdio>
#include <string>

#include "drivers/console.h"
#include "drivers/present.h"
#include "outputs/slideread.h"

int main(int argc, char **argv)
{
    using namespace facet;
    if (argc != 3) {
        std::fprintf(stderr, "usage: slideview FILE.fsl OUT.png\n");
        return 2;
    }
    SlideData s;
    std::string why;
    if (!slideload(argv[1], s, why) && s.vecs.empty()) {
        std::fprintf(stderr, "slideview: %s: %s\n", argv[1], why.c_str());
        return 1;
    }
    if (!why.empty()) std::fprintf(stderr, "slideview: %s: %s; drawn as far as read\n", argv[1], why.c_str());
    // The screen takes the slide's size, within what the display driver accepts.
    int16_t w = int16_t(std::clamp(s.xmax + 1, 320, 4096));
    int16_t h = int16_t(std::clamp(s.ymax + 1, 200, 4096));
    if (!drvstart_headless(w, h)) {
        std::fprintf(stderr, "slideview: the headless screen did not start\n");
        return 1;
    }
    slidedraw(s);
    int ok = pressave(argv[2]);
    drvstop();
    if (!ok) {
        std::fprintf(stderr, "slideview: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s\n", argv[2]);
    return why.empty() ? 0 : 1;
}
