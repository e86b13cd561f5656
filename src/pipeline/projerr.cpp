// projerr.cpp -- PROJERR: the visibility and film-size checks of the rendering pass.
#include "pipeline/projerr.h"

#include <cmath>
#include <cstdio>

#include "geometry/trans3d.h"
#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "pipeline/pass_int.h"
#include "pipeline/scenefile.h"
#include "base/notify.h"

namespace facet {

static constexpr double distance_min = 1.0e-9;   // a view distance this small counts as zero

// The reason why nothing can be drawn, the first that applies, into buf.
static void whynot(char *buf, size_t n) {
    const ViewParameters &v = passcamera();
    double dx = vxmax - vxmin, dy = vymax - vymin, dz = vzmax - vzmin;
    // facecount comes from the work file's writer; faceno also covers files of faces only.
    if (facecount < 1 && faceno < 1) {
        std::snprintf(buf, n, "The scene has no faces: load a drawing with faces first.");
    } else if (dx == 0 || dy == 0 || dz == 0) {
        if (std::fabs(view_distance) <= distance_min)
            std::snprintf(buf, n, "The camera stands on the view plane: move the camera "
                                  "away from the target.");
        else
            std::snprintf(buf, n, "The scene is flat as seen from this camera: turn the "
                                  "camera so that it looks at the scene from an angle.");
    } else if (perspective_on && std::fabs(vzmin) > std::fabs(view_distance) &&
               std::fabs(vzmax) > std::fabs(view_distance)) {
        double far = std::fmax(std::fabs(vzmin), std::fabs(vzmax));
        std::snprintf(buf, n, "The whole scene lies up to %g units from the view plane, "
                              "behind the camera or outside its field: move the camera or "
                              "the target.", far);
    } else if (perspective_on) {
        const double *t = v.target;
        if (t[0] >= wxmin && t[0] <= wxmax && t[1] >= wymin && t[1] <= wymax &&
            t[2] >= wzmin && t[2] <= wzmax)
            std::snprintf(buf, n, "The target lies inside the scene, but no face is in "
                                  "front of the camera: move the camera back or turn it.");
        else
            std::snprintf(buf, n, "The camera looks away from the scene: try aiming it at "
                                  "the centre of the scene, (%g, %g, %g).",
                          (wxmin + wxmax) / 2, (wymin + wymax) / 2, (wzmin + wzmax) / 2);
    } else {
        std::snprintf(buf, n, "The parallel view sees no face. Check the window of the "
                              "camera and its clipping planes.");
    }
}

int16_t something_visible() {
    if (passcamera().proj_limit < 0) return tricount() > 0;
    if (tricount() >= 1 && (vxmax - vxmin != 0 || vymax - vymin != 0 || vzmax - vzmin != 0))
        return 1;
    char reason[300], text[500];
    whynot(reason, sizeof reason);
    if (vxmin > vxmax)   // not one vertex was read
        std::snprintf(text, sizeof text, "Nothing to draw. %s", reason);
    else
        std::snprintf(text, sizeof text,
                      "Nothing to draw. Scene extents: x %g to %g, y %g to %g, z %g to %g. %s",
                      vxmin, vxmax, vymin, vymax, vzmin, vzmax, reason);
    notemsg(text);
    return 0;
}

void verify_film_size() {
    const ViewParameters &v = passcamera();
    if (v.proj_limit != 0) return;
    if (picxmax == v.window_right && picxmin == v.window_left && picymax == v.window_top &&
        picymin == v.window_bottom)
        return;
    char text[400];
    std::snprintf(text, sizeof text,
                  "The scene reaches beyond the film: the window x %g to %g, y %g to %g was "
                  "enlarged to x %g to %g, y %g to %g.",
                  v.window_left, v.window_right, v.window_bottom, v.window_top, picxmin,
                  picxmax, picymin, picymax);
    notemsg(text);
}

}
