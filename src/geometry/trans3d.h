// trans3d.h -- TRANS3D: the camera record and the viewing transformation.
// Editors, scripts, the plan view and the rendering pass call test_view_parameters on a camera
// record; it validates it, builds the viewing state below and sets up the clipper (CLIP3D).
// The pass then maps every vertex with view_plane_transform and projects it.
//
// View coordinates: x right, y up, z toward the viewer; origin at the centre of the view plane;
// the camera looks along -z. Points are row vectors: (x y z 1) . view_matrix.
#pragma once
#include <cstdint>

namespace facet {

// ---- Fixed values (why each is what it is) -------------------------------------------
// Shared "nearly zero" of lengths, directions and depths; far below any drawing unit in use.
constexpr double PROJ_TOLERANCE = 1.0e-9;
// Scale given to a point that lies in the plane of the centre of projection (it is infinitely
// far out on the picture); large but finite, so later arithmetic stays finite.
constexpr double PROJ_LARGE = 1.0e6;
// Lens put in place of a lens of 0 or less: the standard 50 mm lens of 35 mm film.
constexpr double DEFAULT_LENS = 50.0;
// proj_limit is the share of the screen a fitted picture fills: 1 fills it all; a larger value
// (e.g. typed as a percentage) is replaced by a comfortable nine tenths.
constexpr double PROJ_LIMIT_MAX = 1.0;
constexpr double PROJ_LIMIT_DEFAULT = 0.9;
// The automatic front plane lies this share of the camera distance in front of the camera:
// near enough to keep close objects, far enough to stay clear of the centre of projection.
constexpr double AUTO_FRONT_FRACTION = 0.01;
// Window constant k: film_size is the frame width (36 for 35 mm film), and
// sqrt(film^2/k)/k = film/2 for k = 4^(1/3), so a 50 mm lens sees 39.6 degrees across.
constexpr double WINDOW_K = 1.5874010519681994;
// Azimuth: |u.x| within this counts as straight along y; looking from -y it is 270 degrees
// (the value the left half-plane branch tends to), so azimuths lie in (-90, 270].
constexpr double AZIMUTH_TOLERANCE = 1.0e-9;
constexpr double AZIMUTH_SOUTH = 270.0;
// Angles of twist, azimuth and elevation are degrees, as the forms and scripts show them.
constexpr double HALF_TURN = 180.0;
// Film frame width put in place when film_size is not positive (35 mm film).
constexpr double DEFAULT_FILM = 36.0;

// ---- The camera record ------------------------------------------------------------------
struct ViewParameters {
    double target[3];               // the point looked at (view reference point)
    double camera[3];               // the eye position
    int16_t extra_flag;             // cleared by the plan view; nothing else reads it
    int16_t option_flag;            // on/off option read by the rendering pass
    int16_t perspective;            // nonzero: perspective; zero: parallel
    int16_t clip_left_on, clip_right_on, clip_top_on, clip_bottom_on;  // side planes on
    int16_t clip_front_on, clip_back_on;   // front (hither) and back (yon) planes on
    int16_t auto_front;             // nonzero: front plane just in front of the camera
    double lens;                    // focal length, film units (mm); 0 or less: default lens
    double film_size;               // film frame width, film units
    double focal_distance;          // derived: lens / film_scale, drawing units
    double front_distance, back_distance;  // depth planes along the unit view normal from target
    double window_left, window_right, window_top, window_bottom;  // window on the view plane
    double view_normal[3];          // derived: target - camera
    double azimuth, elevation;      // derived: direction from target to camera, degrees
    double twist;                   // roll about the line of sight, degrees
    double eye_distance;            // camera along the unit view normal from target (negative)
    double centre_of_projection[3]; // derived: world position
    double film_scale;              // film units per drawing unit
    double proj_tolerance, proj_factor;    // settings of the projection code and the pass
    int16_t proj_mode_a, proj_mode_b;      // back-face removal on, and which winding is back
    double proj_limit;              // share of the screen a fitted picture fills; 0 shows the film

    bool operator==(const ViewParameters &) const = default;
};

extern ViewParameters current_view;  // the camera in force; starts as a default camera
void reset_view();                   // tests: current_view back to the default camera

// ---- Viewing state (rebuilt by every test_view_parameters; read-only otherwise) ---------
struct Viewing {
    double view_distance = 0;       // view plane at vrp + view_distance * vpn
    double win_umin = 0, win_umax = 0, win_vmin = 0, win_vmax = 0;  // window in view-plane units
    int16_t perspective_on = 0;     // 1 perspective, 0 parallel
    double cop_view[3] = {};        // centre of projection, view; (0,0,0) for parallel
    double dop_view[3] = {};        // direction of projection, view (parallel)
};
extern Viewing viewing;

// ---- Validation and set-up --------------------------------------------------------------
int test_view_parameters(ViewParameters *v);  // 1 ok; else reports the first error, returns 0
// The same with the twist given (test_view_parameters takes current_view's, as the editors
// need), the view turned by turn radians about its vertical axis (a stereo image).
int view_setup(ViewParameters *v, double twist, double turn);
void projerr(const char *msg);                // records msg unless an error is pending

// ---- Per vertex and per triangle (the rendering pass) ----------------------------------
void view_plane_transform(double *x, double *y, double *z);  // world to view, in place
void perspective_transform(double *x, double *y, const double *z);
void parallel_transform(double *x, double *y, const double *z);  // does nothing

// ---- Camera helpers for the editors (in this order: angles, distance, window, test) ----
void compute_view_normal(ViewParameters *v);       // view_normal = target - camera
void compute_view_distance(ViewParameters *v);     // eye_distance = -|view_normal|
void compute_window(ViewParameters *v);            // window from film_size (perspective only)
void compute_center_of_projection(ViewParameters *v);  // centre, lens check, auto front plane
void compute_rotation_angles(ViewParameters *v);   // view_normal, azimuth, elevation

// ---- Elementary state setters and matrix operations ------------------------------------
void set_view_reference_point(double x, double y, double z);
void set_view_plane_normal(double x, double y, double z);
void set_view_distance(double d);
void set_window(double umin, double umax, double vmin, double vmax);
void set_perspective(double x, double y, double z);
void set_parallel(double dx, double dy, double dz);
void make_view_plane_transformation(double twist, double turn);
void make_perspective_transformation();
void make_parallel_transformation();
void new_transformation_3();
void translate_3(double tx, double ty, double tz);
void rotate_x_3(double s, double c);
void rotate_y_3(double s, double c);
void rotate_z_3(double s, double c);

} // namespace facet
