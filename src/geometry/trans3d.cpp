// trans3d.cpp -- TRANS3D: camera validation, the viewing matrix and the projections.
#include "geometry/trans3d.h"
#include "geometry/clip3d.h"
#include "geometry/vgeom.h"
#include "drivers/devices.h"
#include "base/notify.h"
#include <cmath>

namespace facet {

namespace {

// Turns a camera record into the state that maps world points to the picture. view_setup runs the
// chain: it fills the record's derived fields, copies them into file-level variables through the
// setters, has make_view_plane_transformation build the matrix from those variables, then hands
// the plane settings to the clipper. The per-vertex functions only read that state, so one view is
// in force at a time and a new setup replaces it for every caller. Problems go to projerr, and the
// chain runs to its end before the first of them is shown.
const char *const msg_normal = "The camera and the target are at the same place: move one of them.";
const char *const msg_lens = "The lens and film scale give no focal distance: use a positive lens and film scale.";
const char *const msg_direction = "The view has no line of sight: move the camera away from the target.";
const char *const msg_behind = "The centre of projection lies behind the picture plane: check the camera distance.";
const char *const msg_inplane = "The centre of projection lies on the picture plane: check the camera distance.";
const char *const msg_parallel = "The line of sight runs along the picture plane: this parallel view shows nothing.";

constexpr double pi = 3.14159265358979323846;

// A camera a user would start from: 10 units south-west of and above the origin, a 50 mm
// lens on 35 mm film, perspective, no clipping, the film frame shown.
ViewParameters default_view()
{
    // Value initialisation zeroes the fields not set below: the target is the origin, the twist is
    // 0 and the clip flags are off.
    ViewParameters v{};
    v.camera[0] = -6.0;
    v.camera[1] = -8.0;
    v.camera[2] = 5.0;
    v.perspective = 1;
    v.auto_front = 1;
    v.lens = DEFAULT_LENS;
    v.film_size = DEFAULT_FILM;
    v.film_scale = 1.0;
    v.back_distance = 0.0;
    v.front_distance = 0.0;
    v.proj_tolerance = 1.0e-6;
    v.proj_factor = 1.0e-3;
    v.proj_mode_b = 1;         // back-face removal, when on, takes faces wound clockwise as seen
    v.proj_limit = 0.0;
    return v;
}

ViewParameters init_view()
{
    // The order matters: the angles step fills view_normal, whose length the distance step takes.
    // For the default camera that length is sqrt(36 + 64 + 25), so eye_distance becomes about
    // -11.18.
    ViewParameters v = default_view();
    compute_rotation_angles(&v);
    compute_view_distance(&v);
    compute_window(&v);
    v.focal_distance = v.lens / v.film_scale;
    return v;
}

void copy3(double *dst, const double *src)
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

// The focal distance, or 0 when the film scale cannot give one (0, negative or not finite).
double focal_of(const ViewParameters *v)
{
    if (!(v->film_scale > 0.0) || !std::isfinite(v->film_scale))
        return 0.0;
    return v->lens / v->film_scale;
}

// Width to height of the pictures of the selected render device; 4:3 until one is set up.
double render_aspect()
{
    return curdev && curdev->aspect > 0.0 ? curdev->aspect : 4.0 / 3.0;
}

double to_degrees(double radians)
{
    return radians * HALF_TURN / pi;
}

} // namespace

ViewParameters current_view = init_view();

void reset_view() { current_view = init_view(); }

static double view_matrix[4][4];   // rows 1..4 of the text are [0..3]; columns 0..2 used
static double vrp[3];              // view reference point
static double vpn[3] = {0.0, 0.0, -1.0};   // unit view-plane normal
Viewing viewing;
static double cop_world[3];        // centre of projection, world (perspective)
static double dop[3];              // direction of projection, world (parallel)
static const char *proj_error;     // first error of the test in progress, or null

// ---- Validation --------------------------------------------------------------------------

void projerr(const char *msg)
{
    // Later errors are often consequences of the first, so the first stands. Only the pointer is
    // kept: the text must outlive the test.
    if (!proj_error)
        proj_error = msg;
}

// An editor's working copy is checked with the twist in force.
int test_view_parameters(ViewParameters *v) { return view_setup(v, current_view.twist, 0); }

int view_setup(ViewParameters *v, double twist, double turn)
{
    proj_error = nullptr;
    // Negated so that a NaN lens is replaced too; the new value goes back into the caller's
    // record.
    if (!(v->lens > 0.0))
        v->lens = DEFAULT_LENS;
    v->focal_distance = focal_of(v);
    if (v->proj_limit > PROJ_LIMIT_MAX)
        v->proj_limit = PROJ_LIMIT_DEFAULT;

    set_view_reference_point(v->target[0], v->target[1], v->target[2]);
    // The direction is taken afresh from target and camera, but eye_distance is used as stored, so
    // after moving the camera call compute_view_distance before this.
    compute_view_normal(v);
    set_view_plane_normal(v->view_normal[0], v->view_normal[1], v->view_normal[2]);
    set_window(v->window_left, v->window_right, v->window_bottom, v->window_top);
    // eye_distance is normally negative, so the sum puts the view plane one focal distance ahead
    // of the eye: lens 50, scale 1 and an eye at -11.18 give 38.82, beyond the target.
    set_view_distance(v->focal_distance + v->eye_distance);
    // Must precede the clipping calls: with auto_front it rewrites clip_front_on and
    // front_distance, which they pass on.
    compute_center_of_projection(v);
    if (v->perspective)
        set_perspective(v->centre_of_projection[0], v->centre_of_projection[1],
                        v->centre_of_projection[2]);
    else
        set_parallel(v->view_normal[0], v->view_normal[1], v->view_normal[2]);
    make_view_plane_transformation(twist, turn);

    set_front_plane_clipping(v->clip_front_on);
    set_back_plane_clipping(v->clip_back_on);
    set_side_clipping(v->clip_left_on, v->clip_right_on, v->clip_bottom_on, v->clip_top_on);
    set_view_depth(v->front_distance, v->back_distance);
    make_clipping_constants();

    // By now the matrix and the clipper settings are overwritten, so a return of 0 does not bring
    // the previous view back.
    if (proj_error) {
        notemsg(proj_error);
        return 0;
    }
    return 1;
}

// ---- Per vertex and per triangle --------------------------------------------------------

void view_plane_transform(double *x, double *y, double *z)
{
    const double (*m)[4] = view_matrix;
    // Copies are needed because *x is overwritten before the y and z sums read it.
    double px = *x, py = *y, pz = *z;
    *x = m[0][0] * px + m[1][0] * py + m[2][0] * pz + m[3][0];
    *y = m[0][1] * px + m[1][1] * py + m[2][1] * pz + m[3][1];
    *z = m[0][2] * px + m[1][2] * py + m[2][2] * pz + m[3][2];
}

void perspective_transform(double *x, double *y, const double *z)
{
    double zc = viewing.cop_view[2];
    double d = zc - *z;
    if (std::fabs(d) < PROJ_TOLERANCE) {
        *x *= PROJ_LARGE;
        *y *= PROJ_LARGE;
        return;
    }
    double f = zc / d;
    *x *= f;
    *y *= f;
}

// Nothing is left to do because view_setup projects along the view normal, which the matrix has
// turned onto the z axis: x and y are already the picture position.
void parallel_transform(double *, double *, const double *)
{
}

// ---- Camera helpers ---------------------------------------------------------------------

void compute_view_normal(ViewParameters *v)
{
    subvec(v->view_normal, v->target, v->camera, 3);
}

// Needs view_normal filled first. The sign is negative because the normal points from camera to
// target, so the camera lies behind the target along it.
void compute_view_distance(ViewParameters *v)
{
    v->eye_distance = -absv(v->view_normal, 3);
}

void compute_window(ViewParameters *v)
{
    // Without a usable film size and scale, or in a parallel view, the window already in the
    // record stays.
    if (!v->perspective || !(v->film_size > 0.0) || !(v->film_scale > 0.0))
        return;
    // Film 36 at scale 1 gives w = 18, and at 4:3 a top of 13.5. Dividing by film_scale, as the
    // focal distance does, keeps the angle of view independent of the scale.
    double w = std::sqrt(v->film_size * v->film_size / WINDOW_K) / WINDOW_K / v->film_scale;
    v->window_right = w;
    v->window_left = -w;
    v->window_top = w / render_aspect();
    v->window_bottom = -v->window_top;
}

void compute_center_of_projection(ViewParameters *v)
{
    if (v->perspective && !(v->focal_distance > 0.0))
        projerr(msg_lens);
    double len = absv(v->view_normal, 3);
    // view_normal is not of unit length, hence the division. A zero normal puts the centre on the
    // target instead of dividing by zero.
    double s = len > 0.0 ? v->eye_distance / len : 0.0;
    for (int i = 0; i < 3; i++)
        v->centre_of_projection[i] = v->target[i] + s * v->view_normal[i];
    // Both branches step forward along the normal: an eye at -100 gives a front plane at -99, one
    // at 100 gives 101.
    if (v->auto_front) {
        v->clip_front_on = 1;
        v->front_distance = v->eye_distance > 0.0 ? v->eye_distance * (1.0 + AUTO_FRONT_FRACTION)
                                                  : v->eye_distance * (1.0 - AUTO_FRONT_FRACTION);
    }
}

// Derives both angles from the unit vector pointing from target to camera. Camera (-6, -8, 5) with
// the target at the origin gives an azimuth of atan(8/6) + 180, about 233.13 degrees, and an
// elevation of asin(0.447), about 26.57.
void compute_rotation_angles(ViewParameters *v)
{
    compute_view_normal(v);
    double u[3];
    normvec(u, v->view_normal, 3);
    negvec(u, u, 3);
    if (u[0] > AZIMUTH_TOLERANCE)
        v->azimuth = to_degrees(std::atan(u[1] / u[0]));
    else if (u[0] < -AZIMUTH_TOLERANCE)
        v->azimuth = to_degrees(std::atan(u[1] / u[0])) + HALF_TURN;
    else
        v->azimuth = u[1] > 0.0 ? HALF_TURN / 2.0 : AZIMUTH_SOUTH;
    double len = absv(u, 3);
    // normvec returns zeros when camera and target coincide; a length of 1 then yields elevation 0
    // instead of NaN.
    if (len == 0.0)
        len = 1.0;
    double sine = u[2] / len;
    // Rounding can carry the sine just past 1, where asin would return NaN.
    v->elevation = to_degrees(std::asin(sine > 1.0 ? 1.0 : sine < -1.0 ? -1.0 : sine));
}

// ---- Setters -----------------------------------------------------------------------------

void set_view_reference_point(double x, double y, double z)
{
    vrp[0] = x;
    vrp[1] = y;
    vrp[2] = z;
}

void set_view_plane_normal(double x, double y, double z)
{
    double len = std::sqrt(x * x + y * y + z * z);
    if (len < PROJ_TOLERANCE) {
        projerr(msg_normal);
        return;
    }
    vpn[0] = x / len;
    vpn[1] = y / len;
    vpn[2] = z / len;
}

void set_view_distance(double d)
{
    viewing.view_distance = d;
}

void set_window(double umin, double umax, double vmin, double vmax)
{
    viewing.win_umin = umin;
    viewing.win_umax = umax;
    viewing.win_vmin = vmin;
    viewing.win_vmax = vmax;
}

void set_perspective(double x, double y, double z)
{
    viewing.perspective_on = 1;
    cop_world[0] = x;
    cop_world[1] = y;
    cop_world[2] = z;
}

void set_parallel(double dx, double dy, double dz)
{
    if (std::fabs(dx) + std::fabs(dy) + std::fabs(dz) < PROJ_TOLERANCE) {
        projerr(msg_direction);
        return;
    }
    viewing.perspective_on = 0;
    dop[0] = dx;
    dop[1] = dy;
    dop[2] = dz;
}

// ---- The matrix --------------------------------------------------------------------------

void make_view_plane_transformation(double twist, double turn)
{
    new_transformation_3();
    translate_3(-(vrp[0] + viewing.view_distance * vpn[0]), -(vrp[1] + viewing.view_distance * vpn[1]),
                -(vrp[2] + viewing.view_distance * vpn[2]));
    double r = std::sqrt(vpn[0] * vpn[0] + vpn[1] * vpn[1]);
    if (r > PROJ_TOLERANCE)
        rotate_z_3(vpn[0] / r, vpn[1] / r);
    rotate_x_3(-r, -vpn[2]);
    if (twist != 0.0) {
        double a = twist * pi / HALF_TURN;
        rotate_z_3(std::sin(a), std::cos(a));
    }
    if (viewing.perspective_on)
        make_perspective_transformation();
    else
        make_parallel_transformation();
    // A stereo image is the view turned about its vertical axis: the scene turns, while the
    // eye (and with it the front plane and the side planes) stays on the image's own axis.
    if (turn != 0.0)
        rotate_y_3(std::sin(turn), std::cos(turn));
}

void make_perspective_transformation()
{
    copy3(viewing.cop_view, cop_world);
    view_plane_transform(&viewing.cop_view[0], &viewing.cop_view[1], &viewing.cop_view[2]);
    // A centre of projection on the view plane would squash the picture to a point and
    // leave the side planes of the clipper undefined: it is refused like one behind it.
    if (viewing.cop_view[2] < 0.0)
        projerr(msg_behind);
    else if (viewing.cop_view[2] < PROJ_TOLERANCE)
        projerr(msg_inplane);
}

void make_parallel_transformation()
{
    const double (*m)[4] = view_matrix;
    for (int j = 0; j < 3; j++)
        viewing.dop_view[j] = m[0][j] * dop[0] + m[1][j] * dop[1] + m[2][j] * dop[2];
    if (std::fabs(viewing.dop_view[2]) < PROJ_TOLERANCE) {
        projerr(msg_parallel);
        return;
    }
    viewing.cop_view[0] = viewing.cop_view[1] = viewing.cop_view[2] = 0.0;
}

void new_transformation_3()
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            view_matrix[i][j] = i == j ? 1.0 : 0.0;
}

// Adding to the last row is enough while the fourth column stays (0, 0, 0, 1), which every
// operation here preserves.
void translate_3(double tx, double ty, double tz)
{
    view_matrix[3][0] += tx;
    view_matrix[3][1] += ty;
    view_matrix[3][2] += tz;
}

// Takes sine and cosine, not an angle, so components of the normal can be passed directly. All
// four rows turn, the translation included, which appends the rotation after the earlier steps.
void rotate_x_3(double s, double c)
{
    for (auto &row : view_matrix) {
        double y = row[1], z = row[2];
        row[1] = c * y - s * z;
        row[2] = s * y + c * z;
    }
}

void rotate_y_3(double s, double c)
{
    for (auto &row : view_matrix) {
        double x = row[0], z = row[2];
        row[0] = c * x + s * z;
        row[2] = -s * x + c * z;
    }
}

void rotate_z_3(double s, double c)
{
    for (auto &row : view_matrix) {
        double x = row[0], y = row[1];
        row[0] = c * x - s * y;
        row[1] = s * x + c * y;
    }
}

} // namespace facet
