// planview.cpp -- PLANVIEW: the scene seen from straight above. The symbols of the camera and
// the lights are extra faces of the picture (each a strip seen edge-on, so a line from above);
// the names are written as text next to them after the wire frame is drawn.
#include "outputs/planview.h"
#include "outputs/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/faceblock.h"
#include "geometry/trans3d.h"
#include "geometry/vgeom.h"
#include "pipeline/project.h"
#include "pipeline/shading.h"
#include "scene/shot.h"
#include "drivers/display.h"
#include "services/drawing.h"
#include "services/scaling.h"
#include "base/switcher.h"

namespace facet {

static ViewParameters savedview;   // the camera the symbols are drawn for

// The names, when a shot is in force.
static void draw_names(PassRecord &)
{
    if (curshot) draw_camera_and_light_names();
}

void planview()
{
    savedview = current_view;
    ViewParameters v = current_view;   // the view from above
    v.target[0] = v.target[1] = v.target[2] = 0;
    v.camera[0] = v.camera[1] = 0;
    v.camera[2] = 1;
    v.azimuth = planazimuth;
    v.elevation = planelevation;
    v.twist = 0;
    v.perspective = 0;
    v.clip_left_on = v.clip_right_on = v.clip_top_on = v.clip_bottom_on = 0;
    v.clip_front_on = v.clip_back_on = 0;
    v.auto_front = v.option_flag = v.extra_flag = 0;
    v.proj_limit = planlimit;
    passrun(mode_plan, v, {&windowsink, shotlights(), draw_camera_and_lights, draw_names, nullptr});
}

void add_line(PassRecord &pass, int16_t colour, const double *p1, const double *p2)
{
    FaceBlock *b = (FaceBlock *)alloc(faceblock_size(4));
    b->link.next = b->link.prev = nullptr;
    b->colour = colour;
    b->nverts = 4;
    const double *ends[4] = {p2, p2, p1, p1};
    for (int i = 0; i < 4; i++) {
        b->verts[i][0] = (float)ends[i][0];
        b->verts[i][1] = (float)ends[i][1];
        b->verts[i][2] = (float)(ends[i][2] + (i % 2 ? planh : 0.0));
    }
    add_face(pass, mode_plan, b);
}

// The larger side of the world box in plan.
static double scene_size(const PassRecord &pass) { return std::max(pass.wxmax - pass.wxmin, pass.wymax - pass.wymin); }

// p + a (d.x, d.y), at height z.
static void offset(double *out, const double *p, double a, const double *d, double z)
{
    out[0] = p[0] + a * d[0];
    out[1] = p[1] + a * d[1];
    out[2] = z;
}

static void draw_arrowhead(PassRecord &pass, const double *T, const double *E, double s)
{
    double d[3] = {0, 0, 0};
    if (!unisub(d, E, T, 2)) return;     // camera straight above its target
    d[2] = 0;
    double a = std::min(dist(T, E, 2) / planklen, s);
    scal(d, a, d, 2);
    for (double ang : {planarrow, -planarrow}) {
        double r[3] = {d[0], d[1], 0};
        rotvec(r, std::sin(ang), std::cos(ang));
        double tip[3];
        offset(tip, T, 1.0, r, T[2]);
        add_line(pass, 1, T, tip);
    }
}

// One edge of the field of view: from the camera to the end of the picture's width at the
// target's distance, a quarter turn (sine qs) off the line of sight.
static void draw_fov_edge(PassRecord &pass, const double *T, const double *E, double w, double qs)
{
    double v[3], u[3] = {0, 0, 0};
    subvec(v, T, E, 3);
    if (!normvec(u, v, 2)) {
        u[0] = 0;
        u[1] = 1;
    }
    scal(u, w, u, 2);
    rotvec(u, qs, 0.0);
    double end[3];
    offset(end, T, 1.0, u, T[2]);
    add_line(pass, 1, E, end);
}

static void draw_fov(PassRecord &pass, const double *T, const double *E)
{
    const ViewParameters &v = savedview;
    if (!v.perspective || !(v.focal_distance > 0)) return;
    double d = dist(T, E, 3);
    draw_fov_edge(pass, T, E, -v.window_left * d / v.focal_distance, 1.0);
    draw_fov_edge(pass, T, E, v.window_right * d / v.focal_distance, -1.0);
}

// Five parallel strokes along the light's direction; one horizontal stroke when it points
// straight down.
static void draw_distant(PassRecord &pass, const LightRecord &L, double s)
{
    const double *P = L.position;
    double d[3] = {0, 0, 0};
    if (!unisub(d, L.aim, P, 2)) {
        double a[3] = {P[0] + s, P[1], P[2]}, b[3] = {P[0] - s, P[1], P[2]};
        add_line(pass, 7, a, b);
        return;
    }
    scal(d, s, d, 2);
    double q[2] = {d[1] / planklen, -d[0] / planklen};
    for (int k : {0, 1, 2, -1, -2}) {
        double a[3], b[3];
        offset(a, P, k, q, P[2]);
        double dk[2] = {d[0] + k * q[0], d[1] + k * q[1]};
        offset(b, P, 1.0, dk, P[2]);
        add_line(pass, 7, a, b);
    }
}

// A cross of diagonals with a shorter upright cross through it.
static void draw_point(PassRecord &pass, const LightRecord &L, double s)
{
    const double x = L.position[0], y = L.position[1], z = L.position[2];
    const double t = plankcross * s;
    const double seg[4][4] = {
        {x + s, y + s, x - s, y - s},
        {x - s, y + s, x + s, y - s},
        {x - t, y, x + t, y},
        {x, y + t, x, y - t},
    };
    for (const auto &l : seg) {
        double a[3] = {l[0], l[1], z}, b[3] = {l[2], l[3], z};
        add_line(pass, 7, a, b);
    }
}

// The light of the current shot at list position i, or null when its index is not in the table.
static const LightRecord *shot_light(int i)
{
    int16_t k = curshot->light[i];
    if (!light_table || k < 0 || k >= lightcount) return nullptr;
    return &light_table[k];
}

void draw_camera_and_lights(PassRecord &pass)
{
    const double *T = savedview.target, *E = savedview.camera;
    add_line(pass, 1, T, E);
    draw_arrowhead(pass, T, E, scene_size(pass) / plankcam);
    draw_fov(pass, T, E);
    if (!curshot) return;
    const double s = scene_size(pass) / planklight;
    for (int i = 0; i < curshot->nlights; i++) {
        const LightRecord *L = shot_light(i);
        if (!L || !(L->intensity > plani0)) continue;
        if (isdistant(L)) draw_distant(pass, *L, s);
        else draw_point(pass, *L, s);
    }
}

void planlabel(int16_t col, int16_t row, int16_t len, int16_t cols, int16_t rows,
               int16_t *col_out, int16_t *row_out)
{
    col = (int16_t)(col - len / 2);
    row = (int16_t)(row - 1);
    if (row < 1) row = 1;
    else if (row > rows - 2) row = (int16_t)(rows - 2);
    if (col < 0) col = 0;
    else if (col + len > cols) col = (int16_t)(cols - len);
    *col_out = col;
    *row_out = row;
}

// Writes a name centred on the line above the point (x, y) of the picture.
static void label_at(const char *name, double x, double y, double z)
{
    char text[kNameSize + 1];
    std::memcpy(text, name, kNameSize);
    text[kNameSize] = 0;
    if (viewing.perspective_on) perspective_transform(&x, &y, &z);
    else parallel_transform(&x, &y, &z);
    double pt[2] = {x, y};
    int16_t cell[2];
    cdwcsch(pt, cell);
    int16_t col, row;
    planlabel(cell[0], cell[1], (int16_t)std::strlen(text), screen->cols, screen->rows, &col, &row);
    wintext(col, row, text);
}

void draw_camera_and_light_names()
{
    if (!curshot) return;
    const double *E = savedview.camera;
    if (view_table && curshot->view >= 0 && curshot->view < viewcount)
        label_at(view_table[curshot->view].name, E[0], E[1], E[2]);
    for (int i = 0; i < curshot->nlights; i++) {
        const LightRecord *L = shot_light(i);
        if (!L || !(L->intensity > plani0)) continue;
        label_at(L->name, L->position[0], L->position[1], L->position[2]);
    }
    const Screen &sc = *screen;
    int16_t right = (int16_t)(sc.gleft + sc.gwidth - 1), bottom = (int16_t)(sc.gtop + sc.gheight - 1);
    displine(sc.gleft, sc.gtop, right, sc.gtop, 7, 0xFFFF);
    displine(sc.gleft, bottom, right, bottom, 7, 0xFFFF);
}

}
