// stats.cpp -- STATS: the statistics message.
#include "scene/stats.h"
#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "render/render.h"
#include "scene/shot.h"
#include "services/forms.h"
#include "base/strutil.h"
#include <cstdio>
#include <string>

namespace facet {

const char *statsoutput()
{
    // a device that writes its own files records nothing in a render file (as the pass decides)
    bool images = hardcopy == 1;
    bool recorded = tofile && !(images && curdev && curdev->ownout);
    static const char *const texts[2][2] = {
        {"display only", "display, recorded in a render file"},
        {"image files (hard copy)", "image files (hard copy), recorded in a render file"},
    };
    return texts[images][recorded];
}

// The last pass in words.
static const char *passwords(int16_t mode)
{
    static const char *const words[5] = {"none yet", "wire frame", "quick render", "full render", "plan view"};
    return mode >= 0 && mode <= 4 ? words[mode] : "none yet";
}

void stats()
{
    static const char format[] =
        "Shot: %s\nOutput: %s\nLast picture: %s, %s triangles\n"
        "Hidden-surface pairs cut: %s, tested: %s\n"
        "Scene extents: x %g to %g, y %g to %g, z %g to %g\n"
        "Picture extents: x %g to %g, y %g to %g, z %g to %g";
    char m[500];
    std::snprintf(m, sizeof m, format, curshot ? curshot->name : "none (default view)",
                  statsoutput(), passwords(passmode), grouped(tricount()).c_str(),
                  grouped(hscount_b).c_str(), grouped(hscount_a).c_str(), wxmin, wxmax, wymin, wymax, wzmin, wzmax, vxmin, vxmax, vymin,
                  vymax, vzmin, vzmax);
    message(m);
}

}
