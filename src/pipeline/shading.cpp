// shading.cpp -- SHADING: face brightness from the lights of the shot (or the default light
// at the eye), and the fitting of all (slot, level) pairs into the device's colour map,
// lowering the number of levels until they fit.
#include "pipeline/shading.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/faceblock.h"
#include "geometry/trans3d.h"
#include "geometry/vgeom.h"
#include "pipeline/colour.h"
#include "pipeline/pager.h"
#include "pipeline/project.h"
#include "pipeline/pass_int.h"
#include "drivers/devices.h"
#include "base/notify.h"
#include "drivers/keyboard.h"
#include "base/switcher.h"

namespace facet {

ShadingParameters current_shading = {
    .ambient = 0.3, .diffuse = 0.7, .specular = 0.0, .shininess = 10.0,
    .atten_square = 0.0, .atten_linear = 0.0, .atten_const = 1.0,
    .depth_cue = 0, .normalise = 0, .shade_option = 0, .background = 0,
    .grey_luminance = 0, .red_on = 1, .green_on = 1, .blue_on = 1, .grey_average = 0};

static constexpr double highlight_min = 1.0e-6;  // |N.H| below this gives no highlight
static constexpr double range_tol = 1.0e-9;       // a normalised range narrower than this is empty
static constexpr double level_round = 0.5;        // rounds a shade to the nearest level
static constexpr int16_t max_levels = 126;        // keeps slot + 256 x position within 16 bits

// ---- Face shading ----------------------------------------------------------------------

int16_t isdistant(const LightRecord *light) {
    char kind[sizeof light->kind + 1];
    size_t n = strnlen(light->kind, sizeof light->kind);
    for (size_t i = 0; i < n; i++) kind[i] = char(std::toupper((unsigned char)light->kind[i]));
    kind[n] = 0;
    return std::strcmp(kind, distant_kind_a) == 0 || std::strcmp(kind, distant_kind_b) == 0;
}

int16_t shade_stretched() {
    return current_shading.depth_cue || current_shading.normalise;
}

static void toview(const double *world, double *view) {
    view[0] = world[0];
    view[1] = world[1];
    view[2] = world[2];
    view_plane_transform(&view[0], &view[1], &view[2]);
}

// The contribution of one light (position L, aim A for a distant light) to a face with unit
// normal N and centre Q seen along E from the eye.
static double lightface(const double *N, const double *Q, const double *E, int eye_side,
                        const double *L, const double *A, int distant) {
    const ShadingParameters &sp = current_shading;
    double V[3];
    if (!unisub(V, L, Q, 3)) return 0.0;             // light at the face centre
    int light_side = dotp(N, V, 3) > 0;
    int dir_side = eye_side;
    if (distant) {
        if (!unisub(V, L, A, 3)) return 0.0;         // no direction
        dir_side = dotp(N, V, 3) > 0;
    }
    if (light_side != eye_side || dir_side != eye_side) return 0.0;
    double c = sp.diffuse * std::fabs(dotp(N, V, 3));
    if (sp.specular > 0) {
        double H[3];
        addvec(H, E, V, 3);
        if (normvec(H, H, 3)) {
            double nh = std::fabs(dotp(N, H, 3));
            if (nh > highlight_min) c += sp.specular * std::exp(sp.shininess * std::log(nh));
        }
    }
    if (!distant && (sp.atten_linear > 0 || sp.atten_square > 0)) {
        double d = dist(L, Q, 3);
        double q = sp.atten_const + sp.atten_linear * d + sp.atten_square * d * d;
        if (q != 0) c /= q;
    }
    return c;
}

// The unit direction from the face centre Q toward the eye: toward the centre of projection in
// a perspective view; in a parallel view the eye is infinitely far along the view direction
// (view z), the same for every face, wherever the view-plane centre lies.
static void eyeward(double *E, const double *Q) {
    if (viewing.perspective_on) {
        unisub(E, viewing.cop_view, Q, 3);
        return;
    }
    E[0] = E[1] = 0.0;
    E[2] = 1.0;
}

double shadeface(FaceBlock *face, const ShotLights *lights) {
    int16_t n = face->nverts;
    double N[3], Q[3], E[3];
    {
        std::vector<double> pts(size_t(n > 0 ? n : 0) * 3);
        for (int16_t i = 0; i < n; i++) dwgtoreal(&pts[size_t(i) * 3], face->verts[i], 3);
        face_normal(N, pts.data(), n);
        normvec(N, N, 3);
        Q[0] = Q[1] = Q[2] = 0;
        face_center(Q, pts.data(), n);
    }
    eyeward(E, Q);
    int eye_side = dotp(N, E, 3) > 0;

    if (!lights) {
        // The default light is at the eye; in a parallel view that is a distant light along
        // the view direction.
        if (viewing.perspective_on) return lightface(N, Q, E, eye_side, viewing.cop_view, nullptr, 0);
        double L[3];
        addvec(L, Q, E, 3);
        return lightface(N, Q, E, eye_side, L, Q, 1);
    }
    int16_t m = lights->n;
    double total = 0;
    for (int16_t k = 0; k < m; k++) {
        int16_t li = lights->index[k];
        if (!lights->table || li < 0 || li >= lights->count) continue;
        const LightRecord &lr = lights->table[li];
        double L[3], A[3];
        int distant = isdistant(&lr);
        toview(lr.position, L);
        if (distant) toview(lr.aim, A);
        total += lr.intensity / m * lightface(N, Q, E, eye_side, L, A, distant);
    }
    return total;
}

// ---- Colour-map fitting ------------------------------------------------------------------

void slotsempty(PassRecord &pass) {
    if (!pass.colour_slots) return;
    for (int16_t s = 0; s < colour_slot_count; s++) {
        ColourSlot *slot = pass.colour_slots[s];
        if (!slot) continue;
        memfree(slot->levels);
        memfree(slot);
        pass.colour_slots[s] = nullptr;
    }
}

// The slot's colour at full brightness in device units, from any colour number of the slot.
static ColourSlot *slotmake(const ColourSpec &cs) {
    const ShadingParameters &sp = current_shading;
    double P = curdev->maxint;
    ColourSlot *slot = static_cast<ColourSlot *>(alloc(sizeof(ColourSlot)));
    if (sp.grey_luminance) {
        int16_t g = int16_t(P * (lum_red * cs.red + lum_green * cs.green + lum_blue * cs.blue));
        slot->red = slot->green = slot->blue = g;
    } else {
        slot->red = sp.red_on ? int16_t(P * cs.red) : 0;
        slot->green = sp.green_on ? int16_t(P * cs.green) : 0;
        slot->blue = sp.blue_on ? int16_t(P * cs.blue) : 0;
        int16_t on = int16_t((sp.red_on != 0) + (sp.green_on != 0) + (sp.blue_on != 0));
        if (sp.grey_average && on > 0) {
            int16_t a = int16_t((slot->red + slot->green + slot->blue) / on);
            slot->red = slot->green = slot->blue = a;
        }
    }
    slot->level_count = 0;
    slot->level_capacity = 4;
    slot->levels = static_cast<int16_t *>(alloc(4 * sizeof(int16_t)));
    return slot;
}

// Position of level in the slot's list, appending it when new (total counts the new ones).
static int16_t slotlevel(ColourSlot *slot, int16_t level, int32_t &total) {
    for (int16_t j = 0; j < slot->level_count; j++)
        if (slot->levels[j] == level) return j;
    if (slot->level_count == slot->level_capacity) {
        int16_t cap = int16_t(slot->level_capacity + 4);
        int16_t *grown = static_cast<int16_t *>(alloc(size_t(cap) * sizeof(int16_t)));
        movmem(slot->levels, grown, size_t(slot->level_count) * sizeof(int16_t));
        memfree(slot->levels);
        slot->levels = grown;
        slot->level_capacity = cap;
    }
    total++;
    slot->levels[slot->level_count] = level;
    return slot->level_count++;
}

// One assignment pass over every triangle; returns the number of (slot, level) pairs, or -1
// when the face store failed.
static int32_t assignpass(PassRecord &pass, int16_t levels, double min, double max, double amb) {
    int32_t total = 0;
    int32_t n = tricount(pass);
    int stretch = shade_stretched();
    for (int32_t i = 0; i < n; i++) {
        if (pass.ioerror) return -1;
        TriItem *t = gettaddr(pass, i, 1);
        if (!t) continue;
        ColourSpec cs;
        hsvtorgb(t->colour, &cs);
        ColourSlot *&slot = pass.colour_slots[cs.slot];
        if (!slot) slot = slotmake(cs);
        double s = t->shade, s1;
        if (stretch)
            s1 = max == min ? 1.0 : (s - min) / (max - min) * (1 - amb);
        else
            s1 = (1 - amb) * s;
        double tv = (amb + s1) * cs.value;
        tv = tv < 0 ? 0 : tv > 1 ? 1 : tv;
        int16_t level = int16_t(levels * tv + level_round);
        int16_t pos = slotlevel(slot, level, total);
        t->colcode = int32_t(cs.slot + 256 * pos);
    }
    return total;
}

int16_t assign_shades(PassRecord &pass, double min, double max) {
    const ShadingParameters &sp = current_shading;
    noteprompt("Assigning colours to the shades...");
    slotsempty(pass);
    if (shade_stretched() && std::fabs(max - min) < range_tol)
        notemsg("All faces are equally bright: the shade range is empty, so every face "
                "gets the full brightness of its colour.");
    int16_t levels = curdev->shades;
    if (levels < 1) levels = 1;
    if (levels > max_levels) levels = max_levels;
    double amb = sp.ambient < 0 ? 0 : sp.ambient > 1 ? 1 : sp.ambient;
    int32_t available = (curdev->cmapsize & 0x7FFF) - 1;
    for (;;) {
        int32_t total = assignpass(pass, levels, min, max, amb);
        if (total < 0 || passbrk()) return levels;
        if (total <= available) return levels;
        if (levels == 1) {
            notemsg("The picture has more colours than the device can show; the surplus "
                    "colours share the last colour-map entry.");
            return levels;
        }
        slotsempty(pass);
        int32_t fewer = available * levels / total;
        levels = int16_t(fewer < 1 ? 1 : fewer);
    }
}

}
