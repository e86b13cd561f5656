// stats.cpp -- STATS: the statistics message.
#include "scene/stats.h"
#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "render/render.h"
#include "scene/shot.h"
#include "services/forms.h"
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

// A count with its thousands grouped: 1,234,567.
static std::string grouped(long n)
{
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); i++) {
        // A comma goes in where a multiple of three digits remains: 1234567 gets one at i = 1 and
        // i = 4. Testing i > 0 stops 123456 from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

void stats()
{
    static const char format[] =
        "Shot: %s\nOutput: %s\nLast picture: %s, %s triangles\n"
        "Hidden-surface pairs cut: %d, tested: %d\n"
        "Scene extents: x %g to %g, y %g to %g, z %g to %g\n"
        "Picture extents: x %g to %g, y %g to %g, z %g to %g";
    char m[500];
    // Arguments must follow the order of the format, so hscount_b (cut) precedes hscount_a
    // (tested). The string from grouped() lives until this call ends.
    std::snprintf(m, sizeof m, format, curshot ? curshot->name : "none (default view)",
                  statsoutput(), passwords(passmode), grouped((long)tricount()).c_str(),
                  hscount_b, hscount_a, wxmin, wxmax, wymin, wymax, wzmin, wzmax, vxmin, vxmax, vymin,
                  vymax, vzmin, vzmax);
    message(m);
}

}
