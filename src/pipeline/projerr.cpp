// projerr.cpp -- PROJERR: the visibility and film-size checks of the rendering pass.
#include "pipeline/projerr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/trans3d.h"
#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "pipeline/pass_int.h"
#include "pipeline/scenefile.h"
#include "base/flags.h"
#include "base/notify.h"
#include "drivers/devices.h"

namespace facet {

static constexpr double distance_min = 1.0e-9;   // a view distance this small counts as zero

// Whether the point lies within the box of the faces read.
static bool targetinside(const PassRecord &pass, const double *t)
{
    return t[0] >= pass.wxmin && t[0] <= pass.wxmax && t[1] >= pass.wymin && t[1] <= pass.wymax &&
           t[2] >= pass.wzmin && t[2] <= pass.wzmax;
}

// The reason why nothing can be drawn, the first that applies, into buf.
static void whynot(const PassRecord &pass, char *buf, size_t n) {
    const ViewParameters &v = pass.camera;
    double dx = pass.vxmax - pass.vxmin, dy = pass.vymax - pass.vymin, dz = pass.vzmax - pass.vzmin;
    // facecount comes from the work file's writer; faceno also covers files of faces only.
    // With every face clipped away the extents are those of the faces read, in view space,
    // where the camera's eye stands at cop_view and looks down z.
    const bool gone = tricount(pass) == 0 && viewing.perspective_on;
    const double cx = (pass.wxmin + pass.wxmax) / 2, cy = (pass.wymin + pass.wymax) / 2, cz = (pass.wzmin + pass.wzmax) / 2;
    if (scenework.facecount < 1 && pass.faceno < 1) {
        std::snprintf(buf, n, "The scene has no faces: load a drawing with faces first.");
    } else if (gone && pass.vzmin >= viewing.cop_view[2]) {
        std::snprintf(buf, n, "The scene is behind the camera: turn the camera round, or aim it "
                              "at the centre of the scene, (%g, %g, %g).", cx, cy, cz);
    } else if (gone) {
        if (targetinside(pass, v.target))
            std::snprintf(buf, n, "The target lies inside the scene, but no face is in "
                                  "front of the camera: move the camera back or turn it.");
        else
            std::snprintf(buf, n, "Nothing lies in front of the camera within its field of view: "
                                  "aim it at the centre of the scene, (%g, %g, %g), or take a "
                                  "shorter lens.", cx, cy, cz);
    } else if (dx == 0 || dy == 0 || dz == 0) {
        if (std::fabs(viewing.view_distance) <= distance_min)
            std::snprintf(buf, n, "The camera stands on the view plane: move the camera "
                                  "away from the target.");
        else
            std::snprintf(buf, n, "The scene is flat as seen from this camera: turn the "
                                  "camera so that it looks at the scene from an angle.");
    } else if (viewing.perspective_on && std::fabs(pass.vzmin) > std::fabs(viewing.view_distance) &&
               std::fabs(pass.vzmax) > std::fabs(viewing.view_distance)) {
        double far = std::fmax(std::fabs(pass.vzmin), std::fabs(pass.vzmax));
        std::snprintf(buf, n, "The whole scene lies up to %g units from the view plane, "
                              "behind the camera or outside its field: move the camera or "
                              "the target.", far);
    } else if (viewing.perspective_on) {
        if (targetinside(pass, v.target))
            std::snprintf(buf, n, "The target lies inside the scene, but no face is in "
                                  "front of the camera: move the camera back or turn it.");
        else
            std::snprintf(buf, n, "The camera looks away from the scene: try aiming it at "
                                  "the centre of the scene, (%g, %g, %g).", cx, cy, cz);
    } else {
        std::snprintf(buf, n, "The parallel view sees no face. Check the window of the "
                              "camera and its clipping planes.");
    }
}

int16_t something_visible(const PassRecord &pass) {
    if (pass.camera.proj_limit < 0) return tricount(pass) > 0;
    if (tricount(pass) >= 1 && (pass.vxmax - pass.vxmin != 0 || pass.vymax - pass.vymin != 0 || pass.vzmax - pass.vzmin != 0))
        return 1;
    char reason[300], text[500];
    whynot(pass, reason, sizeof reason);
    if (pass.vxmin > pass.vxmax)   // not one vertex was read
        std::snprintf(text, sizeof text, "Nothing to draw. %s", reason);
    else
        std::snprintf(text, sizeof text,
                      "Nothing to draw. Scene extents: x %g to %g, y %g to %g, z %g to %g. %s",
                      pass.vxmin, pass.vxmax, pass.vymin, pass.vymax, pass.vzmin, pass.vzmax, reason);
    notemsg(text);
    return 0;
}

// x rounded to a hundredth of span, without trailing zeros ("-0" shown as "0").
std::string filmround(double x, double span) {
    int decimals = span > 0 ? std::max(0, 2 - int(std::floor(std::log10(span)))) : 2;
    double step = std::pow(10.0, -decimals);
    x = std::round(x / step) * step;
    if (x == 0) x = 0;   // no negative zero
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 12), x);
    std::string t = buf;
    if (t.find('.') != std::string::npos) {
        t.erase(t.find_last_not_of('0') + 1);
        if (t.back() == '.') t.pop_back();
    }
    return t == "-0" ? "0" : t;
}

int16_t filmnoticewanted(const PassRecord &pass, const ViewParameters &v, int16_t xres) {
    if (v.proj_limit != 0) return 0;
    double w = v.window_right - v.window_left, h = v.window_top - v.window_bottom;
    double over = std::max({v.window_left - pass.picxmin, pass.picxmax - v.window_right,
                            v.window_bottom - pass.picymin, pass.picymax - v.window_top});
    // A film enlarged by less than one pixel of the picture looks the same: no notice.
    double pixel = std::max(w, h) / std::max<int16_t>(xres, 1);
    return over >= pixel;
}

void verify_film_size(const PassRecord &pass) {
    const ViewParameters &v = pass.camera;
    if (!filmnoticewanted(pass, v, curdev ? curdev->xres : 1024)) return;
    double span = std::max(v.window_right - v.window_left, v.window_top - v.window_bottom);
    auto r = [span](double x) { return filmround(x, span); };
    // Short enough to share the prompt line with the notice of the file written.
    std::string text = "The scene reaches beyond the film: the picture shows x " + r(pass.picxmin) +
                       " to " + r(pass.picxmax) + ", y " + r(pass.picymin) + " to " + r(pass.picymax) + ".";
    if (batch) return notewarn(text.c_str());   // a warning: on the error stream with the others
    msglog(text.c_str());
    notenotice(text.c_str(), NOTE_FILM);
}

}
