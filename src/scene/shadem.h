// shadem.h -- SHADEM: the shading form and the light form (View menu). shadespec edits a
// working copy of current_shading; chglights edits the intensities of the current shot's
// lights in a five-row scrolling list.
#pragma once
#include <cstdint>
#include "pipeline/shading.h"

namespace facet {

struct FormState;

constexpr double MINSHININESS = 1.0;   // smallest specular exponent accepted
constexpr int LIGHTROWS = 5;           // light rows shown at a time


// Commands
void shadespec();                      // the shading form
void chglights();                      // the light form

// Callbacks and steps of the forms
void colourform(int16_t value, char *buffer);  // " N" or " N name" (buffer: 24 bytes)
int colpick(FormState *state);         // colour form for the background colour; 1
void displight();                      // names and kinds of the visible lights, into curwin
void updcurr();                        // lightstate().work -> visible light_rows
void setcurr(int16_t take);            // (formtake if take) visible light_rows -> lightstate().work

namespace shadem {
int scrollpick(FormState *state);      // state->code: 1 line up, 2 down, 3 page up, 4 page down
}

}
