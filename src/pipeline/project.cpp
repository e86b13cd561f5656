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
#include "pipeline/edgesides.h"
#include "pipeline/pager.h"
#include "pipeline/pass_int.h"
#include "pipeline/projerr.h"
#include "pipeline/shading.h"
#include "platform/platfile.h"
#include "pipeline/hidden.h"
#include "pipeline/scenefile.h"
#include "pipeline/stereo.h"
#include "base/flags.h"
#include "base/notify.h"
#include "platform/sysroutines.h"
#include "drivers/keyboard.h"
#include "base/switcher.h"

namespace facet {

PassFigures lastpass;
StereoSettings stereoset;

// Fixed values of the pass.
static constexpr double windowfill = 1.0;   // the film fills the screen when proj_limit <= 0
static constexpr double stereogap = 0.1;    // gap between side-by-side images, of their width
static constexpr double hsdivisor = 4096.0; // sizetol = picture size / hsdivisor
static constexpr double farvalue = 1e300;   // start value beyond any coordinate


// ---- Set-up and reading ------------------------------------------------------------------

static void closescene(PassRecord &pass) {
    if (pass.scenefp) std::fclose(pass.scenefp);
    pass.scenefp = nullptr;
}

// Positions the work file at its faces: after the header and tables, or at byte 0 for a
// file of faces only.
static void scenefaces_seek(FILE *scenefp) {
    std::fseek(scenefp, 0, SEEK_SET);
    SceneHeader h{};
    int ok = sceneheadread(scenefp, &h);
    std::fseek(scenefp, ok ? long(h.faceoffset) : 0L, SEEK_SET);
}

static void startvalues(PassRecord &pass) {
    pass.vxmin = pass.vymin = pass.vzmin = pass.wxmin = pass.wymin = pass.wzmin = farvalue;
    pass.vxmax = pass.vymax = pass.vzmax = pass.wxmax = pass.wymax = pass.wzmax = -farvalue;
    pass.shademin = 3.0e38f;
    pass.shademax = -3.0e38f;
    for (int i = 0; i < 6; i++) pass.firstext[i] = (i == 2 || i == 3 || i == 5) ? -farvalue : farvalue;
    pass.ntris = 0;
    pass.firstcount = 0;
    pass.faceno = 0;
}

static int16_t openpagefile(FaceStore &pass) {
    diskerr = 0;
    pass.pagefp = platcreateown(pagepath, "w+b");
    if (pass.pagefp) return 1;
    notemsg((std::string("The page file ") + pagepath + " cannot be opened: " + std::strerror(errno) + ".").c_str());
    return 0;
}

// Reads faces until the file ends. 1 when all were read; 0 when the pass must end.
static int16_t readfaces(PassRecord &pass, int16_t mode) {
    int wire = mode == mode_wire || mode == mode_plan;
    for (;;) {
        if (tricount(pass) % 16 == 0 && passbrk()) return 0;
        int justopened = 0;
        if (wire && !pass.pagefp && (!memok() || memstate.mempercent > 89)) {
            if (!openpagefile(pass)) return 0;
            justopened = 1;
        }
        if (!justopened && !memok()) {
            pager_nomemory(pass);
            return 0;
        }
        int16_t status;
        FaceBlock *b = facerd(pass, pass.scenefp, &status);
        if (status == 0) return 1;
        if (status < 0) {
            notemsg("The scene work file is damaged: a face entry is cut short.");
            pass.ioerror = 1;
        } else {
            add_face(pass, mode, b);
        }
        if (pass.ioerror) return 0;
    }
}

// ---- Endings -------------------------------------------------------------------------------

static int16_t passend(PassRecord &pass, int16_t result) {
    if (pass.args.pic) pass.args.pic->abandon();
    slotsempty(pass);
    projterm(pass);
    return result;
}

void projterm(PassRecord &pass) {
    while (void *e = qremove(&pass.faceq)) memfree(e);
    pager_term(pass);
    slotsempty(pass);
    if (pass.colour_slots) memfree(pass.colour_slots);
    pass.colour_slots = nullptr;
    pass.ioerror = 0;
    diskerr = 0;
    clrbreak();
}

void projreset() {
    lastpass = PassFigures{};
    stereoset = StereoSettings{};
}

static int16_t stopped(const PassRecord &pass) { return pass.ioerror || passbrk(); }

// ---- Fitting -------------------------------------------------------------------------------

// The picture rectangle; returns the fill fraction.
static double fitpicture(PassRecord &pass) {
    const ViewParameters &v = pass.view;
    if (v.proj_limit <= 0) {
        // Vertices clipped to the window edge are stored as singles and may lie a hair
        // outside it; only a real overshoot enlarges the picture beyond the film.
        double slack = 1e-5 * std::fmax(v.window_right - v.window_left, v.window_top - v.window_bottom);
        pass.picxmin = pass.vxmin < v.window_left - slack ? pass.vxmin : v.window_left;
        pass.picxmax = pass.vxmax > v.window_right + slack ? pass.vxmax : v.window_right;
        pass.picymin = pass.vymin < v.window_bottom - slack ? pass.vymin : v.window_bottom;
        pass.picymax = pass.vymax > v.window_top + slack ? pass.vymax : v.window_top;
        return windowfill;
    }
    pass.picxmin = pass.vxmin;
    pass.picxmax = pass.vxmax;
    pass.picymin = pass.vymin;
    pass.picymax = pass.vymax;
    return v.proj_limit;
}

// ---- Wire frame ----------------------------------------------------------------------------

// Visits every kept face in reading order: faceq, then the page file. visit returns 0 to stop.
// Page-file faces are written back in place when rewrite is set. 1 when all were visited.
template <class Visit>
static int16_t wirewalk(PassRecord &pass, int16_t rewrite, Visit visit) {
    for (void *e = qnext(&pass.faceq, &pass.faceq); e; e = qnext(e, &pass.faceq))
        if (!visit(static_cast<FaceBlock *>(e))) return 0;
    if (!pass.pagefp) return 1;
    std::fseek(pass.pagefp, 0, SEEK_SET);
    for (int first = 1;; first = 0) {
        long pos = std::ftell(pass.pagefp);
        int16_t status;
        FaceBlock *b = facerd(pass, pass.pagefp, &status);
        if (status == 0) return 1;
        if (status < 0) {
            pass.ioerror = 1;
            return 0;
        }
        if (first) {
            memstate.pagingon = 1;
            notestatus(1);
        }
        int ok = visit(b);
        if (ok && rewrite) {
            std::fseek(pass.pagefp, pos + 2, SEEK_SET);
            if (!facewr(pass.pagefp, b, 0)) ok = 0, pass.ioerror = 1;
            std::fseek(pass.pagefp, 0, SEEK_CUR);   // a read may follow the write
        }
        memfree(b);
        if (!ok) return 0;
    }
}

static int16_t wireframe(PassRecord &pass) {
    char text[80];
    std::snprintf(text, sizeof text, "Projecting the faces (%s view)...",
                  viewing.perspective_on ? "perspective" : "parallel");
    noteprompt(text);
    pass.vxmin = pass.vymin = pass.vzmin = farvalue;
    pass.vxmax = pass.vymax = pass.vzmax = -farvalue;
    memstate.pagingon = 0;
    int16_t ok = wirewalk(pass, 1, [&pass](FaceBlock *b) {
        for (int16_t i = 0; i < b->nverts; i++) {
            float *v = b->verts[i];
            double x = v[0], y = v[1], z = v[2];
            projpoint(&x, &y, z);
            v[0] = float(x);
            v[1] = float(y);
            if (x < pass.vxmin) pass.vxmin = x;
            if (x > pass.vxmax) pass.vxmax = x;
            if (y < pass.vymin) pass.vymin = y;
            if (y > pass.vymax) pass.vymax = y;
            if (z < pass.vzmin) pass.vzmin = z;
            if (z > pass.vzmax) pass.vzmax = z;
        }
        return 1;
    });
    noteunprompt();
    if (!ok || !something_visible(pass)) return 0;

    double fill = fitpicture(pass);
    const LineSink &sink = *pass.args.lines;
    sink.begin({pass.picxmin, pass.picymin, pass.picxmax, pass.picymax, fill, pass.vxmin, pass.vymin});
    if (memstate.pagingon) {
        memstate.pagingon = 0;
        notestatus(1);
    }
    // A face of more corners than a face may hold was read (or clipped) as pieces sharing its
    // first corner, each but the last of half FACE_MAXVERTS corners or more, the next starting
    // at its last corner: the chord between two pieces is no side of the face. Each face's
    // closing side waits until the next face shows whether it is one.
    struct Side { int16_t colour; float x0, y0, x1, y1; };
    Side closing{};
    bool waiting = false, full = false;
    float first[2] = {0, 0};
    ok = wirewalk(pass, 0, [&](FaceBlock *b) {
        int16_t n = b->nverts;
        bool piece = waiting && full && n >= 3 && b->colour == closing.colour && b->verts[0][0] == first[0] &&
                     b->verts[0][1] == first[1] && b->verts[1][0] == closing.x0 && b->verts[1][1] == closing.y0;
        if (waiting && !piece) sink.line(closing.colour, closing.x0, closing.y0, closing.x1, closing.y1);
        for (int16_t i = piece ? 1 : 0; i + 1 < n; i++)
            sink.line(b->colour, b->verts[i][0], b->verts[i][1], b->verts[i + 1][0], b->verts[i + 1][1]);
        waiting = n > 0;
        if (waiting) {
            closing = {b->colour, b->verts[n - 1][0], b->verts[n - 1][1], b->verts[0][0], b->verts[0][1]};
            first[0] = b->verts[0][0], first[1] = b->verts[0][1];
            full = n >= FACE_MAXVERTS / 2;
        }
        return 1;
    });
    if (!ok) return 0;
    if (waiting) sink.line(closing.colour, closing.x0, closing.y0, closing.x1, closing.y1);
    if (pass.args.afterdraw) pass.args.afterdraw(pass);
    verify_film_size(pass);
    lastpass.picstale = 0;
    return 1;
}

// ---- Render modes --------------------------------------------------------------------------

// Both images of a pair: extents of the whole picture; the second image moved to the right of
// the first on a device that does not superimpose. Returns the shift (0 when superimposed).
static double stereoplace(PassRecord &pass) {
    const double *f = pass.firstext;
    pass.vymin = std::fmin(pass.vymin, f[1]);
    pass.vymax = std::fmax(pass.vymax, f[3]);
    pass.vzmin = std::fmin(pass.vzmin, f[4]);
    pass.vzmax = std::fmax(pass.vzmax, f[5]);
    double shift = 0;
    int overlay = uint16_t(curdev->cmapsize) & 0x8000;
    if (overlay || pass.vxmin > pass.vxmax || f[0] > f[2]) {   // superimposed, or one image empty
        pass.vxmin = std::fmin(pass.vxmin, f[0]);
        pass.vxmax = std::fmax(pass.vxmax, f[2]);
    } else {
        shift = f[2] - pass.vxmin;
        pass.vxmax += shift;
        double t = (pass.vxmax - pass.vxmin) * stereogap;
        shift += t;
        pass.vxmax += t;
        pass.vxmin = f[0];
        pass.firstext[2] = shift;
    }
    int32_t n = tricount(pass);
    for (int32_t i = pass.firstcount; i < n; i++) {
        TriItem *t = gettaddr(pass, i, 1);
        if (!t) return shift;
        for (int k = 0; k < 3; k++) t->proj[k][0] = float(t->proj[k][0] + shift);
        t->triflags |= TRI_SECOND;
    }
    return shift;
}

// Keeps only the chosen image of a pair read twice.
static void stereokeep(PassRecord &pass) {
    if (pass.stereomode == 1) {
        page_chop(pass, pass.firstcount);
    } else if (pass.stereomode == 2) {
        int32_t n = tricount(pass);
        for (int32_t i = pass.firstcount; i < n && !pass.ioerror; i++) {
            TriItem src;
            TriItem *s = gettaddr(pass, i, 0);
            if (!s) break;
            std::memcpy(&src, s, sizeof src);
            TriItem *d = gettaddr(pass, i - pass.firstcount, 1);
            if (!d) break;
            std::memcpy(d, &src, sizeof src);
        }
        page_chop(pass, n - pass.firstcount);
    }
}

static int16_t clamp16(double v) {
    if (!(v > -32768.0)) return -32768;
    if (v > 32767.0) return 32767;
    return int16_t(v);
}

// The colour map: entry 0 the background, then one entry per (slot, level) pair in slot
// order; each level is replaced by its entry, the surplus sharing the last one.
static void sendcmap(const PassRecord &pass, const PicSink &pic, const ColourSpec &bg, int16_t nlev) {
    int16_t entries = int16_t(curdev->cmapsize & 0x7FFF);
    double maxint = curdev->maxint;
    pic.cmapb();
    pic.cmap(0, int16_t(maxint * bg.red * bg.value), int16_t(maxint * bg.green * bg.value),
             int16_t(maxint * bg.blue * bg.value));
    int16_t next = 1;
    for (int16_t s = 0; s < colour_slot_count; s++) {
        ColourSlot *slot = pass.colour_slots[s];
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
static int16_t mapindex(const PassRecord &pass, const TriItem *t, int16_t lastentry) {
    int s = t->colcode & 0xFF, k = t->colcode >> 8;
    ColourSlot *slot = s < colour_slot_count ? pass.colour_slots[s] : nullptr;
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

static int16_t output(PassRecord &pass) {
    const PicSink &pic = *pass.args.pic;
    int16_t cmap = curdev->cmapsize & 0x7FFF;
    double fill = fitpicture(pass);
    const PassScale sc = passscale({pass.picxmin, pass.picymin, pass.picxmax, pass.picymax, fill, pass.vxmin, pass.vymin}, curdev);
    const double sx = sc.sx, sy = sc.sy, offx = sc.offx, offy = sc.offy;

    int16_t nlev = 1;
    if (cmap >= 1) {
        nlev = assign_shades(pass, pass.shademin, pass.shademax);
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
        pic.crange(amb, pass.shademin, pass.shademax, shade_stretched(), bg.red * bg.value,
                   bg.green * bg.value, bg.blue * bg.value);
    } else {
        sendcmap(pass, pic, bg, nlev);
    }
    int16_t lastentry = 0;
    for (int16_t s = 0; s < colour_slot_count && pass.colour_slots; s++)
        if (pass.colour_slots[s] && pass.colour_slots[s]->level_count > 0)
            lastentry = pass.colour_slots[s]->levels[pass.colour_slots[s]->level_count - 1];
    int overlay = pass.stereomode == 3 && (uint16_t(curdev->cmapsize) & 0x8000);

    int32_t n = tricount(pass);
    for (int32_t i = 0; i < n; i++) {
        if (pass.ioerror || pic.failed()) {
            // A render file's failure is told by its end, naming the file and the reason.
            bool file = pic.tofile();
            pic.fail();
            pic.end(1);
            pass.ioerror = 1;
            noteunprompt();
            if (!file) notemsg("The picture could not be written completely.");
            return 0;
        }
        TriItem *t = gettaddr(pass, i, 0);
        if (!t) {
            if (!pass.ioerror) continue;
            pic.fail();
            pic.end(1);
            noteunprompt();
            return 0;
        }
        int16_t px[3], py[3];
        for (int k = 0; k < 3; k++) {
            px[k] = clamp16((t->proj[k][0] - pass.picxmin) * sx + offx);
            py[k] = clamp16((t->proj[k][1] - pass.picymin) * sy + offy);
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
            p.creases = t->creases;
            pic.cpoly(&p);
        } else {
            PolyRecord p{};
            p.flags = overlay ? ((t->triflags & TRI_SECOND) ? 8 : 4) : 0;
            p.colour = p.colour2 = mapindex(pass, t, lastentry);
            p.n = 3;
            for (int k = 0; k < 3; k++) p.x[k] = px[k], p.y[k] = py[k];
            pic.poly(&p);
        }
    }
    lastpass.picstale = 0;
    int16_t written = pic.end(1);
    if (pic.failed()) pass.ioerror = 1;
    verify_film_size(pass);
    noteunprompt();
    if (!written && pass.ioerror) notemsg("The render file could not be written completely.");
    return written;
}

// The stages' figures, added up over the pass (at most 2^31 - 1 each).
static void addcounts(PassRecord &pass, const HsCounts &c) {
    pass.hscount_a = int32_t(std::min<int64_t>(INT32_MAX, int64_t(pass.hscount_a) + c.tested));
    pass.hscount_b = int32_t(std::min<int64_t>(INT32_MAX, int64_t(pass.hscount_b) + c.cut));
}

static int16_t render(PassRecord &pass, int16_t mode) {
    apply_projection(pass);
    if (pass.ioerror || breakflag || !something_visible(pass)) return 0;
    if (pass.args.pic->edges && pass.args.pic->edges()) edgesides(pass);
    if (pass.ioerror) return 0;
    double shift = 0;
    if (pass.stereomode == 3) shift = stereoplace(pass);
    noteprompt("Measuring the triangles...");
    int32_t n = tricount(pass);
    for (int32_t i = 0; i < n; i++) {
        if (pass.ioerror) {
            noteunprompt();
            return 0;
        }
        triextents(pass, gettaddr(pass, i, 1));
    }
    noteunprompt();
    if (stopped(pass)) return 0;
    stereokeep(pass);
    const HsInput in = {viewing.perspective_on, viewing.cop_view[2],
                        std::fmax(pass.vxmax - pass.vxmin, pass.vymax - pass.vymin) / hsdivisor, shift};
    if (mode == mode_full && pass.view.option_flag) {
        depthorder(pass);
        addcounts(pass, optionstage(pass, in));
        if (stopped(pass)) return 0;
    }
    depthorder(pass);
    if (stopped(pass)) return 0;
    if (mode == mode_full) {
        addcounts(pass, finalstage(pass, in));
        if (stopped(pass)) return 0;
    }
    return output(pass);
}

// ---- The pass ------------------------------------------------------------------------------

void picchanged() { lastpass.picstale = 1; }

// What the pass leaves for the statistics and the plan view.
static void passfigures(const PassRecord &pass) {
    lastpass.passmode = pass.passmode;
    lastpass.ntris = pass.ntris;
    lastpass.hscount_a = pass.hscount_a, lastpass.hscount_b = pass.hscount_b;
    lastpass.wxmin = pass.wxmin, lastpass.wxmax = pass.wxmax, lastpass.wymin = pass.wymin;
    lastpass.wymax = pass.wymax, lastpass.wzmin = pass.wzmin, lastpass.wzmax = pass.wzmax;
    lastpass.vxmin = pass.vxmin, lastpass.vxmax = pass.vxmax, lastpass.vymin = pass.vymin;
    lastpass.vymax = pass.vymax, lastpass.vzmin = pass.vzmin, lastpass.vzmax = pass.vzmax;
    lastpass.picxmin = pass.picxmin, lastpass.picxmax = pass.picxmax;
    lastpass.picymin = pass.picymin, lastpass.picymax = pass.picymax;
}

static int16_t passdo(PassRecord &pass, int16_t mode);

// The pass's own record, with its own copy of the camera and the arguments; the camera goes
// back to the caller validated.
int16_t passrun(int16_t mode, ViewParameters &view, const PassArgs &args) {
    PassRecord pass;
    pass.view = view;
    pass.camera = view;
    pass.args = args;
    pass.edgecrease = args.crease;
    int16_t result = passdo(pass, mode);
    passfigures(pass);
    view = pass.view;
    return result;
}

static int16_t passdo(PassRecord &pass, int16_t mode) {
    clrbreak();
    lastpass.picstale = 1;
    pass.passmode = mode;
    pager_init(pass);
    if (curdev && (curdev->cmapsize & 0x7FFF) >= 1) {
        pass.colour_slots = static_cast<ColourSlot **>(alloc(colour_slot_count * sizeof(ColourSlot *)));
        for (int16_t s = 0; s < colour_slot_count; s++) pass.colour_slots[s] = nullptr;
    }
    int render_mode = mode == mode_quick || mode == mode_full;

    diskerr = 0;
    pass.scenefp = std::fopen(scenepath, "rb");
    if (!pass.scenefp) {
        notemsg("The scene cannot be opened: load a drawing first.");
        return passend(pass, 0);
    }
    scenefaces_seek(pass.scenefp);
    ViewParameters &view = pass.view;
    if (!view_setup(&view, view.twist, 0) || passbrk()) {
        closescene(pass);
        return passend(pass, 0);
    }
    pass.camera = view;
    if (render_mode && !(pass.args.pic && pass.args.pic->name())) {
        closescene(pass);
        return passend(pass, 0);
    }
    noteprompt("Reading the scene...");
    startvalues(pass);
    pass.stereomode = 0;
    if (stereoset.stereoon && render_mode)
        pass.stereomode = int16_t((stereoset.stereosecond ? 2 : 0) + (stereoset.stereofirst ? 1 : 0));
    // A stereo image: the view turned (its derived fields as view's).
    if (pass.stereomode) stereoview(pass, pass.camera, 0);
    int16_t ok = readfaces(pass, mode);
    if (ok && pass.stereomode) {
        pass.firstcount = pass.ntris;
        pass.camera = view;
        stereoview(pass, pass.camera, 1);
        scenefaces_seek(pass.scenefp);
        ok = readfaces(pass, mode);
        lastpass.picstale = 1;
    }
    pass.camera = view;
    closescene(pass);
    if (!ok) {
        noteunprompt();
        return passend(pass, 0);
    }
    if (pass.args.afterread) pass.args.afterread(pass);
    noteunprompt();
    if (!something_visible(pass) || pass.ioerror || passbrk()) return passend(pass, 0);
    if (!render_mode) return passend(pass, wireframe(pass));
    return passend(pass, render(pass, mode));
}

}
