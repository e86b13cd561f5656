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
#include "ui/outname.h"
#include "pipeline/scenefile.h"

namespace facet {

struct LightRecord;  // pipeline/shading.h
struct FormItem;     // services/forms.h
struct FormState;

constexpr double VIEWFIT = 0.9;    // the fill a fitted view (kViewFitted) frames the scene at

// Memory held by this module.
extern ViewRecord *view_table;    // viewcount records; null when no scene is loaded
extern LightRecord *light_table;  // lightcount records; null when none
extern int16_t viewcount;         // records in view_table (0 when null)
extern int16_t lightcount;        // records in light_table (0 when null)
extern ShotRecord *curshot;       // private copy of the current shot; null: default view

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
