// scriptrend.cpp -- SCRIPTREND: every shot, turntables and their names; each picture is made by
// the interpreter's own command lines (scriptline), never by calling the pass another way.
#include "script/scriptrend.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/trans3d.h"
#include "pipeline/shading.h"
#include "scene/shot.h"
#include "script/script.h"
#include "base/binio.h"
#include "base/flags.h"
#include "services/forms.h"
#include "services/outname.h"
#include "pipeline/scenefile.h"

namespace facet {

constexpr int TURNMAX = 99999;     // most frames of one turntable

// ---- The scene's shots --------------------------------------------------------------------

// The number of shots the work file's header declares; -1 when it cannot be read.
static int scenecount()
{
    FILE *fp = std::fopen(scenepath, "rb");
    if (!fp) return -1;
    uint8_t raw[kSceneHeaderSize];
    SceneHeader h{};
    Bincursor c = binstart(raw, std::fread(raw, 1, sizeof raw, fp));
    std::fclose(fp);
    if (!scenegethead(c, &h) || std::strcmp(h.signature, scenesig) != 0) return -1;
    return h.shotcount;
}

int16_t srshots(std::vector<ShotInfo> &out)
{
    out.clear();
    if (scenecount() == 0) return 1;     // a scene without shots: its default view only
    if (!setload()) return 0;
    for (int16_t i = 0; const ShotRecord *s = shotnth(i); i++) {
        ShotInfo info;
        info.name = s->name;
        if (s->view >= 0 && s->view < viewcount) info.camera = view_table[s->view].name;
        for (int i = 0; i < s->nlights; i++)
            if (s->light[i] >= 0 && s->light[i] < lightcount)
                info.lights.push_back(light_table[s->light[i]].name);
        out.push_back(info);
    }
    shot::filepurge();
    return 1;
}

int srmatch(const char *pattern, const char *name)
{
    if (*pattern == 0) return *name == 0;
    if (*pattern == '*') {
        for (const char *n = name;; n++) {
            if (srmatch(pattern + 1, n)) return 1;
            if (*n == 0) return 0;
        }
    }
    if (*name == 0) return 0;
    if (*pattern != '?' && std::toupper((unsigned char)*pattern) != std::toupper((unsigned char)*name))
        return 0;
    return srmatch(pattern + 1, name + 1);
}

// ---- Names and cameras --------------------------------------------------------------------

std::string srname(const std::string &base, const std::string &shot, int frame, int frames)
{
    std::string name = base;
    if (!shot.empty()) name += "-" + shot;
    if (frame > 0) {
        int width = 3;
        for (int n = frames; n >= 1000 && width < 9; n /= 10) width++;
        char num[32];
        std::snprintf(num, sizeof num, "-%0*d", width, frame);
        name += num;
    }
    return name;
}

void srturncam(const double target[3], const double camera[3], int frame, int frames, double out[3])
{
    double dx = camera[0] - target[0], dy = camera[1] - target[1];
    double r = std::hypot(dx, dy);
    double a = std::atan2(dy, dx) + 2 * M_PI * double(frame - 1) / double(frames > 0 ? frames : 1);
    out[0] = frame <= 1 ? camera[0] : target[0] + r * std::cos(a);
    out[1] = frame <= 1 ? camera[1] : target[1] + r * std::sin(a);
    out[2] = camera[2];
}

// ---- Pictures -----------------------------------------------------------------------------

// Runs one command line made of a word and an argument.
static int16_t run(const char *word, const std::string &arg)
{
    std::string line = std::string(word) + " " + arg;
    return scriptline(line.c_str());
}

// The camera command for a frame around the target of the view as it is now.
static int16_t turnto(const double target[3], const double camera[3], int frame, int frames)
{
    double c[3];
    srturncam(target, camera, frame, frames, c);
    char text[128];
    std::snprintf(text, sizeof text, "%.17g %.17g %.17g", c[0], c[1], c[2]);
    return run("camera", text);
}

int16_t srpicture(const SrPicture &p, const char *word)
{
    // The shot command refuses a scene without shots; its default view is the one taken then.
    if (p.shot.empty() && scenecount() == 0) setdefault();
    else if (!run("shot", p.shot)) return 0;
    if (p.frame > 0) {
        double target[3], camera[3];
        std::memcpy(target, current_view.target, sizeof target);
        std::memcpy(camera, current_view.camera, sizeof camera);
        if (!turnto(target, camera, p.frame, p.frames)) return 0;
    }
    return run(word, p.out);
}

// ---- Script words -------------------------------------------------------------------------

// Reads an optional leading quick or full word; *full 1 unless quick. The rest in *rest.
static void modeword(const char *arg, int16_t *full, const char **rest)
{
    *full = 1;
    const char *p = arg;
    size_t n = std::strcspn(p, " \t");
    std::string word(p, n);
    if (srmatch("quick", word.c_str()) || srmatch("full", word.c_str())) {
        *full = n == 4;
        p += n;
    }
    while (*p == ' ' || *p == '\t') p++;
    *rest = p;
}

static std::string drawingbase()
{
    char base[PLATPATHMAX];
    outbase(base, sizeof base);
    return base[0] ? std::string(base) : std::string("facet");
}

int16_t srevery(const char *arg)
{
    int16_t full;
    const char *rest;
    modeword(arg, &full, &rest);
    size_t len = std::strcspn(rest, " \t");
    std::string pattern = len ? std::string(rest, len) : std::string("*");
    const char *named = rest + len;
    named += std::strspn(named, " \t");
    std::string base = *named ? std::string(named) : drawingbase();
    std::vector<ShotInfo> shots;
    if (!srshots(shots)) return 0;
    int made = 0;
    for (const ShotInfo &s : shots) {
        if (!srmatch(pattern.c_str(), s.name.c_str())) continue;
        SrPicture p{s.name, 0, 0, srname(base, s.name, 0, 0)};
        if (!srpicture(p, full ? "full" : "quick")) return 0;
        made++;
    }
    if (made == 0) {
        message((std::string("No shot of this scene matches ") + pattern + ".").c_str());
        return 0;
    }
    return 1;
}

int16_t srturntable(const char *arg)
{
    char *end = nullptr;
    long n = std::strtol(arg, &end, 10);
    if (end == arg || n < 1 || n > TURNMAX || (*end && *end != ' ' && *end != '\t')) {
        message((std::string("turntable needs a number of frames from 1 to ") +
                 std::to_string(TURNMAX) + ": " + arg).c_str());
        return 0;
    }
    int16_t full;
    const char *name;
    modeword(end + std::strspn(end, " \t"), &full, &name);
    std::string base = *name ? std::string(name)
                             : srname(drawingbase(), curshot ? curshot->name : "", 0, 0);
    double target[3], camera[3];
    std::memcpy(target, current_view.target, sizeof target);
    std::memcpy(camera, current_view.camera, sizeof camera);
    int16_t ok = 1;
    for (int k = 1; ok && k <= n; k++) {
        ok = turnto(target, camera, k, int(n));
        if (ok) ok = run(full ? "full" : "quick", srname(base, "", k, int(n)));
    }
    turnto(target, camera, 1, 1);    // the view as it was
    return ok;
}

}
