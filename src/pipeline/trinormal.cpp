// trinormal.cpp -- TRINORMAL: the view-space corners and the plane normal of a stored
// triangle, from its projected corners and the viewing state.
#include "pipeline/trinormal.h"

#include <cmath>

#include "geometry/trans3d.h"
#include "geometry/vgeom.h"
#include "pipeline/pager.h"

namespace facet {

// Recovers a triangle's view-space corners from its projected ones, then takes its unit normal and
// facing bit from those corners. Bits in triflags cache both results, so a later change to proj or
// viewing has no effect here until they are cleared.
void back_transform(TriItem *t)
{
    if (t->triflags & TRI_VIEWCOPY)
        return;
    double zc = viewing.cop_view[2];
    bool undo = viewing.perspective_on && std::fabs(zc) >= PROJ_TOLERANCE;
    for (int k = 0; k < 3; k++) {
        double x = t->proj[k][0], y = t->proj[k][1], z = t->proj[k][2];
        if (undo) {
            // Inverts the perspective scaling, with z used as stored: for zc = 10 and z = 5, f is
            // 0.5 and a projected x of 4 becomes 2.
            double f = (zc - z) / zc;
            x *= f;
            y *= f;
        }
        t->viewpts[k][0] = static_cast<float>(x);
        t->viewpts[k][1] = static_cast<float>(y);
        t->viewpts[k][2] = static_cast<float>(z);
    }
    t->triflags |= TRI_VIEWCOPY;
}

void compute_plane_normal(TriItem *t)
{
    back_transform(t);
    if (t->triflags & TRI_HASNORMAL)
        return;
    double p[3][3];
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 3; i++)
            p[k][i] = t->viewpts[k][i];
    double a[3], b[3], n[3];
    subvec(a, p[1], p[0], 3);
    subvec(b, p[2], p[0], 3);
    cross(n, a, b, 3);
    normvec(n, n, 3);
    for (int i = 0; i < 3; i++)
        t->normal[i] = static_cast<float>(n[i]);
    double facing;
    if (viewing.perspective_on) {
        double e[3];
        // Any corner would do: the eye's offset along n is the same from every point of the plane.
        subvec(e, viewing.cop_view, p[2], 3);
        facing = dotp(e, n, 3);
    } else {
        facing = n[2];
    }
    // An edge-on triangle gives 0 and counts as not facing.
    if (facing > 0.0)
        t->triflags |= TRI_FACING;
    else
        t->triflags &= static_cast<uint8_t>(~TRI_FACING);
    t->triflags |= TRI_HASNORMAL;
}

}  // namespace facet
