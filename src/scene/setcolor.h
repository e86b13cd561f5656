// setcolor.h -- SETCOLOR: the colour form, reached from the shading form's colour field: a
// colour number, eight switches for the colours 0..7 and colour samples.
#pragma once
#include <cstdint>

namespace facet {

struct FormItem;
struct FormState;

extern const char *const colournames[8];  // names of the colours 0..7

int16_t setcolour(int16_t colour);     // the chosen colour, or colour when cancelled
void settcol(int16_t colour);          // sets colourpick().flags from colour
void coloursd();                       // draws the colour samples into curwin
int parcolour(FormItem *item, const char *text);  // typed colour number; nonzero accepts
int parcolflag(FormState *state);      // one of the eight switches was pressed; 1

}
