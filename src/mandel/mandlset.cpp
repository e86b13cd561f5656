// mandlset.cpp -- MANDLSET: the Mandelbrot explorer. The dialogue (parameter, presets, help,
// details and explanation forms), validation and aspect fitting, the colours for colour-map
// and direct-colour devices, and the picture sent column by column as pixel polygons.
#include "mandel/mandlset.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "pipeline/colour.h"
#include "render/render.h"
#include "scene/shot.h"
#include "ui/outname.h"
#include "ui/forms.h"
#include "ui/promptline.h"
#include "ui/outname.h"
#include "platform/sysroutines.h"
#include "drivers/keyboard.h"
#include "base/switcher.h"

namespace facet {

MandelState mandstate;

// The default window shows the whole set; the other values give a full-size picture with
// 256 iterations, so the first picture is quick and detailed.
static int16_t stop_requested = 0;   // set by a user break during the picture

const double mandpresets[mandnpresets][4] = {
    {-2.25, 0.75, -1.25, 1.25},          // the whole set
    {-0.7800, -0.7200, 0.0650, 0.1100},  // seahorse valley, between the two main bulbs
    {-0.7486, -0.7386, 0.1281, 0.1356},  // a spiral among the seahorses, close up
    {-1.7900, -1.7400, -0.0190, 0.0190}, // the small copy of the set on the spike
    {0.2700, 0.3100, 0.0000, 0.0300},    // elephant valley, beside the cusp on the right
    {-0.2300, 0.0700, 0.9000, 1.1250},   // the top of the set with its antenna
    {-0.1700, -0.0700, 0.9950, 1.0700},  // the lightning bolts below the top antenna
    {-1.4100, -1.3300, -0.0300, 0.0300}, // the period-4 bulb and the spike's start
};
const char mandpresetnames[mandnpresets][32] = {
    "The whole set",
    "Seahorse valley",
    "A spiral among the seahorses",
    "The small copy on the spike",
    "Elephant valley",
    "The top of the set",
    "Lightning below the top",
    "Where the spike begins",
};

// The picture being drawn.
static uint8_t *colbuf = nullptr;     // one byte per row of the current column
static double *coltab = nullptr;      // direct colour: 256 reds, 256 greens, 256 blues

// ---------------------------------------------------------------------------------------
// Small helpers

void afrac(double *result_out, double x) { *result_out = x - std::trunc(x); }

// v clamped into lo..hi; a value that is not a number becomes lo.
static double clampd(double v, double lo, double hi)
{
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

namespace mandel {

void hsvtorgb(double h, double s, double v, double *r_out, double *g_out, double *b_out)
{
    if (h >= 1.0) afrac(&h, h);
    double rgb[3];
    if (!hsvsector(h * 6.0, s, v, rgb)) return;   // outside the six sectors: outputs left
    *r_out = rgb[0];
    *g_out = rgb[1];
    *b_out = rgb[2];
}

// Hue steps a sixth of the circle per colour and drifts once round over all colours; the
// value climbs in cycles of mandkv colours, so neighbouring escape bands stay apart.
void mandhsv(int i, int n, double *h, double *s, double *v)
{
    double fh, fv;
    afrac(&fh, i / 6.0);
    afrac(&fv, i / mandkv);
    *h = fh + i / (n * 6.0);
    *v = (fv + i / (n * mandkv)) * mandkm + mandkm;
    *s = mandsat;
}

} // namespace mandel

// ---------------------------------------------------------------------------------------
// Validation and fitting

// Working copy edited by the forms: re_min, re_max, im_min, im_max, colours, size, depth.
static double fields[7];

static void fields_from_params()
{
    const MandelParams &m = mandstate.mandparams;
    double v[7] = {m.re_min, m.re_max, m.im_min, m.im_max, m.colours, m.size, m.depth};
    std::memcpy(fields, v, sizeof fields);
}

void mandvalid()
{
    MandelParams &m = mandstate.mandparams;
    fields_from_params();
    // A limit that is not a finite number would make every step meaningless: show the set.
    for (int i = 0; i < 4; i++)
        if (!std::isfinite(fields[i])) std::memcpy(fields, mandpresets[0], sizeof mandpresets[0]);
    m.re_min = std::fmin(fields[0], fields[1]);
    m.re_max = std::fmax(fields[0], fields[1]);
    m.im_min = std::fmin(fields[2], fields[3]);
    m.im_max = std::fmax(fields[2], fields[3]);
    m.colours = clampd(std::fabs(fields[4]), mandcolmin, mandcolmax);
    m.size = clampd(std::fabs(fields[5]), mandlow, mandsizemax);
    m.depth = clampd(std::fabs(fields[6]), mandlow, manddepthmax);

    MandelWork &w = mandstate.mandwork;
    w.device_colours = (int16_t)(curdev->cmapsize & 0x7FFF);
    w.ncolours = (int16_t)m.colours;
    // A colour-map device has only its own entries to offer.
    if (w.device_colours > 0 && w.ncolours > w.device_colours) w.ncolours = w.device_colours;
    w.maxiter = (int16_t)(m.depth / mandfull * mandmaxiter);
    w.pic_w = (int16_t)(m.size / mandfull * curdev->xres);
    w.pic_h = (int16_t)(m.size / mandfull * curdev->yres);
    w.pic_x = (int16_t)((curdev->xres - w.pic_w) / 2);
    w.pic_y = (int16_t)((curdev->yres - w.pic_h) / 2);
}

void mandaspect()
{
    MandelParams &m = mandstate.mandparams;
    const MandelWork &w = mandstate.mandwork;
    if (w.pic_w <= 0 || w.pic_h <= 0 || curdev->xres <= 0) return;
    double r_pic = (double)w.pic_h / w.pic_w;
    double r_dev = ((double)curdev->yres / curdev->xres) * curdev->aspect;
    if (!(r_dev > 0)) return;
    double d = (m.re_max - m.re_min) * r_pic / r_dev - (m.im_max - m.im_min);
    if (d < 0) {
        double grow = (-d) / (r_pic * 2) * r_dev;
        m.re_min -= grow;
        m.re_max += grow;
    } else if (d > 0) {
        m.im_min -= d / 2;
        m.im_max += d / 2;
    }
}

// ---------------------------------------------------------------------------------------
// The picture

// Inside the main cardioid or the period-2 disc the orbit never escapes: the count would
// reach the limit anyway, so the iteration is skipped.
static bool surely_inside(double re, double im)
{
    double x = re - 0.25, y2 = im * im;
    double q = x * x + y2;
    if (q * (q + x) <= 0.25 * y2) return true;
    double x1 = re + 1.0;
    return x1 * x1 + y2 <= 0.0625;
}

void mandcol(uint8_t *out, double im_start, double im_step, double re, double bailout,
             int16_t rows, int16_t modulus)
{
    const int maxiter = mandstate.mandwork.maxiter;
    double im = im_start;
    for (int r = 0; r < rows; r++) {
        im += im_step;
        int count = maxiter;
        if (bailout < 4.0 || !surely_inside(re, im)) {
            double zr = 0, zi = 0, zr2 = 0, zi2 = 0;
            count = 0;
            while (zr2 + zi2 <= bailout && count < maxiter) {
                zi = 2 * zr * zi + im;
                zr = zr2 - zi2 + re;
                zr2 = zr * zr;
                zi2 = zi * zi;
                count++;
            }
        }
        if (count >= maxiter) {
            out[r] = 0;
        } else {
            int b = count % modulus;
            out[r] = (uint8_t)(b == 0 ? modulus - 1 : b);
        }
    }
}

void dispcol(int16_t column_index)
{
    const MandelWork &w = mandstate.mandwork;
    const int16_t x = (int16_t)(w.pic_x + column_index);
    const int nc = w.ncolours;
    const int16_t grid = devgrid(curdev);
    if (w.device_colours > 0) {
        PolyRecord p = {};
        p.n = 1;
        for (int r = 0; r < w.pic_h; r++) {
            p.colour = p.colour2 = (int16_t)(colbuf[r] % nc);
            p.x[0] = x;
            p.y[0] = (int16_t)(w.pic_y + r);
            devpixels(1, p.x, p.y, grid);
            rendpoly(&p);
        }
    } else {
        ColourPolyRecord p = {};
        p.shade = 1;
        p.n = 1;
        for (int r = 0; r < w.pic_h; r++) {
            int k = colbuf[r] % nc;
            p.red = p.red2 = coltab[k];
            p.green = p.green2 = coltab[256 + k];
            p.blue = p.blue2 = coltab[512 + k];
            p.x[0] = x;
            p.y[0] = (int16_t)(w.pic_y + r);
            devpixels(1, p.x, p.y, grid);
            rendcpoly(&p);
        }
    }
    if (userbreak()) stop_requested = 1;
}

// Shows the share done when it is new and below 10 or a multiple of 10.
static void progress(int pct, int *shown)
{
    if (rendconsole || pct == *shown || !(pct < 10 || pct % 10 == 0)) return;
    *shown = pct;
    char text[80];
    std::snprintf(text, sizeof text, "Drawing the Mandelbrot set: %d%% done (a key or a click stops it)", pct);
    eprompt();
    sprompt(text);
}

void mandelbrot(int16_t width, int16_t height, int16_t modulus)
{
    const MandelParams &m = mandstate.mandparams;
    double cstep = width > 1 ? (m.re_max - m.re_min) / (width - 1) : 0.0;
    double rstep = height > 1 ? (m.im_max - m.im_min) / (height - 1) : 0.0;
    int shown = -1;
    for (int c = 0; c < width; c++) {
        double re = m.re_min + c * cstep;
        mandcol(colbuf, m.im_min, rstep, re, mandsizemax, height, modulus);
        dispcol((int16_t)c);
        if (stop_requested) break;
        progress(c * 100 / width, &shown);
    }
}

// Colour 0 is black; two colours are black and white; otherwise the explorer's palette.
static void colour_of(int i, int n, double *r, double *g, double *b)
{
    if (i == 0) {
        *r = *g = *b = 0;
    } else if (n == 2) {
        *r = *g = *b = 1;
    } else {
        double h, s, v;
        mandel::mandhsv(i, n, &h, &s, &v);
        *r = *g = *b = 0;
        mandel::hsvtorgb(h, s, v, r, g, b);
    }
}

static void send_colours()
{
    const int n = mandstate.mandwork.ncolours;
    if (mandstate.mandwork.device_colours > 0) {
        const double mx = curdev->maxint;
        rendcmapb();
        for (int i = 0; i < n; i++) {
            double r, g, b;
            colour_of(i, n, &r, &g, &b);
            rendcmap((int16_t)i, (int16_t)(r * mx), (int16_t)(g * mx), (int16_t)(b * mx));
        }
        rendcmape();
    } else {
        rendcrange(0, 0, 1, 1, 0, 0, 0);
        coltab = (double *)alloc(3 * 256 * sizeof(double));
        for (int i = 0; i < 256; i++) coltab[i] = coltab[256 + i] = coltab[512 + i] = 0;
        for (int i = 0; i < n; i++) colour_of(i, n, &coltab[i], &coltab[256 + i], &coltab[512 + i]);
    }
}

// ---------------------------------------------------------------------------------------
// The dialogue

static int16_t want_help, want_details, want_why, want_presets;
static int16_t preset_flags[mandnpresets];

namespace mandel {
int help(FormState *) { want_help = 1; formtake(); return 1; }
int details(FormState *) { want_details = 1; formtake(); return 1; }
int why(FormState *) { want_why = 1; formtake(); return 1; }
int twohdcow(FormState *) { want_presets = 1; formtake(); return 1; }
}

// A real field of the parameter form: label at column 2, field at column 24.
static FormItem item_real(int16_t row, const char *text, double *var)
{
    FormItem it = freal(2, row, text, 24, var);
    it.width = 14;
    return it;
}

// Runs the parameter form on the fields.
static int run_main_form()
{
    FormItem items[] = {
        fitem(FORM_LABEL, 2, 0, "The window of the complex plane to draw:"),
        item_real(1, "Real part from", &fields[0]),
        item_real(2, "Real part to", &fields[1]),
        item_real(3, "Imaginary part from", &fields[2]),
        item_real(4, "Imaginary part to", &fields[3]),
        item_real(6, "Colours (2-256)", &fields[4]),
        item_real(7, "Size (1-100)", &fields[5]),
        item_real(8, "Depth (1-1000)", &fields[6]),
        fbutton(2, 10, "Draw", END_ACCEPT, nullptr),
        fbutton(9, 10, "Presets", END_AFTER, mandel::twohdcow),
        fbutton(19, 10, "Help", END_AFTER, mandel::help),
        fbutton(26, 10, "What is it?", END_AFTER, mandel::why),
        fbutton(40, 10, "Cancel", END_CANCEL, nullptr),
    };
    Form f = fform("Mandelbrot set", items, int16_t(sizeof items / sizeof items[0]));
    return formrun(&f);
}

// The preset buttons follow the heading in preset order.
static int pick_preset(FormState *state)
{
    long i = state->item - state->form->items - 1;
    if (i >= 0 && i < mandnpresets) preset_flags[i] = 1;
    return 1;
}

static int run_preset_form()
{
    FormItem items[mandnpresets + 3];
    items[0] = fitem(FORM_LABEL, 2, 0, "Pick a window; its limits go into the form:");
    for (int i = 0; i < mandnpresets; i++)
        items[i + 1] = fbutton(4, i + 2, mandpresetnames[i], END_AFTER, pick_preset);
    items[mandnpresets + 1] = fitem(FORM_LABEL, 2, mandnpresets + 3, "Colours, size and depth stay as they are.");
    items[mandnpresets + 2] = fbutton(2, mandnpresets + 5, "Cancel", END_CANCEL, nullptr);
    Form f = fform("Interesting places", items, mandnpresets + 3);
    return formrun(&f);
}

// A form of text lines with one or two buttons below them.
struct TextPage {
    const char *title;
    const char *const *lines;
    int nlines;
};

static const char *const help_lines[] = {
    "The form describes one picture of the Mandelbrot set.",
    "",
    "Real part from, to:  the left and right edges of the window, on the",
    "                     real axis (the set lies between -2 and 0.5).",
    "Imaginary part from, to:  the lower and upper edges (the set lies",
    "                     between -1.2 and 1.2). Limits given the wrong",
    "                     way round are put in order.",
    "Colours:  how many colours the bands of the picture cycle through;",
    "          2 gives a black and white picture.",
    "Size:     the picture's size in percent of the screen or page.",
    "Depth:    how hard to look: 100 tries each point 256 times, 1000",
    "          ten times as often. Zoomed-in windows need more depth,",
    "          and take longer.",
    "",
    "The window is widened to the shape of the picture, never cut.",
    "Negative numbers count as positive; values out of range are moved",
    "to the nearest one allowed. A key or a click stops the drawing.",
};
static const char *const detail_lines[] = {
    "How the picture is made:",
    "",
    "Each pixel stands for a complex number c. Starting from z = 0 the",
    "explorer repeats z = z * z + c and counts the steps until z lies",
    "farther than 10 from 0, or the count reaches the limit that Depth",
    "sets (256 at depth 100).",
    "",
    "A point whose count reaches the limit is taken to belong to the",
    "set and is drawn black. Every other point gets a colour from its",
    "count, so each band of colour is one count: the closer to the set,",
    "the more steps a point takes to escape and the narrower the bands.",
    "",
    "The colours cycle: after the last colour the first comes again.",
    "The picture is drawn column by column, left to right.",
};
static const char *const why_lines[] = {
    "What is the Mandelbrot set?",
    "",
    "Take a number c in the complex plane and the rule z -> z * z + c,",
    "starting at z = 0. For some c the numbers z stay close to 0 for",
    "ever; for others they run off to infinity. The Mandelbrot set is",
    "the set of all c for which z stays close.",
    "",
    "The set is one connected piece, a heart-shaped body with round",
    "bulbs and thin spikes, and its edge is endlessly detailed: however",
    "far you zoom in, new spirals, seahorses and small copies of the",
    "whole set appear. A simple rule makes an infinitely rich shape.",
    "",
    "Try the Presets button for some famous places, or type a small",
    "window of your own near the edge of the set.",
};

static const TextPage help_page = {"Mandelbrot set: help", help_lines,
                                   (int)(sizeof help_lines / sizeof *help_lines)};
static const TextPage detail_page = {"Mandelbrot set: how it works", detail_lines,
                                     (int)(sizeof detail_lines / sizeof *detail_lines)};
static const TextPage why_page = {"Mandelbrot set: what is it?", why_lines,
                                  (int)(sizeof why_lines / sizeof *why_lines)};

// Shows a page of text; with_details adds the button that asks for the details page.
static void show_page(const TextPage &page, bool with_details)
{
    FormItem items[24];
    int n = 0;
    for (int i = 0; i < page.nlines && n < 21; i++) items[n++] = fitem(FORM_LABEL, 2, i, page.lines[i]);
    int row = page.nlines + 1;
    items[n++] = fbutton(2, row, "Back", END_CANCEL, nullptr);
    if (with_details) items[n++] = fbutton(9, row, "How it works", END_AFTER, mandel::details);
    Form f = fform(page.title, items, int16_t(n));
    formrun(&f);
}

// Runs the forms until the user draws (1) or cancels (0); the fields then hold the entries.
static int dialogue()
{
    fields_from_params();
    for (;;) {
        want_help = want_details = want_why = want_presets = 0;
        if (run_main_form() == 0) return 0;
        if (want_presets) {
            for (int16_t &f : preset_flags) f = 0;
            if (run_preset_form() != 0) {
                for (int i = 0; i < mandnpresets; i++) {
                    if (!preset_flags[i]) continue;
                    std::memcpy(fields, mandpresets[i], sizeof mandpresets[i]);
                    break;
                }
            }
            continue;
        }
        if (want_help) {
            show_page(help_page, true);
            if (want_details) show_page(detail_page, false);
            continue;
        }
        if (want_why) {
            show_page(why_page, false);
            continue;
        }
        return 1;
    }
}

// ---------------------------------------------------------------------------------------
// The command

int16_t mandelset()
{
    if (!scriptarg) {
        if (!dialogue()) return 0;
        MandelParams &m = mandstate.mandparams;
        m.re_min = fields[0]; m.re_max = fields[1];
        m.im_min = fields[2]; m.im_max = fields[3];
        m.colours = fields[4]; m.size = fields[5]; m.depth = fields[6];
    }
    mandvalid();
    mandaspect();
    const MandelWork &w = mandstate.mandwork;
    // A break left over from earlier work must not stop this picture, nor this one's the next.
    stop_requested = 0;
    clrbreak();
    // A refused or cancelled output name abandons the picture: drawing it anyway would put
    // it in a file the user did not ask for.
    if (!rendfname()) return 0;
    colbuf = (uint8_t *)alloc(w.pic_h > 0 ? w.pic_h : 1);
    sprompt("Drawing the Mandelbrot set; a key or a click stops it");
    rendstart();
    rendclear();
    send_colours();
    int modulus = w.device_colours > 0 ? w.device_colours : 100;
    if (modulus > 256) modulus = 256;
    mandelbrot(w.pic_w, w.pic_h, (int16_t)modulus);
    memfree(colbuf);
    colbuf = nullptr;
    if (coltab) memfree(coltab);
    coltab = nullptr;
    int16_t written = rendend(1);
    clrbreak();
    eprompt();
    return written && !stop_requested;
}

}
