// stats.cpp -- STATS: the statistics message.
#include "scene/stats.h"
#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "render/render.h"
#include "scene/shot.h"
#include "services/forms.h"
#include <cstdio>

namespace facet {

void stats()
{
    static const char format[] =
        "Shot: %s\nOutput: %s\nLast pass: mode %d\nTriangles: %ld\n"
        "Hidden-surface pairs cut: %d, tested: %d\n"
        "Scene extents: x %g to %g, y %g to %g, z %g to %g\n"
        "Picture extents: x %g to %g, y %g to %g, z %g to %g";
    char m[500];
    std::snprintf(m, sizeof m, format, curshot ? curshot->name : "none (default view)",
                  tofile ? "display and render file" : "display only", passmode, (long)tricount(),
                  hscount_b, hscount_a, wxmin, wxmax, wymin, wymax, wzmin, wzmax, vxmin, vxmax, vymin,
                  vymax, vzmin, vzmax);
    message(m);
}

}
