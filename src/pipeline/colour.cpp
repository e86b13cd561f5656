// colour.cpp -- COLOUR: colour numbers to colour, brightness and slot.
#include "pipeline/colour.h"
#include <cmath>

namespace facet {

namespace {

// Saturation of the odd (paler) variants: halfway to white, clearly a tint of the hue.
constexpr double reduced_saturation = 0.5;
// Brightness by variant div 2: even steps from full down to dark, each apart from the next.
constexpr double brightness[5] = {1.0, 0.8, 0.6, 0.45, 0.3};
// Grey ramp: 250 is a dark grey, 255 white (0.25 + 5 * 0.15 = 1).
constexpr double grey0 = 0.25, grey1 = 0.15;

struct Fixed {
    double r, g, b;
    int16_t slot;
};

constexpr Fixed fixed[10] = {
    {0, 0, 0, 0},  {1, 0, 0, 1},  {1, 1, 0, 5},  {0, 1, 0, 9},  {0, 1, 1, 13},
    {0, 0, 1, 17}, {1, 0, 1, 21}, {1, 1, 1, 49}, {1, 1, 1, 49}, {1, 1, 1, 49},
};

void set(ColourSpec *c, double r, double g, double b, double value, int16_t slot)
{
    c->red = r;
    c->green = g;
    c->blue = b;
    c->value = value;
    c->slot = slot;
}

// Hue index 0..23 (15 degrees each) at saturation s, full brightness.
void hue(ColourSpec *c, int h, double s)
{
    double rgb[3];
    hsvsector(h / 4.0, s, 1.0, rgb);    // h 0..23: sectors 0 to 5
    set(c, rgb[0], rgb[1], rgb[2], c->value, c->slot);
}

} // namespace

int hsvsector(double h6, double s, double v, double rgb[3])
{
    int sector = static_cast<int>(std::trunc(h6));
    double f = h6 - sector;
    double p = (1.0 - s) * v;
    double q = (1.0 - f * s) * v;
    double t = (1.0 - (1.0 - f) * s) * v;
    double out[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    if (sector < 0 || sector > 5) return 0;
    for (int i = 0; i < 3; i++) rgb[i] = out[sector][i];
    return 1;
}

void hsvtorgb(int16_t number, ColourSpec *result)
{
    if (number >= 0 && number <= 9) {
        const Fixed &f = fixed[number];
        set(result, f.r, f.g, f.b, number == 0 ? 0.0 : 1.0, f.slot);
        return;
    }
    if (number >= 10 && number <= 249) {
        int h = (number - 10) / 10, r = number % 10;
        bool pale = r % 2 != 0;
        result->value = brightness[r / 2];
        result->slot = static_cast<int16_t>(pale ? h + 25 : h + 1);
        hue(result, h, pale ? reduced_saturation : 1.0);
        return;
    }
    // Greys. The ramp runs 250..255; other numbers are held to the ends so that every
    // brightness stays within 0..1.
    double v = grey0 + (number - 250) * grey1;
    set(result, 1, 1, 1, std::fmin(1.0, std::fmax(grey0, v)), 49);
}

int16_t colourpen(int16_t number)
{
    if (number >= 0 && number <= 7) return number;
    ColourSpec c;
    hsvtorgb(number, &c);
    int16_t best = 7;
    double bestd = 1e9;
    for (int16_t pen = 1; pen <= 7; pen++) {
        const Fixed &f = fixed[pen];
        double dr = c.red - f.r, dg = c.green - f.g, db = c.blue - f.b;
        double d = dr * dr + dg * dg + db * db;
        if (d < bestd) bestd = d, best = pen;
    }
    return best;
}

} // namespace facet
