// viewmenu.cpp -- VIEWMENU: the View menu's commands, and the orbit command that turns the
// camera about its target with the keys, redrawing the wire frame after each step.
#include "shell/viewmenu.h"
#include "geometry/trans3d.h"
#include "outputs/picture.h"
#include "pipeline/project.h"
#include "scene/clipmenu.h"
#include "scene/expert.h"
#include "scene/shadem.h"
#include "scene/shot.h"
#include "scene/stats.h"
#include "scene/stereoform.h"
#include "shell/command.h"
#include "ui/promptline.h"
#include "shell/globals.h"
#include "drivers/keyboard.h"
#include <cmath>

namespace facet {

int viewmenu(int16_t code)
{
    if (!cmdready(code))
        return CMD_WAIT;
    switch (code) {
    case MI_SHOT:                 // the drawing window shows the shot taken at once
        if (setshot())
            project(mode_wire);
        break;
    case MI_ORBIT: orbit(); break;
    case MI_LIGHTS: chglights(); break;
    case MI_SHADING: shadespec(); break;
    case MI_EXPERT: expert(); break;
    case MI_CLIP: clipmenu(); break;
    case MI_STEREO: stereomenu(); break;
    case MI_STATS: stats(); break;
    default: break;
    }
    return CMD_WAIT;
}

constexpr double ORBIT_STEP = 5.0;      // degrees a key turns the camera
constexpr double ORBIT_ZOOM = 0.9;      // distance factor of a step nearer
constexpr double ORBIT_MAXEL = 85.0;    // elevation limit, keeps the line of sight off the vertical

static const char *const orbitprompt =
    "Orbit: arrows turn the camera, PgUp/PgDn nearer/farther, Enter keeps, Esc restores";

// Places the camera of v at azimuth az, elevation el (degrees) and distance d from its target,
// and derives the angles and the eye distance from it as the other camera editors do.
static void orbitplace(ViewParameters *v, double az, double el, double d)
{
    const double r = M_PI / 180.0;
    v->camera[0] = v->target[0] + d * std::cos(el * r) * std::cos(az * r);
    v->camera[1] = v->target[1] + d * std::cos(el * r) * std::sin(az * r);
    v->camera[2] = v->target[2] + d * std::sin(el * r);
    compute_rotation_angles(v);
    compute_view_distance(v);
}

int orbit()
{
    ViewParameters saved = current_view;
    double dx = saved.camera[0] - saved.target[0], dy = saved.camera[1] - saved.target[1];
    double dz = saved.camera[2] - saved.target[2];
    double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d <= 0)
        d = 1;
    double az = std::atan2(dy, dx) * 180.0 / M_PI;
    double el = std::asin(dz / d) * 180.0 / M_PI;
    sprompt(orbitprompt);
    project(mode_wire);
    int kept = 0;
    while (!quitflag) {
        int16_t key = 0;
        if (!keyprobe(&key))
            continue;
        if (key == KEY_ENTER || key == KEY_LF) {
            kept = 1;
            break;
        }
        if (key == KEY_ESC || key == KEY_CTRLC)
            break;
        double naz = az, nel = el, nd = d;
        switch (key) {
        case KEY_LEFT: naz -= ORBIT_STEP; break;
        case KEY_RIGHT: naz += ORBIT_STEP; break;
        case KEY_UP: nel = std::fmin(nel + ORBIT_STEP, ORBIT_MAXEL); break;
        case KEY_DOWN: nel = std::fmax(nel - ORBIT_STEP, -ORBIT_MAXEL); break;
        case KEY_PGUP: nd *= ORBIT_ZOOM; break;
        case KEY_PGDN: nd /= ORBIT_ZOOM; break;
        default: continue;
        }
        ViewParameters v = current_view;
        orbitplace(&v, naz, nel, nd);
        if (!test_view_parameters(&v))
            continue;       // the step is refused; the camera stays where it was
        current_view = v;
        az = naz, el = nel, d = nd;
        project(mode_wire);
    }
    if (!kept) {
        current_view = saved;
        test_view_parameters(&current_view);
        project(mode_wire);
    }
    eprompt();
    return kept;
}

}
