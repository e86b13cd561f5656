// colour.h -- COLOUR: colour numbers to a full-brightness colour, a brightness and a slot.
// The shading code calls hsvtorgb for every face colour and the pass for the background.
//
// Numbers: 0 black; 1..7 red, yellow, green, cyan, blue, magenta, white (8, 9 white too);
// 10..249 a grid of 24 hues (15 degrees apart, 0 red) by 10 variants: even variants fully
// saturated, odd ones paler, variant div 2 picks one of five brightnesses; 250 and above a
// ramp of greys (negative numbers count as greys too).
// Slots: 0 black, 1..24 saturated hues, 25..48 paler hues, 49 white and greys.
#pragma once
#include <cstdint>

namespace facet {

constexpr int16_t NSLOTS = 50;

struct ColourSpec {
    double red, green, blue;   // colour at full brightness, each 0..1
    double value;              // brightness factor 0..1 applied to the face brightness
    int16_t slot;              // colour slot 0..49
};

void hsvtorgb(int16_t number, ColourSpec *result);   // always fills the whole record
// Hue-saturation-value to red, green, blue (0..1) for h6 = hue times 6 (sectors 0 to 5); any other
// sector leaves rgb as it was: 0.
int hsvsector(double h6, double s, double v, double rgb[3]);
int16_t colourpen(int16_t number);   // the screen colour 0..7 nearest to a colour number; only 0
                                     // gives black, so every wire-frame line stays visible

} // namespace facet
