// shading.h -- SHADING: how bright each face is, and the fitting of all face brightnesses
// into the colour map of the render device. The face projection calls shadeface once per
// clipped face; the rendering pass calls assign_shades once, after the last face is stored.
#pragma once
#include <cstdint>

namespace facet {

struct FaceBlock;
struct PassRecord;

// Shading settings, edited as a whole through a working copy by the settings forms.
struct ShadingParameters {
    double ambient;         // ambient fraction, used clamped to 0..1
    double diffuse;         // Kd
    double specular;        // Ks; highlights only when above 0
    double shininess;       // specular exponent
    double atten_square;    // K2, distance-squared fall-off
    double atten_linear;    // K1, linear fall-off
    double atten_const;     // K0, constant term
    int16_t depth_cue;      // nonzero: shade value = mean view-space depth
    int16_t normalise;      // nonzero: stretch the shade values from min to max
    int16_t shade_option;   // edited with the record, read nowhere else
    int16_t background;     // colour number of the background (colour-map entry 0)
    int16_t grey_luminance; // nonzero: each slot shown as a grey of its luminance
    int16_t red_on, green_on, blue_on; // colour channels in use
    int16_t grey_average;   // nonzero: each slot shown as the grey average of its channels
};

// One light of the scene file (the scene module decodes the 74-byte records into these).
struct LightRecord {
    char name[9];           // shown by the plan view and the light dialog
    char kind[9];           // upper-cased and compared with the distant-light kind names
    double aim[3];          // point a distant light is aimed at
    double position[3];     // where the light is
    double intensity;
};

// One colour slot in use during a pass, made by assign_shades.
struct ColourSlot {
    int16_t red, green, blue;  // the slot's colour at full brightness, device units
    int16_t level_count;       // entries used in levels
    int16_t level_capacity;    // room in levels: 4 at first, grown by 4
    int16_t *levels;           // shade levels in order of first use; the pass later
                               // overwrites each with its colour-map index
};

constexpr int16_t colour_slot_count = 50;

extern ShadingParameters current_shading;   // the settings in force
// pass.colour_slots (pipeline/project.h) holds the slots of the pass in progress.

// The two kind names that make a light distant (compared upper-cased).
constexpr const char *distant_kind_a = "DISTANT";
constexpr const char *distant_kind_b = "DIRECT";

// Luminance weights used for grey pictures, here and by the pass's direct-colour output.
constexpr double lum_red = 0.299, lum_green = 0.587, lum_blue = 0.114;

// The lights of the shot in force: count records in table, the n of them index names.
struct ShotLights {
    const LightRecord *table;
    int16_t count;
    const int16_t *index;
    int16_t n;
};

// Shading
// Shade of one face in view coordinates under the shot's lights (null: one light at the eye).
double shadeface(FaceBlock *face, const ShotLights *lights);
int16_t assign_shades(PassRecord &pass, double min, double max);  // colour codes for every
                                                // triangle; returns the shade levels per colour used
int16_t isdistant(const LightRecord *light);    // 1 for a distant light
// 1 when the face shades are stretched from their minimum to their maximum: always with depth
// cue (a depth is no brightness), else as normalise says. Both devices are told the same.
int16_t shade_stretched();
void slotsempty(PassRecord &pass);              // frees every slot of colour_slots (table kept)

}
