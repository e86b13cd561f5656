// mandlset.h -- MANDLSET: draws the Mandelbrot set through the render record stream.
// The File menu and the script interpreter call mandelset(); a script sets mandparams first
// and names its output in scriptarg, which skips the forms.
#pragma once
#include <cstdint>

namespace facet {

struct FormState;

// The explorer's parameter set; it survives between pictures. colours, size and depth are
// taken by absolute value and clamped when a picture starts (mandvalid).
struct MandelParams {
    double re_min, re_max;   // real-axis limits of the window
    double im_min, im_max;   // imaginary-axis limits
    double colours;          // number of colours, cut to an integer when used
    double size;             // picture size against mandfull (mandfull = whole device picture)
    double depth;            // iteration depth against mandfull (mandfull = mandmaxiter)
};

// Working values of one picture, derived from mandparams and curdev by mandvalid().
struct MandelWork {
    int16_t ncolours;        // colours as an integer
    int16_t maxiter;         // iteration limit
    int16_t pic_w, pic_h;    // picture size in device pixels
    int16_t pic_x, pic_y;    // top-left corner of the centred picture on the device
    int16_t device_colours;  // colour-map entries of the device, 0 for direct colour
};

// Limits and constants of the explorer.
constexpr double mandfull = 100.0;       // full scale of size and depth
constexpr double mandcolmin = 2.0;       // fewest colours
constexpr double mandcolmax = 256.0;     // most colours (the size of the colour table)
constexpr double mandlow = 1.0;          // common lower limit of size and depth
constexpr double mandsizemax = 100.0;    // largest size; also the bailout of |z|^2
constexpr double manddepthmax = 1000.0;  // largest depth (10 x the full-scale iteration count)
constexpr int16_t mandmaxiter = 256;     // iterations at full-scale depth
constexpr double mandsat = 0.85;         // saturation of every colour
constexpr double mandkv = 7.0;           // value cycle length (colours)
constexpr double mandkm = 0.5;           // value scale: v runs from km to 2 km
constexpr int mandnpresets = 8;

struct MandelState {
    MandelParams mandparams = {-2.25, 0.75, -1.25, 1.25, 256, 100, 100};  // current parameters
                                          // (the script command sets them)
    MandelWork mandwork = {};             // working values of the picture being drawn
};
extern MandelState mandstate;
extern const double mandpresets[mandnpresets][4]; // re_min, re_max, im_min, im_max each
extern const char mandpresetnames[mandnpresets][32];   // the names the presets are offered by

// The command: dialogue (unless scriptarg is set), validation, colours, picture. 1 when the
// whole picture was drawn and written; 0 when cancelled, refused, stopped or not written.
int16_t mandelset();

// Steps of a picture, in the order mandelset calls them.
void mandvalid();                         // order limits, clamp, derive mandwork from curdev
void mandaspect();                        // widen the window to the picture's shape
void mandelbrot(int16_t width, int16_t height, int16_t modulus); // all columns
void mandcol(uint8_t *out, double im_start, double im_step, double re, double bailout,
             int16_t rows, int16_t modulus); // iterate one column, one byte per row
void dispcol(int16_t column_index);       // send the column in the column buffer

// The fractional part: x minus x rounded toward zero.
void afrac(double *result_out, double x);

namespace mandel {
// The explorer's hue-saturation-value conversion (hsvsector after folding h into 0..1), all 0 to 1.
void hsvtorgb(double h, double s, double v, double *r_out, double *g_out, double *b_out);
// Hue, saturation and value of explorer colour i of n (i from 1).
void mandhsv(int i, int n, double *h, double *s, double *v);
// Buttons of the parameter form (help, explanation, presets) and of the help form (details):
// each sets its request flag and takes the typed fields; the form then ends.
int help(FormState *state);
int details(FormState *state);
int why(FormState *state);
int twohdcow(FormState *state);
}

}
