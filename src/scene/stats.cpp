// stats.cpp -- STATS: the statistics message.
#include "scene/stats.h"
#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "render/render.h"
#include "scene/shot.h"
#include "ui/forms.h"
#include "base/strutil.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace facet {

// Builds the statistics text from the current shot, the output settings and the figures of the
// last pass, changing none of them. stats() is the entry point and takes its wording from
// statsoutput() and two local helpers.
const char *statsoutput()
{
    // a device that writes its own files records nothing in a render file (as the pass decides)
    bool images = hardcopy == 1;
    bool recorded = tofile && !(images && curdev && curdev->ownout);
    static const char *const texts[2][2] = {
        {"display only", "display, recorded in a render file"},
        {"image files (hard copy)", "image files (hard copy), recorded in a render file"},
    };
    // The two flags serve as 0 or 1 indexes: images without recording picks texts[1][0], "image
    // files (hard copy)".
    return texts[images][recorded];
}

// The last pass in words.
static const char *passwords(int16_t mode)
{
    static const char *const words[5] = {"none yet", "wire frame", "quick render", "full render", "plan view"};
    return mode >= 0 && mode <= 4 ? words[mode] : "none yet";
}

// x with EXTDIGITS significant digits, in fixed notation ("-13.50", "9.005", "-143.2", "0"),
// at most 12 decimals; from 10^EXTDIGITS up the whole number.
constexpr int EXTDIGITS = 4;

std::string statsnum(double x)
{
    if (x == 0 || !std::isfinite(x)) return x == 0 ? "0" : "-";
    int magnitude = int(std::floor(std::log10(std::fabs(x))));
    int decimals = std::clamp(EXTDIGITS - 1 - magnitude, 0, 12);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, x);
    std::string t = buf;
    return t.find_first_not_of("-0.") == std::string::npos ? "0" : t;   // no "-0.000"
}

// "x A to B, y C to D, z E to F" in one number format.
static std::string extents(double x0, double x1, double y0, double y1, double z0, double z1)
{
    return "x " + statsnum(x0) + " to " + statsnum(x1) + ", y " + statsnum(y0) + " to " + statsnum(y1) +
           ", z " + statsnum(z0) + " to " + statsnum(z1);
}

void stats()
{
    static const char format[] =
        "Shot: %s\nOutput: %s\nLast picture: %s, %s triangles\n"
        "Hidden-surface pairs cut: %s, tested: %s\n"
        "Scene extents: %s\n"
        "Picture extents: %s";
    char m[600];
    std::snprintf(m, sizeof m, format, curshot ? curshot->name : "none (default view)",
                  statsoutput(), passwords(lastpass.passmode), grouped(lastpass.ntris).c_str(),
                  grouped(lastpass.hscount_b).c_str(), grouped(lastpass.hscount_a).c_str(),
                  extents(lastpass.wxmin, lastpass.wxmax, lastpass.wymin, lastpass.wymax, lastpass.wzmin, lastpass.wzmax).c_str(),
                  extents(lastpass.vxmin, lastpass.vxmax, lastpass.vymin, lastpass.vymax, lastpass.vzmin, lastpass.vzmax).c_str());
    message(m);
}

}
