// optionstage.cpp -- HIDDEN: optionstage (full render with option_flag). Every pair of triangles
// that pass through each other is cut along their common line: each by the other's plane,
// so that no piece crosses the other triangle. Runs between the two depthorder runs.
#include <vector>

#include "pipeline/project.h"
#include "pipeline/hidden.h"
#include "pipeline/hidden_int.h"

namespace facet {

using namespace hs;

static int meets(const Set &s, const Tri &a, const Tri &b) { return hsmeet(s, a, b); }

static int meetpair(PassRecord &pass, Set &s, void *, int32_t x, int32_t y, int meet, std::vector<int32_t> &changed)
{
    s.tested++;
    if (!meet)
        return 0;
    const Tri a = s.tris[x], b = s.tris[y];
    int r = hscut(pass, s, x, b, changed);
    if (r < 0)
        return -1;
    if (r > 0)
        changed.push_back(x);
    r = hscut(pass, s, y, a, changed);
    if (r < 0)
        return -1;
    if (r > 0)
        changed.push_back(y);
    return 1;
}

HsCounts optionstage(PassRecord &pass, const HsInput &in)
{
    Set s;
    if (!hsload(pass, s, in))
        return {};
    hsprogstart(s, "Cutting triangles that pass through each other");
    hsspatial(s);
    Grid g;
    gridinit(g, s);
    hsworklist(pass, s, g, meets, meetpair, nullptr, nullptr, 0, 10000);
    hsprogend();
    return hscounts(s);
}

}  // namespace facet
