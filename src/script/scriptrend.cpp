// scriptrend.cpp -- SCRIPTREND: every shot, turntables and their names; each picture is a job
// record made by picmake, as the quick and full commands make theirs.
#include "script/scriptrend.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "geometry/trans3d.h"
#include "pipeline/project.h"
#include "pipeline/shading.h"
#include "scene/shot.h"
#include "script/script.h"
#include "base/flags.h"
#include "ui/forms.h"
#include "ui/outname.h"
#include "pipeline/scenefile.h"

namespace facet {

// ---- The scene's shots --------------------------------------------------------------------

// The number of shots the work file's header declares; -1 when it cannot be read.
static int scenecount()
{
    // Opened in binary and closed before the header result is tested, so neither outcome leaves
    // the file open.
    FILE *fp = std::fopen(scenepath, "rb");
    if (!fp) return -1;
    SceneHeader h{};
    int16_t ok = sceneheadread(fp, &h);
    std::fclose(fp);
    if (!ok) return -1;
    return h.shotcount;
}

// Replaces whatever out held. The entries own copies of the names, so they stay usable after the
// shot records are purged at the end.
int16_t srshots(std::vector<ShotInfo> &out)
{
    out.clear();
    // Only a count of 0 ends here, with success and an empty list; -1 for an unreadable header
    // goes on to setload, whose failure gives the 0.
    if (scenecount() == 0) return 1;     // a scene without shots: its default view only
    if (!setload()) return 0;
    for (int16_t i = 0; const ShotRecord *s = shotnth(i); i++) {
        ShotInfo info;
        info.name = s->name;
        // A view index outside the table leaves the camera name empty, and light indices outside
        // theirs are skipped, so lights can be shorter than nlights.
        if (s->view >= 0 && s->view < viewcount) info.camera = view_table[s->view].name;
        for (int i = 0; i < s->nlights; i++)
            if (s->light[i] >= 0 && s->light[i] < lightcount)
                info.lights.push_back(light_table[s->light[i]].name);
        out.push_back(info);
    }
    shot::filepurge();
    return 1;
}

// Recursive match of the whole name, not a part of it: A?C* takes "abcd" but not "xabc".
int srmatch(const char *pattern, const char *name)
{
    if (*pattern == 0) return *name == 0;
    if (*pattern == '*') {
        // The star tries each tail of the name, the empty one included, so A* also matches plain
        // "A".
        for (const char *n = name;; n++) {
            if (srmatch(pattern + 1, n)) return 1;
            if (*n == 0) return 0;
        }
    }
    if (*name == 0) return 0;
    // The casts keep characters above 127 from reaching toupper as negative values, which it does
    // not accept.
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
        // The width follows the total, not the frame, so names sort in frame order: with 1200
        // frames the loop runs once and frame 7 becomes -0007.
        int width = 3;
        for (int n = frames; n >= 1000 && width < 9; n /= 10) width++;
        char num[32];
        std::snprintf(num, sizeof num, "-%0*d", width, frame);
        name += num;
    }
    return name;
}

// ---- Pictures -----------------------------------------------------------------------------

int16_t srjob(const SrPicture &p, int16_t mode, PicJob &job)
{
    // The shot must be taken first, because picjobnow then builds the job from the settings in
    // force.
    if (!picjobshot(job, p.shot)) return 0;
    job = picjobnow(mode, p.out.c_str());
    // Must follow the assignment above, which replaces the whole job and would wipe out the turn.
    if (p.frame > 0) picjobturn(job, p.frame, p.frames);
    return 1;
}

// ---- Script words -------------------------------------------------------------------------

// Reads an optional leading quick or full word; *full 1 unless quick. The rest in *rest.
static void modeword(const char *arg, int16_t *full, const char **rest)
{
    *full = 1;
    const char *p = arg;
    size_t n = std::strcspn(p, " \t");
    std::string word(p, n);
    // The user's word is passed as the name, not the pattern, so a * typed there stays literal and
    // is left in the rest as a shot pattern.
    if (srmatch("quick", word.c_str()) || srmatch("full", word.c_str())) {
        *full = n == 4;
        // Both words differ in length, so n == 4 means full.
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
    // The base is all that remains of the line, inner blanks included; a single word is taken as
    // the pattern, never as the base.
    std::string base = *named ? std::string(named) : drawingbase();
    std::vector<ShotInfo> shots;
    if (!srshots(shots)) return 0;
    int made = 0;
    for (const ShotInfo &s : shots) {
        if (!srmatch(pattern.c_str(), s.name.c_str())) continue;
        PicJob job;
        // The first failure ends the command; pictures already made are not undone.
        if (!srjob({s.name, 0, 0, srname(base, s.name, 0, 0)}, full ? mode_full : mode_quick, job) ||
            !picmake(job))
            return 0;
        made++;
    }
    // Matching nothing counts as a failure, which also covers a scene without shots.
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
    // Refuses a missing number, one out of range, and one with text attached, such as 12x.
    if (end == arg || n < 1 || n > PICTURNMAX || (*end && *end != ' ' && *end != '\t')) {
        message((std::string("turntable needs a number of frames from 1 to ") +
                 std::to_string(PICTURNMAX) + ": " + arg).c_str());
        return 0;
    }
    int16_t full;
    const char *name;
    modeword(end + std::strspn(end, " \t"), &full, &name);
    // Without a name, the current shot's name joins the drawing's, so the loop below passes an
    // empty shot to avoid adding it twice.
    std::string base = *name ? std::string(name)
                             : srname(drawingbase(), curshot ? curshot->name : "", 0, 0);
    int16_t ok = 1;
    for (int k = 1; ok && k <= n; k++) {
        std::string out = srname(base, "", k, int(n));
        // Each frame starts from a fresh job, so turns do not add up from one frame to the next.
        PicJob job = picjobnow(full ? mode_full : mode_quick, out.c_str());
        picjobturn(job, k, int(n));
        ok = picmake(job);
    }
    return ok;
}

}
