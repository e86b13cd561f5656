// clip3d.cpp -- CLIP3D: pipelined Sutherland-Hodgman clipping of a face in view coordinates.
#include "geometry/clip3d.h"
#include "geometry/clip3d_int.h"
#include "geometry/faceblock.h"
#include "geometry/trans3d.h"
#include <cmath>

namespace facet {

namespace {

int16_t clip_front_on, clip_back_on;   // depth planes: handed over by test_view_parameters
int16_t side_on[4];      // left, right, bottom, top: handed over by set_side_clipping
std::vector<std::array<double, 3>> clip_points;   // the output of the face in progress
int32_t clip_count;                               // clip_points.size()

const char *const msg_depth = "The back clipping plane lies in front of the front plane: swap the two distances.";

using StageFn = void (*)(double x, double y, double z);

// A depth stage: plane z = zp; inside is sign * (z - zp) >= 0.
struct DepthStage {
    const int16_t *on;       // its switch
    const double *zp;        // its plane
    double sign;             // +1 back (z >= back_z), -1 front (z <= front_z)
    StageFn next;
    double prev[3];
};

// A side stage: plane a = e0 + s z on axis a (0 x, 1 y); inside is sign * (a - e) >= 0.
struct SideStage {
    const int16_t *on;       // its switch, in side_on
    const double *e0;        // window edge
    const double *s;         // slope
    int axis;
    double sign;             // +1 left and bottom, -1 right and top
    StageFn next;
    double prev[3];
    double prevedge;         // the plane's a at the previous vertex's z
};

DepthStage back_stage = {&clip_back_on, &clipplanes.back_z, 1.0, clip_front, {}};
DepthStage front_stage = {&clipplanes.near_on, &clipplanes.near_z, -1.0, save_clipped_point, {}};
SideStage left_stage = {&side_on[0], &viewing.win_umin, &clipplanes.slope_left, 0, 1.0, clip_right, {}, 0};
SideStage right_stage = {&side_on[1], &viewing.win_umax, &clipplanes.slope_right, 0, -1.0,
                         save_clipped_point, {}, 0};
SideStage bottom_stage = {&side_on[2], &viewing.win_vmin, &clipplanes.slope_bottom, 1, 1.0, clip_top, {}, 0};
SideStage top_stage = {&side_on[3], &viewing.win_vmax, &clipplanes.slope_top, 1, -1.0,
                       save_clipped_point, {}, 0};

inline void set3(double *d, double x, double y, double z)
{
    d[0] = x;
    d[1] = y;
    d[2] = z;
}

inline void depth_run(DepthStage &st, double x, double y, double z)
{
    if (!*st.on) {
        st.next(x, y, z);
        return;
    }
    double zp = *st.zp;
    double dp = st.sign * (z - zp), ds = st.sign * (st.prev[2] - zp);
    if ((dp >= 0.0 && ds < 0.0) || (dp <= 0.0 && ds > 0.0)) {
        double t = (zp - z) / (z - st.prev[2]);
        st.next(x + t * (x - st.prev[0]), y + t * (y - st.prev[1]), zp);
    }
    set3(st.prev, x, y, z);
    if (dp >= 0.0)
        st.next(x, y, z);
}

inline void side_run(SideStage &st, double x, double y, double z)
{
    if (!*st.on) {
        st.next(x, y, z);
        return;
    }
    double p[3] = {x, y, z};
    int a = st.axis, b = 1 - a;
    double e0 = *st.e0, s = *st.s;
    double edge = e0 + s * z;
    double dp = st.sign * (p[a] - edge), ds = st.sign * (st.prev[a] - st.prevedge);
    if ((dp >= 0.0 && ds < 0.0) || (dp <= 0.0 && ds > 0.0)) {
        double q[3];
        q[2] = clipped_z(p[a], z, st.prev[a], st.prev[2], s, e0);
        q[a] = e0 + s * q[2];
        q[b] = clipped_x_or_y(p[a], p[b], z, st.prev[a], st.prev[b], st.prev[2], q[a], q[2]);
        st.next(q[0], q[1], q[2]);
    }
    set3(st.prev, x, y, z);
    st.prevedge = edge;
    if (dp >= 0.0)
        st.next(x, y, z);
}

void depth_start(DepthStage &st, const double *v)
{
    set3(st.prev, v[0], v[1], v[2]);
}

void side_start(SideStage &st, const double *v)
{
    set3(st.prev, v[0], v[1], v[2]);
    st.prevedge = *st.e0 + *st.s * v[2];
}

// The polygon between passes: each pass's output, last point first, narrowed to single
// precision as a face holds it.
std::vector<std::array<float, 3>> work;

void keep_pass()
{
    size_t n = clip_points.size();
    work.resize(n);
    for (size_t i = 0; i < n; i++) {
        const std::array<double, 3> &p = clip_points[(i + n - 1) % n];
        for (int k = 0; k < 3; k++)
            work[i][k] = static_cast<float>(p[k]);
    }
}

// One pass: both stages start from vertex 0, vertices 1..n-1 go through, vertex 0 closes.
template <typename Stage>
void run_pass(Stage &first, Stage &second, StageFn feed, void (*start)(Stage &, const double *))
{
    size_t n = work.size();
    if (n == 0)
        return;
    clip_points.clear();
    clip_count = 0;
    double v0[3] = {work[0][0], work[0][1], work[0][2]};
    start(first, v0);
    start(second, v0);
    for (size_t i = 1; i < n; i++)
        feed(work[i][0], work[i][1], work[i][2]);
    if (clip_count > 0)
        feed(v0[0], v0[1], v0[2]);
    keep_pass();
}

} // namespace

static double clip_front_distance, clip_back_distance;   // as handed to set_view_depth
ClipPlanes clipplanes;

// ---- Set-up ------------------------------------------------------------------------------

void set_front_plane_clipping(int16_t on)
{
    clip_front_on = on;
}

void set_back_plane_clipping(int16_t on)
{
    clip_back_on = on;
}

void set_side_clipping(int16_t left, int16_t right, int16_t bottom, int16_t top)
{
    side_on[0] = left, side_on[1] = right, side_on[2] = bottom, side_on[3] = top;
}

void set_view_depth(double front, double back)
{
    clip_front_distance = front;
    clip_back_distance = back;
    if (back < front)
        projerr(msg_depth);
}

void make_clipping_constants()
{
    clipplanes.front_z = viewing.view_distance - clip_front_distance;
    clipplanes.back_z = viewing.view_distance - clip_back_distance;
    clipplanes.slope_left = clipplanes.slope_right = clipplanes.slope_bottom = clipplanes.slope_top = 0.0;
    clipplanes.near_on = clip_front_on;
    clipplanes.near_z = clipplanes.front_z;
    if (viewing.perspective_on) {
        // As far before the eye as the automatic front plane, a share of the eye's distance.
        double zc = viewing.cop_view[2];
        double eye = zc - AUTO_FRONT_FRACTION * std::fabs(zc - viewing.view_distance);
        if (!clip_front_on || clipplanes.near_z > eye)
            clipplanes.near_on = 1, clipplanes.near_z = eye;
    }
    if (viewing.perspective_on) {
        // A centre of projection on the view plane gives no side planes; test_view_parameters
        // refuses such a view, and the slopes stay 0 so nothing here divides by zero.
        double zc = viewing.cop_view[2];
        if (std::fabs(zc) < PROJ_TOLERANCE)
            return;
        clipplanes.slope_left = (viewing.cop_view[0] - viewing.win_umin) / zc;
        clipplanes.slope_right = (viewing.cop_view[0] - viewing.win_umax) / zc;
        clipplanes.slope_bottom = (viewing.cop_view[1] - viewing.win_vmin) / zc;
        clipplanes.slope_top = (viewing.cop_view[1] - viewing.win_vmax) / zc;
    } else {
        if (std::fabs(viewing.dop_view[2]) < PROJ_TOLERANCE)
            return;
        clipplanes.slope_left = clipplanes.slope_right = viewing.dop_view[0] / viewing.dop_view[2];
        clipplanes.slope_bottom = clipplanes.slope_top = viewing.dop_view[1] / viewing.dop_view[2];
    }
}

// ---- Stages ------------------------------------------------------------------------------

void clip_back(double x, double y, double z) { depth_run(back_stage, x, y, z); }
void clip_front(double x, double y, double z) { depth_run(front_stage, x, y, z); }
void clip_left(double x, double y, double z) { side_run(left_stage, x, y, z); }
void clip_right(double x, double y, double z) { side_run(right_stage, x, y, z); }
void clip_bottom(double x, double y, double z) { side_run(bottom_stage, x, y, z); }
void clip_top(double x, double y, double z) { side_run(top_stage, x, y, z); }

double clipped_z(double a1, double z1, double a2, double z2, double s, double e0)
{
    return ((e0 - a1) * (z2 - z1) + z1 * (a2 - a1)) / ((a2 - a1) - s * (z2 - z1));
}

double clipped_x_or_y(double a1, double b1, double c1, double a2, double b2, double c2,
                      double aI, double cI)
{
    if (std::fabs(c2 - c1) > CLIP_TOLERANCE)
        return b1 + (b2 - b1) * (cI - c1) / (c2 - c1);
    if (std::fabs(a2 - a1) > CLIP_TOLERANCE)
        return b1 + (b2 - b1) * (aI - a1) / (a2 - a1);
    return b1;
}

void save_clipped_point(double x, double y, double z)
{
    clip_points.push_back({x, y, z});
    clip_count = static_cast<int32_t>(clip_points.size());
}

FaceBlock *save_clipped_polygon(FaceBlock *face)
{
    int n = static_cast<int>(work.size());
    if (n > face->nverts) {
        auto *grown = static_cast<FaceBlock *>(alloc(faceblock_size(n + 1)));
        grown->link.next = grown->link.prev = nullptr;
        grown->colour = face->colour;
        memfree(face);
        face = grown;
    }
    face->nverts = static_cast<int16_t>(n);
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++)
            face->verts[i][k] = work[i][k];
    return face;
}

// ---- The clipper -------------------------------------------------------------------------

FaceBlock *polyclip(FaceBlock *face)
{
    bool depth = clipplanes.near_on || clip_back_on;
    bool xs = side_on[0] || side_on[1];
    bool ys = side_on[2] || side_on[3];
    if (!depth && !xs && !ys)
        return face;
    int n = face->nverts > 0 ? face->nverts : 0;
    work.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        for (int k = 0; k < 3; k++)
            work[i][k] = face->verts[i][k];
    if (depth)
        run_pass(back_stage, front_stage, clip_back, depth_start);
    if (xs)
        run_pass(left_stage, right_stage, clip_left, side_start);
    if (ys)
        run_pass(bottom_stage, top_stage, clip_bottom, side_start);
    if (work.size() > static_cast<size_t>(FACE_MAXVERTS))
        return nullptr;
    return save_clipped_polygon(face);
}

} // namespace facet
