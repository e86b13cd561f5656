// shot.h -- SHOT: the scene work file's views, lights and shots in memory, and the shot
// command. The view menu, the script interpreter and the light settings call setshot; the
// rendering pass, the shading code and the plan view read view_table, light_table, curshot.
//
// The scene work file (written by pipeline/scenefile) holds a header, the view table, the
// light table, the shot section and, at faceoffset, the face section. In memory the tables
// are decoded records, each table in one vector. A shot always sets a perspective
// camera clipped on the sides and in front; with no shot taken the default camera is used.
#pragma once
#include <cstdint>
#include "base/switcher.h"
#include "services/outname.h"

namespace facet {

struct LightRecord;  // pipeline/shading.h
struct FormItem;     // services/forms.h
struct FormState;

// Fixed sizes of the records in the work file, in bytes.
constexpr int kSceneHeaderSize = 42;
constexpr int kViewRecordSize = 78;
constexpr int kLightRecordSize = 74;
constexpr int kShotHeadSize = 13;      // name, view, nlights; the light indices follow
constexpr int kFaceHeadSize = 4;       // colour, nverts; 12 bytes a vertex follow
constexpr int kNameSize = 9;           // name fields: at most 8 characters and the NUL
constexpr int kMaxEntry = 65518;       // largest shot or face entry (its length word)
constexpr int kMaxShotEntry = 32767;   // largest shot entry: SHOT reads its length word signed

// The fixed text that opens a scene work file (fits 31 characters).
extern const char scenesig[];

// The first 42 bytes of the work file.
struct SceneHeader {
    char signature[32];   // scenesig when the file is a scene work file
    int16_t viewcount;    // ViewRecords in the view table
    int16_t lightcount;   // LightRecords in the light table (none when <= 0)
    int16_t shotcount;    // entries of the shot section
    int32_t faceoffset;   // byte offset of the face section from the start of the file
};

// One named camera (78 bytes in the file; the last 12 are not read).
struct ViewRecord {
    char name[kNameSize];   // camera name, upper case
    char note[kNameSize];   // text kept in the file, not read by the program
    double target[3];       // point looked at
    double camera[3];       // eye position
};

// One shot: a view and a list of lights. In memory `light` points at the nlights indices
// stored directly behind the record in the same block.
struct ShotRecord {
    char name[kNameSize];   // shot name, upper case
    int16_t view;           // index into view_table, from 0
    int16_t nlights;        // number of light indices
    int16_t *light;         // indices into light_table, from 0
};

// Largest tables the file holds: each table is read as one block of at most allocmax bytes.
constexpr int kMaxViews = (int)allocmax / kViewRecordSize;     // 840
constexpr int kMaxLights = (int)allocmax / kLightRecordSize;   // 885

// Memory held by this module.
extern ViewRecord *view_table;    // viewcount records; null when no scene is loaded
extern LightRecord *light_table;  // lightcount records; null when none
extern int16_t viewcount;         // records in view_table (0 when null)
extern int16_t lightcount;        // records in light_table (0 when null)
extern ShotRecord *curshot;       // private copy of the current shot; null: default view
extern double deftarget[3];       // default target (the three are set by setdefcamera)
extern double defcamera[3];       // default camera
extern double defeyedist;         // default eye distance; 0: derived from the two points
extern int32_t facecount;         // faces in the work file, set by its writer
extern int32_t faceoffset;        // offset of its face section, set by its writer

// The shot command: takes a shot (or the default view) by script argument or form.
int16_t setshot();                  // 1 taken, 0 failed or cancelled (previous state kept)
int16_t setload();                  // reads the work file into the tables and shotq
void setpurge();                    // frees view_table, light_table, curshot
void use_set();                     // sets current_view from the view of curshot
void setdefault();                  // current_view = the default camera, perspective and
                                    // clipping off (no shot; the drawing loader calls it too)
void setdefcamera(const double target[3], const double camera[3], double eyedist);
                                    // the default camera setdefault takes
int16_t findset(char *name);        // upper-cases name in place, looks it up in shotq
const ShotRecord *shotnth(int16_t i);   // the i-th shot loaded by setload (from 0); null past the end

// Callbacks of the shot form (the form services call them while it is up).
int setparser(FormItem *field, const char *text);  // checks a typed shot name; 1 accepts

namespace shot {
void filepurge();                   // frees every node of shotq
int filepick(FormState *state);     // takes the shot on list line state->code (1..5)
int scrollpick(FormState *state);   // state->code 1 line up, 2 down, 3 page up, 4 page down
void dispscr();                     // draws the five list lines
}

}
