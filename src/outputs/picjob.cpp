// picjob.cpp -- PICJOB: the job record of one picture, filled from the settings in force or from
// a shot, and picmake, which makes it: the device chosen and sized as the job says, the output
// named, the pass run over the job's camera and lights. A wire frame for the hard-copy device
// goes to it as lines through the render stream, on the device's grid like every other picture.
#include "outputs/picjob.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/strutil.h"
#include "drivers/rhard.h"
#include "pipeline/colour.h"
#include "platform/platfile.h"
#include "pipeline/project.h"
#include "pipeline/shading.h"
#include "render/render.h"
#include "scene/shot.h"
#include "services/drawing.h"
#include "ui/forms.h"
#include "ui/outname.h"

namespace facet {

// ---- Jobs ---------------------------------------------------------------------------------

// The camera and the shot's lights in force.
static void takecamera(PicJob &j)
{
    j.view = current_view;
    j.lit = curshot ? 1 : 0;
    j.lights.clear();
    if (curshot) j.lights.assign(curshot->light, curshot->light + std::max<int16_t>(curshot->nlights, 0));
}

int16_t picformat(const std::string &out)
{
    std::string e = lowerext(out);
    return e == ".svg" ? PICFMT_SVG : e == ".pdf" ? PICFMT_PDF : PICFMT_PNG;
}

PicJob picjobnow(int16_t mode, const char *out)
{
    PicJob j;
    takecamera(j);
    j.mode = mode;
    // The wire frame of the menus and scripts is the drawing window's.
    j.device = mode != mode_wire && hardcopy ? PICDEV_HARD : PICDEV_DISPLAY;
    if (j.device == PICDEV_DISPLAY && mode != mode_wire) j.record = tofile;
    if (const DeviceInfo *d = rendharddev(); j.device == PICDEV_HARD && d) {
        j.xres = d->xres;
        j.yres = d->yres;
        j.grid = d->grid;
        j.lines = rhardlines;
    }
    j.look = picset.look;
    j.crease = picset.crease;
    j.out = out ? out : "";
    j.format = picformat(j.out);
    return j;
}

int16_t picjobshot(PicJob &job, const std::string &shot)
{
    if (shot.empty()) {
        setdefault();
    } else {
        outsetarg(shot.c_str());
        int16_t ok = setshot();
        outsetarg(nullptr);
        if (!ok) return 0;
    }
    takecamera(job);
    return 1;
}

void picturncam(const double target[3], const double camera[3], int frame, int frames, double out[3])
{
    double dx = camera[0] - target[0], dy = camera[1] - target[1];
    double r = std::hypot(dx, dy);
    double a = std::atan2(dy, dx) + 2 * M_PI * double(frame - 1) / double(frames > 0 ? frames : 1);
    out[0] = frame <= 1 ? camera[0] : target[0] + r * std::cos(a);
    out[1] = frame <= 1 ? camera[1] : target[1] + r * std::sin(a);
    out[2] = camera[2];
}

void picjobturn(PicJob &job, int frame, int frames)
{
    double c[3];
    picturncam(job.view.target, job.view.camera, frame, frames, c);
    std::copy(c, c + 3, job.view.camera);
}

// ---- The device ---------------------------------------------------------------------------

// The hard-copy device selected, started again when the job asks another size or grid.
static int16_t usehard(const PicJob &job)
{
    const DeviceInfo *d = rendharddev();
    if (!hardok || !d) {
        message("There is no hard-copy device to make the picture on.");
        return 0;
    }
    bool other = job.xres > 1 && job.yres > 1 &&
                 (job.xres != d->xres || job.yres != d->yres || (job.grid > 0 && job.grid != d->grid));
    if (other) {
        RhardConfig c{job.xres, job.yres, job.grid};
        rendstarthard(&c);
    } else if (!hardcopy) {
        rendshard();
    }
    rhardlines = job.mode == mode_wire ? int16_t(RHARD_FILLED) : job.lines;
    rhardlookset(job.look);
    return 1;
}

static void usedisplay(const PicJob &job)
{
    if (job.mode == mode_wire) return;     // the drawing window, whatever device is selected
    if (hardcopy) rendsdisp();
    if (curdev && !curdev->ownout) tofile = job.record;
}

// ---- The wire frame as lines on the hard-copy device -------------------------------------

static PassFrame wireframe;      // the frame of the wire frame being sent
static PassScale wirescale;
static bool wirebegun;           // its picture was started on the device

// The screen's colours 0..7 as they are (0, black, drawn white to show on the black ground).
static void wirepen(int16_t c, ColourPolyRecord &p)
{
    static const uint8_t pens[8][3] = {{1, 1, 1}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
    if (c >= 0 && c < 8) {
        p.red = pens[c][0], p.green = pens[c][1], p.blue = pens[c][2];
        return;
    }
    ColourSpec s{};
    hsvtorgb(c, &s);
    p.red = s.red * s.value, p.green = s.green * s.value, p.blue = s.blue * s.value;
}

static int16_t unit(double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); }

static void wirebegin(const PassFrame &f)
{
    wireframe = f;
    wirescale = passscale(f, curdev);
    rendstart();
    rendclear();
    rendcrange(1, 0, 1, 0, 0, 0, 0);        // full brightness on black: the pens as they are
    wirebegun = true;
}

static void wireline(int16_t colour, double x1, double y1, double x2, double y2)
{
    ColourPolyRecord p{};
    wirepen(colour, p);
    p.red2 = p.red, p.green2 = p.green, p.blue2 = p.blue;
    p.shade = 1;
    p.n = 2;
    const PassScale &s = wirescale;
    p.x[0] = unit((x1 - wireframe.picx0) * s.sx + s.offx);
    p.y[0] = unit((y1 - wireframe.picy0) * s.sy + s.offy);
    p.x[1] = unit((x2 - wireframe.picx0) * s.sx + s.offx);
    p.y[1] = unit((y2 - wireframe.picy0) * s.sy + s.offy);
    rendcpoly(&p);
}

static const LineSink devicesink = {wirebegin, wireline};

static int16_t wirefile(ViewParameters &view, const ShotLights *lights, double crease)
{
    if (!rendfname()) return 0;
    wirebegun = false;
    int16_t ok = passrun(mode_wire, view, {&devicesink, lights, nullptr, nullptr, nullptr, crease});
    if (!wirebegun) return 0;
    if (!ok) rendfail();
    return rendend(1) && ok;
}

// ---- The picture --------------------------------------------------------------------------

PicSettings picset;
static void (*picjobwatch)(const PicJob &job);   // when set: shown every job picmake is handed

void picjobwatchset(void (*watch)(const PicJob &job)) { picjobwatch = watch; }

int16_t picfolder(const std::string &out)
{
    std::string dir = std::filesystem::path(out).parent_path().string();
    std::string why;
    if (platmakedirs(dir, &why)) return 1;
    message(("Cannot make the folder " + dir + " for " + out + ": " + why + ".").c_str());
    return 0;
}

int16_t picmake(const PicJob &job)
{
    if (picjobwatch) picjobwatch(job);
    if (job.device == PICDEV_HARD) {
        if (!picfolder(job.out) || !usehard(job)) return 0;
    } else {
        usedisplay(job);
    }
    ShotLights l{light_table, lightcount, job.lights.data(), int16_t(job.lights.size())};
    const ShotLights *lights = job.lit ? &l : nullptr;
    ViewParameters view = job.view;
    outsetarg(job.out.empty() ? nullptr : job.out.c_str());
    int16_t setting = current_shading.background;   // the job's colour for this picture only
    if (job.background >= 0) current_shading.background = job.background;
    int16_t ok;
    if (job.mode == mode_wire && job.device == PICDEV_HARD) ok = wirefile(view, lights, job.crease);
    else ok = passrun(job.mode, view, {&windowsink, lights, nullptr, nullptr, &rendsink, job.crease});
    current_shading.background = setting;
    outsetarg(nullptr);
    return ok;
}

}
