// cmdwire.cpp -- CMDWIRE: a slide written beside the picture, read back, and drawn as SVG lines
// on a black ground, fitted to the picture with its shape kept, as the slide viewer shows it.
#include "shell/cmdwire.h"

#include <algorithm>
#include <cstdio>

#include "outputs/slideview.h"
#include "pipeline/colour.h"
#include "platform/platfile.h"
#include "platform/platio.h"
#include "script/scriptrend.h"
#include "services/forms.h"
#include "shell/cmdrender.h"

namespace facet {

// The screen's colours 0..7 (0, black, is drawn white so that it shows on the black ground).
static const char *const pens[8] = {"#ffffff", "#ff0000", "#ffff00", "#00ff00",
                                    "#00ffff", "#0000ff", "#ff00ff", "#ffffff"};

static std::string pen(int16_t c)
{
    if (c >= 0 && c < 8) return pens[c];
    ColourSpec s{};
    hsvtorgb(c, &s);
    char buf[16];
    auto byte = [&](double v) { return std::clamp(int(v * s.value * 255 + 0.5), 0, 255); };
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(s.red), byte(s.green), byte(s.blue));
    return buf;
}

std::string cmdsvg(const SlideData &s, int width, int height)
{
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                  "viewBox=\"0 0 %d %d\">\n<rect width=\"%d\" height=\"%d\" fill=\"#000000\"/>\n",
                  width, height, width, height, width, height);
    std::string svg = buf;
    double k = (s.xmax > 0 && s.ymax > 0)
                   ? std::min(double(width - 1) / s.xmax, double(height - 1) / s.ymax) : 1;
    double ox = (width - 1 - s.xmax * k) / 2, oy = (height - 1 - s.ymax * k) / 2;
    for (const SlideVec &v : s.vecs) {
        std::snprintf(buf, sizeof buf,
                      "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\"/>\n",
                      ox + v.x1 * k + 0.5, height - 1 - oy - v.y1 * k + 0.5, ox + v.x2 * k + 0.5,
                      height - 1 - oy - v.y2 * k + 0.5, pen(v.colour).c_str());
        svg += buf;
    }
    return svg + "</svg>\n";
}

// Writes text to path through a temporary file; false after a message.
static bool writesvg(const std::string &path, const std::string &text)
{
    PlatOut o;
    if (!platoutopen(o, path.c_str())) {
        message(platnotcreated(o, "picture").c_str());
        return false;
    }
    platwrite(o.fp, text.data(), text.size());
    if (!platcommit(o)) {
        message(platnotwritten(o, "picture").c_str());
        return false;
    }
    return true;
}

bool cmdwire(const SrPicture &p)
{
    SrPicture slide = p;
    slide.out = p.out + ".wire";                 // the slide command adds its extension
    std::string slidepath = slide.out + ".fsl";
    if (!srpicture(slide, "slide")) {
        std::remove(slidepath.c_str());
        return false;
    }
    SlideData data;
    std::string why;
    bool ok = slideload(slidepath.c_str(), data, why) != 0;
    std::remove(slidepath.c_str());
    if (!ok) {
        message(("The wire frame could not be read back: " + why).c_str());
        return false;
    }
    return writesvg(p.out, cmdsvg(data, cmdopts.xres, cmdopts.yres));
}

}
