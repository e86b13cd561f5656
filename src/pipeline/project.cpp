// project.cpp -- PROJECT: the rendering pass. Set-up, reading the scene (twice for a stereo
// pair), then either the wire-frame walks (faces in memory, then in the page file) or the
// render modes: projection, stereo placement, boxes, hidden-surface stages, fitting, colours
// and one polygon per triangle in handle order. Every ending goes through passend.
#include "pipeline/project.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "geometry/faceblock.h"
#include "geometry/trans3d.h"
#include "pipeline/colour.h"
#include "pipeline/pager.h"
#include "pipeline/pass_int.h"
#include "pipeline/projerr.h"
#include "pipeline/shading.h"
#include "platform/platfile.h"
#include "base/binio.h"
#include "pipeline/hidden.h"
#include "pipeline/scenefile.h"
#include "pipeline/stereo.h"
#include "base/flags.h"
#include "base/notify.h"
#include "platform/dos.h"
#include "drivers/keyboard.h"
#include "base/switcher.h"

namespace facet {

int16_t passmode = 0, picstale = 1, ioerror = 0, stereomode = 0;
int32_t firstcount = 0, faceno = 0, hscount_a = 0, hscount_b = 0;
Queue faceq = {&faceq, &faceq};
double wxmin, wxmax, wymin, wymax, wzmin, wzmax;
double vxmin, vxmax, vymin, vymax, vzmin, vzmax;
double firstext[6];
float shademin, shademax;
double picxmin, picxmax, picymin, picymax;
int16_t stereoon = 0, stereofirst = 1, stereosecond = 1, stereoopt = 0;
double stereosep = 4.0;

// Fixed values of the pass.
static constexpr double windowfill = 1.0;   // the film fills the screen when proj_limit <= 0
static constexpr double stereogap = 0.1;    // gap between side-by-side images, of their width
static constexpr double hsdivisor = 4096.0; // sizetol = picture size / hsdivisor
static constexpr double farvalue = 1e300;   // start value beyond any coordinate

static FILE *scenefp;                       // the work file while it is read
static ViewParameters *passview = &current_view;  // the camera of the pass in progress
static const PassArgs *passargs;            // the sinks and hooks of the pass in progress

// ---- Set-up and reading ------------------------------------------------------------------

static void closescene() {
    if (scenefp) std::fclose(scenefp);
    scenefp = nullptr;
}

// Positions the work file at its faces: after the header and tables, or at byte 0 for a
// file of faces only.
static void scenefaces_seek() {
    uint8_t raw[kSceneHeaderSize];
    std::fseek(scenefp, 0, SEEK_SET);
    SceneHeader h;
    int ok = std::fread(raw, 1, sizeof raw, scenefp) == sizeof raw;
    if (ok) {
        Bincursor c = binstart(raw, sizeof raw);
        ok = scenegethead(c, &h) && std::strncmp(h.signature, scenesig, sizeof h.signature) == 0;
    }
    std::fseek(scenefp, ok ? long(h.faceoffset) : 0L, SEEK_SET);
}

static void startvalues() {
    vxmin = vymin = vzmin = wxmin = wymin = wzmin = farvalue;
    vxmax = vymax = vzmax = wxmax = wymax = wzmax = -farvalue;
    shademin = 3.0e38f;
    shademax = -3.0e38f;
    for (int i = 0; i < 6; i++) firstext[i] = (i == 2 || i == 3 || i == 5) ? -farvalue : farvalue;
    ntris = 0;
    firstcount = 0;
    faceno = 0;
}

static int16_t openpagefile() {
    diskerr = 0;
    pagefp = platcreateown(pagepath, "w+b");
    if (pagefp) return 1;
    notemsg((std::string("The page file ") + pagepath + " cannot be opened: " + std::strerror(errno) + ".").c_str());
    return 0;
}

// Reads faces until the file ends. 1 when all were read; 0 when the pass must end.
static int16_t readfaces(int16_t mode) {
    int wire = mode == mode_wire || mode == mode_plan;
    for (;;) {
        if (tricount() % 16 == 0 && passbrk()) return 0;
        int justopened = 0;
        if (wire && !pagefp && (!memok() || mempercent > 89)) {
            if (!openpagefile()) return 0;
            justopened = 1;
        }
        if (!justopened && !memok()) {
            notemsg("Memory is full: the scene is too large to render.");
            return 0;
        }
        int16_t status;
        FaceBlock *b = facerd(scenefp, &status);
        if (status == 0) return 1;
        if (status < 0) {
            notemsg("The scene work file is damaged: a face entry is cut short.");
            ioerror = 1;
        } else {
            add_face(mode, b);
        }
        if (ioerror) return 0;
    }
}

// ---- Endings -------------------------------------------------------------------------------

static int16_t passend(int16_t result) {
    if (passargs->pic) passargs->pic->abandon();
    slotsempty();
    projterm();
    return result;
}

void projterm() {
    while (void *e = qremove(&faceq)) memfree(e);
    pager_term();
    slotsempty();
    if (colour_slots) memfree(colour_slots);
    colour_slots = nullptr;
    ioerror = 0;
    diskerr = 0;
    clrbreak();
}

void projreset() {
    projterm();
    passmode = stereomode = firstcount = faceno = hscount_a = hscount_b = 0;
    picstale = 1;
    stereoon = stereoopt = 0;
    stereofirst = stereosecond = 1;
    stereosep = 4.0;
}

static int16_t stopped() { return ioerror || passbrk(); }

// ---- Fitting -------------------------------------------------------------------------------

// The picture rectangle; returns the fill fraction.
static double fitpicture() {
    const ViewParameters &v = *passview;
    if (v.proj_limit <= 0) {
        // Vertices clipped to the window edge are stored as singles and may lie a hair
        // outside it; only a real overshoot enlarges the picture beyond the film.
        double slack = 1e-5 * std::fmax(v.window_right - v.window_left, v.window_top - v.window_bottom);
        picxmin = vxmin < v.window_left - slack ? vxmin : v.window_left;
        picxmax = vxmax > v.window_right + slack ? vxmax : v.window_right;
        picymin = vymin < v.window_bottom - slack ? vymin : v.window_bottom;
        picymax = vymax > v.window_top + slack ? vymax : v.window_top;
        return windowfill;
    }
    picxmin = vxmin;
    picxmax = vxmax;
    picymin = vymin;
    picymax = vymax;
    return v.proj_limit;
}

// ---- Wire frame ----------------------------------------------------------------------------

// Visits every kept face in reading order: faceq, then the page file. visit returns 0 to stop.
// Page-file faces are written back in place when rewrite is set. 1 when all were visited.
template <class Visit>
static int16_t wirewalk(int16_t rewrite, Visit visit) {
    for (void *e = qnext(&faceq, &faceq); e; e = qnext(e, &faceq))
        if (!visit(static_cast<FaceBlock *>(e))) return 0;
    if (!pagefp) return 1;
    std::fseek(pagefp, 0, SEEK_SET);
    for (int first = 1;; first = 0) {
        long pos = std::ftell(pagefp);
        int16_t status;
        FaceBlock *b = facerd(pagefp, &status);
        if (status == 0) return 1;
        if (status < 0) {
            ioerror = 1;
            return 0;
        }
        if (first) {
            pagingon = 1;
            notestatus(1);
        }
        int ok = visit(b);
        if (ok && rewrite) {
            std::fseek(pagefp, pos + 2, SEEK_SET);
            if (!facewr(pagefp, b, 0)) ok = 0, ioerror = 1;
            std::fseek(pagefp, 0, SEEK_CUR);   // a read may follow the write
        }
        memfree(b);
        if (!ok) return 0;
    }
}

static int16_t wireframe() {
    char text[80];
    std::snprintf(text, sizeof text, "Projecting the faces (%s view)...",
                  perspective_on ? "perspective" : "parallel");
    noteprompt(text);
    vxmin = vymin = vzmin = farvalue;
    vxmax = vymax = vzmax = -farvalue;
    pagingon = 0;
    int16_t ok = wirewalk(1, [](FaceBlock *b) {
        for (int16_t i = 0; i < b->nverts; i++) {
            float *v = b->verts[i];
            double x = v[0], y = v[1], z = v[2];
            projpoint(&x, &y, z);
            v[0] = float(x);
            v[1] = float(y);
            if (x < vxmin) vxmin = x;
            if (x > vxmax) vxmax = x;
            if (y < vymin) vymin = y;
            if (y > vymax) vymax = y;
            if (z < vzmin) vzmin = z;
            if (z > vzmax) vzmax = z;
        }
        return 1;
    });
    noteunprompt();
    if (!ok || !something_visible()) return 0;

    double fill = fitpicture();
    const LineSink &sink = *passargs->lines;
    sink.begin({picxmin, picymin, picxmax, picymax, fill, vxmin, vymin});
    if (pagingon) {
        pagingon = 0;
        notestatus(1);
    }
    ok = wirewalk(0, [&sink](FaceBlock *b) {
        int16_t n = b->nverts;
        for (int16_t i = 0; i < n; i++) {
            int16_t j = int16_t((i + 1) % n);
            sink.line(b->colour, b->verts[i][0], b->verts[i][1], b->verts[j][0], b->verts[j][1]);
        }
        return 1;
    });
    if (!ok) return 0;
    if (passargs->afterdraw) passargs->afterdraw();
    verify_film_size();
    picstale = 0;
    return 1;
}

// ---- Render modes --------------------------------------------------------------------------

// Both images of a pair: extents of the whole picture; the second image moved to the right of
// the first on a device that does not superimpose. Returns the shift (0 when superimposed).
static double stereoplace() {
    const double *f = firstext;
    vymin = std::fmin(vymin, f[1]);
    vymax = std::fmax(vymax, f[3]);
    vzmin = std::fmin(vzmin, f[4]);
    vzmax = std::fmax(vzmax, f[5]);
    double shift = 0;
    int overlay = uint16_t(curdev->cmapsize) & 0x8000;
    if (overlay || vxmin > vxmax || f[0] > f[2]) {   // superimposed, or one image empty
        vxmin = std::fmin(vxmin, f[0]);
        vxmax = std::fmax(vxmax, f[2]);
    } else {
        shift = f[2] - vxmin;
        vxmax += shift;
        double t = (vxmax - vxmin) * stereogap;
        shift += t;
        vxmax += t;
        vxmin = f[0];
        firstext[2] = shift;
    }
    int32_t n = tricount();
    for (int32_t i = firstcount; i < n; i++) {
        TriItem *t = gettaddr(i, 1);
        if (!t) return shift;
        for (int k = 0; k < 3; k++) t->proj[k][0] = float(t->proj[k][0] + shift);
        t->triflags |= TRI_SECOND;
    }
    return shift;
}

// Keeps only the chosen image of a pair read twice.
static void stereokeep() {
    if (stereomode == 1) {
        page_chop(firstcount);
    } else if (stereomode == 2) {
        int32_t n = tricount();
        for (int32_t i = firstcount; i < n && !ioerror; i++) {
            TriItem src;
            TriItem *s = gettaddr(i, 0);
            if (!s) break;
            std::memcpy(&src, s, sizeof src);
            TriItem *d = gettaddr(i - firstcount, 1);
            if (!d) break;
            std::memcpy(d, &src, sizeof src);
        }
        page_chop(n - firstcount);
    }
}

static int16_t clamp16(double v) {
    if (!(v > -32768.0)) return -32768;
    if (v > 32767.0) return 32767;
    return int16_t(v);
}

// The colour map: entry 0 the background, then one entry per (slot, level) pair in slot
// order; each level is replaced by its entry, the surplus sharing the last one.
static void sendcmap(const PicSink &pic, const ColourSpec &bg, int16_t nlev) {
    int16_t entries = int16_t(curdev->cmapsize & 0x7FFF);
    double maxint = curdev->maxint;
    pic.cmapb();
    pic.cmap(0, int16_t(maxint * bg.red * bg.value), int16_t(maxint * bg.green * bg.value),
             int16_t(maxint * bg.blue * bg.value));
    int16_t next = 1;
    for (int16_t s = 0; s < colour_slot_count; s++) {
        ColourSlot *slot = colour_slots[s];
        if (!slot) continue;
        for (int16_t j = 0; j < slot->level_count; j++) {
            int32_t L = slot->levels[j];
            if (next < entries) {
                pic.cmap(next, int16_t(slot->red * L / nlev), int16_t(slot->green * L / nlev),
                         int16_t(slot->blue * L / nlev));
                next++;
            }
            slot->levels[j] = int16_t(next - 1);
        }
    }
    pic.cmape();
}

// Colour of a triangle on a direct-colour device.
static void directcolour(const TriItem *t, ColourPolyRecord &p) {
    const ShadingParameters &sp = current_shading;
    ColourSpec S;
    hsvtorgb(t->colour, &S);
    double v = S.value, r, g, b;
    if (sp.grey_luminance) {
        r = g = b = (lum_red * S.red + lum_green * S.green + lum_blue * S.blue) * v;
    } else {
        r = sp.red_on ? v * S.red : 0;
        g = sp.green_on ? v * S.green : 0;
        b = sp.blue_on ? v * S.blue : 0;
        if (sp.grey_average) {
            int d = (sp.red_on != 0) + (sp.green_on != 0) + (sp.blue_on != 0);
            r = g = b = (r + g + b) / (d > 0 ? d : 1);
        }
    }
    p.red = p.red2 = r;
    p.green = p.green2 = g;
    p.blue = p.blue2 = b;
}

// Colour-map index of a triangle (its level replaced by the entry in sendcmap). A triangle
// left without a code by a break during the colour assignment gets the last entry.
static int16_t mapindex(const TriItem *t, int16_t lastentry) {
    int s = t->colcode & 0xFF, k = t->colcode >> 8;
    ColourSlot *slot = s < colour_slot_count ? colour_slots[s] : nullptr;
    if (!slot || k >= slot->level_count) return lastentry;
    return slot->levels[k];
}

PassScale passscale(const PassFrame &f, const DeviceInfo *d) {
    double W = f.picx1 - f.picx0, H = f.picy1 - f.picy0;
    double xres = d->xres, yres = d->yres, aspect = d->aspect;
    double big = std::fmax(H, W / aspect);
    double sy = big > 0 ? (yres - 1) / big * f.fill / fitfactor : 1.0;
    double sx = sy / ((yres / xres) * aspect);
    double offx = (xres - W * sx) / 2, offy = (yres - H * sy) / 2;
    // In device units: a device with a finer grid than its pixels keeps subpixel positions.
    const double grid = devgrid(d);
    return {sx * grid, sy * grid, offx * grid, offy * grid};
}

static int16_t output() {
    const PicSink &pic = *passargs->pic;
    int16_t cmap = curdev->cmapsize & 0x7FFF;
    double fill = fitpicture();
    const PassScale sc = passscale({picxmin, picymin, picxmax, picymax, fill, vxmin, vymin}, curdev);
    const double sx = sc.sx, sy = sc.sy, offx = sc.offx, offy = sc.offy;

    int16_t nlev = 1;
    if (cmap >= 1) {
        nlev = assign_shades(shademin, shademax);
        noteunprompt();
    }
    noteprompt(pic.hard() ? "Sending the picture to the hard-copy device..."
                     : "Drawing the picture...");
    pic.start();
    pic.clear();
    ColourSpec bg;
    hsvtorgb(current_shading.background, &bg);
    const ShadingParameters &sp = current_shading;
    if (cmap == 0) {
        double amb = sp.ambient < 0 ? 0 : sp.ambient > 1 ? 1 : sp.ambient;
        pic.crange(amb, shademin, shademax, shade_stretched(), bg.red * bg.value,
                   bg.green * bg.value, bg.blue * bg.value);
    } else {
        sendcmap(pic, bg, nlev);
    }
    int16_t lastentry = 0;
    for (int16_t s = 0; s < colour_slot_count && colour_slots; s++)
        if (colour_slots[s] && colour_slots[s]->level_count > 0)
            lastentry = colour_slots[s]->levels[colour_slots[s]->level_count - 1];
    int overlay = stereomode == 3 && (uint16_t(curdev->cmapsize) & 0x8000);

    int32_t n = tricount();
    for (int32_t i = 0; i < n; i++) {
        if (ioerror || pic.failed()) {
            // A render file's failure is told by its end, naming the file and the reason.
            bool file = pic.tofile();
            pic.fail();
            pic.end(1);
            ioerror = 1;
            noteunprompt();
            if (!file) notemsg("The picture could not be written completely.");
            return 0;
        }
        TriItem *t = gettaddr(i, 0);
        if (!t) {
            if (!ioerror) continue;
            pic.fail();
            pic.end(1);
            noteunprompt();
            return 0;
        }
        int16_t px[3], py[3];
        for (int k = 0; k < 3; k++) {
            px[k] = clamp16((t->proj[k][0] - picxmin) * sx + offx);
            py[k] = clamp16((t->proj[k][1] - picymin) * sy + offy);
        }
        if (cmap == 0) {
            ColourPolyRecord p{};
            directcolour(t, p);
            p.flags = 0;
            p.shade = t->shade;
            p.n = 3;
            for (int k = 0; k < 3; k++) p.x[k] = px[k], p.y[k] = py[k];
            p.face = t->colcode;
            p.edges = triedges(t) | CPOLY_EDGESKNOWN;
            pic.cpoly(&p);
        } else {
            PolyRecord p{};
            p.flags = overlay ? ((t->triflags & TRI_SECOND) ? 8 : 4) : 0;
            p.colour = p.colour2 = mapindex(t, lastentry);
            p.n = 3;
            for (int k = 0; k < 3; k++) p.x[k] = px[k], p.y[k] = py[k];
            pic.poly(&p);
        }
    }
    picstale = 0;
    int16_t written = pic.end(1);
    if (pic.failed()) ioerror = 1;
    verify_film_size();
    noteunprompt();
    if (!written && ioerror) notemsg("The render file could not be written completely.");
    return written;
}

// The stages' figures, added up over the pass (at most 2^31 - 1 each).
static void addcounts(const HsCounts &c) {
    hscount_a = int32_t(std::min<int64_t>(INT32_MAX, int64_t(hscount_a) + c.tested));
    hscount_b = int32_t(std::min<int64_t>(INT32_MAX, int64_t(hscount_b) + c.cut));
}

static int16_t render(int16_t mode) {
    apply_projection();
    if (ioerror || breakflag || !something_visible()) return 0;
    double shift = 0;
    if (stereomode == 3) shift = stereoplace();
    noteprompt("Measuring the triangles...");
    int32_t n = tricount();
    for (int32_t i = 0; i < n; i++) {
        if (ioerror) {
            noteunprompt();
            return 0;
        }
        triextents(gettaddr(i, 1));
    }
    noteunprompt();
    if (stopped()) return 0;
    stereokeep();
    const HsInput in = {perspective_on, cop_view[2],
                        std::fmax(vxmax - vxmin, vymax - vymin) / hsdivisor, shift};
    if (mode == mode_full && passview->option_flag) {
        depthorder();
        addcounts(optionstage(in));
        if (stopped()) return 0;
    }
    depthorder();
    if (stopped()) return 0;
    if (mode == mode_full) {
        addcounts(finalstage(in));
        if (stopped()) return 0;
    }
    return output();
}

// ---- The pass ------------------------------------------------------------------------------

const ViewParameters &passcamera() { return *passview; }

void picchanged() { picstale = 1; }

// The pass over the view it means; passview names the camera of the reading in progress.
static int16_t passdo(int16_t mode, ViewParameters &view);

int16_t passrun(int16_t mode, ViewParameters &view, const PassArgs &args) {
    ViewParameters *outer = passview;
    const PassArgs *outerargs = passargs;
    passview = &view;
    passargs = &args;
    shadinglights(args.lights);
    int16_t result = passdo(mode, view);
    passview = outer;
    passargs = outerargs;
    shadinglights(outerargs ? outerargs->lights : nullptr);
    return result;
}

static int16_t passdo(int16_t mode, ViewParameters &view) {
    clrbreak();
    hscount_a = hscount_b = 0;
    picstale = 1;
    ioerror = 0;
    passmode = mode;
    while (void *e = qremove(&faceq)) memfree(e);
    pager_init();
    if (!colour_slots && curdev && (curdev->cmapsize & 0x7FFF) >= 1) {
        colour_slots = static_cast<ColourSlot **>(alloc(colour_slot_count * sizeof(ColourSlot *)));
        for (int16_t s = 0; s < colour_slot_count; s++) colour_slots[s] = nullptr;
    }
    int render_mode = mode == mode_quick || mode == mode_full;

    diskerr = 0;
    scenefp = std::fopen(scenepath, "rb");
    if (!scenefp) {
        notemsg("The scene cannot be opened: load a drawing first.");
        return 0;
    }
    scenefaces_seek();
    if (!view_setup(&view, view.twist, 0) || passbrk()) {
        closescene();
        return 0;
    }
    if (render_mode && !(passargs->pic && passargs->pic->name())) {
        closescene();
        return 0;
    }
    noteprompt("Reading the scene...");
    startvalues();
    stereomode = 0;
    if (stereoon && render_mode)
        stereomode = int16_t((stereosecond ? 2 : 0) + (stereofirst ? 1 : 0));
    ViewParameters image = view;   // a stereo image: the view turned (its derived fields as view's)
    if (stereomode) {
        stereoview(image, 0);
        passview = &image;
    }
    int16_t ok = readfaces(mode);
    if (ok && stereomode) {
        firstcount = ntris;
        image = view;
        stereoview(image, 1);
        scenefaces_seek();
        ok = readfaces(mode);
        picstale = 1;
    }
    passview = &view;
    closescene();
    if (!ok) {
        noteunprompt();
        return passend(0);
    }
    if (passargs->afterread) passargs->afterread();
    noteunprompt();
    if (!something_visible() || ioerror || passbrk()) return passend(0);
    if (!render_mode) return passend(wireframe());
    return passend(render(mode));
}

}
