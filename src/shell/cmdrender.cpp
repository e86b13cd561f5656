// cmdrender.cpp -- CMDRENDER: the long options, the list of pictures they ask for with their
// file names, and the render loop, in this process or in parallel processes of this program.
#include "shell/cmdrender.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "drivers/keyboard.h"
#include "drivers/rhard.h"
#include "platform/breaks.h"
#include "platform/clock.h"
#include "platform/platfile.h"
#include "platform/procs.h"
#include "platform/threads.h"
#include "geometry/trans3d.h"
#include "render/render.h"
#include "outputs/picjob.h"
#include "pipeline/edgesides.h"
#include "pipeline/project.h"
#include "script/scriptrend.h"
#include "ui/outname.h"
#include "shell/cmdprog.h"
#include "ui/promptline.h"
#include "model/importer.h"
#include "shell/globals.h"

namespace facet {

constexpr int CMDSIZEMAX = 8192;          // largest --size in either direction
constexpr int CMDXRES = 1600, CMDYRES = 1200;

// What the long options asked for.
struct CmdOptions {
    int16_t render = 0;                   // make pictures instead of opening the menu screen
    int16_t list = 0;                     // --list-shots: list the shots and stop
    std::vector<std::string> shots;       // --shot names or patterns; empty or "all": every shot
    int16_t full = 1;                     // --full (1) or --quick (0)
    int16_t wire = 0;                     // --wire: the line picture as SVG
    std::string out;                      // -o: a file for one picture, a directory for many
    int xres = CMDXRES, yres = CMDYRES;   // --size
    int16_t sized = 0;                    // --size was given
    int16_t lines = 0;                    // --lines: RHARD_LINES, --lines=hidden: RHARD_HIDDEN
    int turntable = 0;                    // --turntable N: frames around each shot (0: none)
    std::set<int> frames;                 // --frame K,K-L: only these frames of the turntable
    int16_t quiet = 0;                    // --quiet: no progress
    int jobs = 0;                         // --jobs N: pictures at once (0: one a core)
    double fit = 0;                       // --fit F: every shot fills this share (0: as it is)
    int background = -1;                  // --background: colour number (-1: the setting's)
    int16_t count = 0;                    // --count: say how many pictures, make none
    int task = 0;                         // --task K: only the K-th picture (from 1; 0: all)
    int16_t skip = 0;                     // --skip-existing: not the pictures already there
    RhardLook look;                       // --line-width, --dpi, --paper
    double crease = EDGECREASE_DEFAULT;   // --crease DEG
};
static CmdOptions cmdopts;

void cmdoptsreset() { cmdopts = CmdOptions{}; }

constexpr int JOBSMAX = 1024;       // most pictures at once
// Set in the environment of the processes --jobs starts: such a child makes one picture and
// leaves the picture's failure line and the stop summary to its parent (each said once).
constexpr const char *CHILDENV = "FACET_JOBCHILD";
static bool jobchild;               // this process is one

// ---- The long options ---------------------------------------------------------------------

[[noreturn]] static void bad(const std::string &text)
{
    // Callers count on this not returning: number and takesize use their values right after the
    // check, and cmdlong ends with a call to it.
    std::fprintf(stderr, "facet: %s (facet --help lists the options)\n", text.c_str());
    std::exit(1);
}

// A whole number from lo to hi, or the program ends naming the option.
static int number(const char *opt, const std::string &v, int lo, int hi)
{
    // strtol stops at the first character it cannot use, so "12x" leaves end at the x and is
    // refused. A number too big for a long comes back as the largest long and fails the range
    // test.
    char *end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || n < lo || n > hi)
        bad(std::string(opt) + " needs a whole number from " + std::to_string(lo) + " to " +
            std::to_string(hi) + ", not \"" + v + "\"");
    return int(n);
}

// WxH, each from 2 to CMDSIZEMAX.
static void takesize(const std::string &v)
{
    size_t x = v.find_first_of("xX");
    std::string w = x == std::string::npos ? "" : v.substr(0, x);
    std::string h = x == std::string::npos ? "" : v.substr(x + 1);
    char *e1 = nullptr, *e2 = nullptr;
    long a = std::strtol(w.c_str(), &e1, 10), b = std::strtol(h.c_str(), &e2, 10);
    if (w.empty() || h.empty() || *e1 || *e2 || a < 2 || b < 2 || a > CMDSIZEMAX || b > CMDSIZEMAX)
        bad("--size needs WIDTHxHEIGHT in pixels, each from 2 to " + std::to_string(CMDSIZEMAX) +
            ", not \"" + v + "\"");
    cmdopts.xres = int(a);
    cmdopts.yres = int(b);
    cmdopts.sized = 1;
}

int16_t cmdhardsize(RhardConfig *c)
{
    if (!cmdopts.sized) return 0;
    *c = {int16_t(cmdopts.xres), int16_t(cmdopts.yres), 0};
    return 1;
}

// Frames K, ranges K-L, separated by commas ("1-4,9"); a repeated --frame adds to the list.
static void takeframes(const char *opt, const std::string &v)
{
    size_t at = 0;
    do {
        size_t comma = v.find(',', at);
        std::string part = v.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        size_t dash = part.find('-');
        int from = number(opt, part.substr(0, dash), 1, PICTURNMAX);
        int to = dash == std::string::npos ? from : number(opt, part.substr(dash + 1), 1, PICTURNMAX);
        if (to < from)
            bad(std::string(opt) + " " + part + ": a range runs from the lower frame to the higher");
        for (int k = from; k <= to; k++) cmdopts.frames.insert(k);
        at = comma == std::string::npos ? std::string::npos : comma + 1;
    } while (at != std::string::npos);
}

// A share from above 0 to 1 (--fit).
static double share(const char *opt, const std::string &v)
{
    char *end = nullptr;
    double f = std::strtod(v.c_str(), &end);
    if (v.empty() || *end || !(f > 0 && f <= PROJ_LIMIT_MAX))
        bad(std::string(opt) + " needs the share of the picture the scene fills, above 0 and at "
            "most 1 (0.9: nine tenths), not \"" + v + "\"");
    return f;
}

// A colour number 0 to 255, a name of one of the first eight, or #RRGGBB (the nearest number).
static int colour(const char *opt, const std::string &v)
{
    static const char *const names[] = {"black", "red", "yellow", "green", "cyan", "blue", "magenta", "white"};
    for (int i = 0; i < 8; i++)
        if (srmatch(names[i], v.c_str())) return i;
    char *end = nullptr;
    if (v.size() == 7 && v[0] == '#') {
        long rgb = std::strtol(v.c_str() + 1, &end, 16);
        if (!*end)
            return nearestcolour((rgb >> 16 & 255) / 255.0, (rgb >> 8 & 255) / 255.0, (rgb & 255) / 255.0);
    }
    long n = std::strtol(v.c_str(), &end, 10);
    if (!v.empty() && !*end && n >= 0 && n <= 255) return int(n);
    bad(std::string(opt) + " needs a colour: a number from 0 to 255, black, red, yellow, green, "
        "cyan, blue, magenta, white, or #RRGGBB, not \"" + v + "\"");
}

// The options, with whether each takes a value.
enum Opt { O_RENDER, O_SHOT, O_QUICK, O_FULL, O_WIRE, O_OUT, O_SIZE, O_TURN, O_FRAME, O_LIST,
           O_QUIET, O_JOBS, O_LINES, O_FIT, O_BACK, O_CREASE, O_WEIGHT, O_DPI, O_PAPER,
           O_COUNT, O_TASK, O_SKIP };
// value: 0 none, 1 the next argument or after '=', 2 only after '=' (optional)
struct OptName { const char *name; Opt opt; int value; };
static const OptName optnames[] = {
    {"--render", O_RENDER, false}, {"--shot", O_SHOT, true},      {"--quick", O_QUICK, false},
    {"--full", O_FULL, false},     {"--wire", O_WIRE, false},     {"-o", O_OUT, true},
    {"--output", O_OUT, true},     {"--size", O_SIZE, true},      {"--turntable", O_TURN, true},
    {"--frame", O_FRAME, true},    {"--list-shots", O_LIST, false}, {"--quiet", O_QUIET, false},
    {"--jobs", O_JOBS, true},      {"--lines", O_LINES, 2},       {"--fit", O_FIT, true},
    {"--background", O_BACK, true}, {"--crease", O_CREASE, true}, {"--line-width", O_WEIGHT, true},
    {"--dpi", O_DPI, true},        {"--paper", O_PAPER, true},    {"--count", O_COUNT, false},
    {"--task", O_TASK, true},      {"--skip-existing", O_SKIP, false},
};

// A real number from lo to hi, or the run ends with a message naming the option.
static double real(const char *opt, const std::string &v, double lo, double hi, const char *what)
{
    double d = 0;
    auto [end, err] = std::from_chars(v.data(), v.data() + v.size(), d);
    if (v.empty() || err != std::errc() || end != v.data() + v.size() || !(d >= lo && d <= hi))
        bad(std::string(opt) + " needs " + what + ", not \"" + v + "\"");
    return d;
}

// Stands in until cpstart installs the progress line's watcher; cpend puts this one back.
static void noprompt(const char *) {}

static void apply(Opt o, const char *name, const std::string &v)
{
    CmdOptions &c = cmdopts;
    switch (o) {
    case O_RENDER: c.render = 1; break;
    case O_SHOT: c.shots.push_back(v); c.render = 1; break;
    case O_QUICK: c.full = 0; c.wire = 0; c.render = 1; break;
    case O_FULL: c.full = 1; c.wire = 0; c.render = 1; break;
    case O_WIRE: c.wire = 1; c.render = 1; break;
    case O_OUT:
        if (v.empty()) bad(std::string(name) + " needs a file or directory name");
        c.out = v;
        c.render = 1;
        break;
    case O_SIZE: takesize(v); break;
    case O_TURN: c.turntable = number(name, v, 1, PICTURNMAX); c.render = 1; break;
    case O_FRAME: takeframes(name, v); c.render = 1; break;
    case O_COUNT: c.count = 1; c.render = 1; break;
    case O_TASK: c.task = number(name, v, 1, INT32_MAX); c.render = 1; break;
    case O_SKIP: c.skip = 1; c.render = 1; break;
    case O_LIST: c.list = 1; break;
    case O_QUIET: c.quiet = 1; break;
    case O_JOBS: c.jobs = number(name, v, 1, JOBSMAX); break;
    case O_FIT: c.fit = share(name, v); break;
    case O_BACK: c.background = colour(name, v); break;
    case O_CREASE: c.crease = real(name, v, 0, 180, "an angle from 0 to 180 degrees"); break;
    case O_WEIGHT:
        if (!rhardweightsof(v.c_str(), c.look))
            bad(std::string(name) + " needs OUTLINE[,CREASE] in pixels, above 0 and at most 64, not \"" + v + "\"");
        break;
    case O_DPI: c.look.dpi = real(name, v, RHARD_MINDPI, RHARD_MAXDPI, "dots an inch from 1 to 10000"); break;
    case O_PAPER: {
        int16_t k = rhardpaperof(v.c_str());
        if (k < 0) bad(std::string(name) + " needs a4, a3 or letter, not \"" + v + "\"");
        c.look.paper = k;
        break;
    }
    case O_LINES:
        if (!v.empty() && v != "hidden") bad(std::string(name) + " takes no value but hidden");
        c.lines = v.empty() ? RHARD_LINES : RHARD_HIDDEN;
        c.render = 1;
        break;
    }
    if (c.render || c.list) {
        batch = 1;                       // no window: the pictures go to files
        promptstate.promptwatch = noprompt;          // and the standard output stays for --list-shots
    }
}

// Returns 0 for an argument that is not a long option and leaves it to the caller. Otherwise it
// returns 1, with *i on the last argument used, so the caller's loop can step on as usual.
int cmdlong(int argc, char **argv, int *i)
{
    const char *a = argv[*i];
    if (a[0] != '-' || (a[1] != '-' && std::strcmp(a, "-o") != 0)) return 0;
    std::string arg = a, value;
    size_t eq = arg.find('=');
    // Only the first '=' divides, so "--shot=a=b" asks for the shot "a=b".
    bool inline_ = a[1] == '-' && eq != std::string::npos;
    if (inline_) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
    }
    for (const OptName &o : optnames) {
        if (arg != o.name) continue;
        if (o.value == 1 && !inline_) {
            if (*i + 1 >= argc) bad(std::string(o.name) + " needs a value");
            // The next argument is taken whatever it looks like, even when it begins with '-'.
            value = argv[++*i];
        } else if (!o.value && inline_) {
            bad(std::string(o.name) + " takes no value");
        }
        apply(o.opt, o.name, value);
        return 1;
    }
    bad("unknown option " + arg);
}

int cmdwanted() { return cmdopts.render || cmdopts.list; }

// ---- The pictures -------------------------------------------------------------------------

// The drawing's name without its folders and extension, for the pictures' names.
static std::string drawingname()
{
    std::string s = argfile ? argfile : "facet";
    size_t slash = s.rfind('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    size_t dot = s.find('.');
    // Cuts at the first dot, so "parts/gear.v2.dwg" gives "gear". A name that begins with a dot is
    // kept whole, as cutting there would leave nothing.
    if (dot != std::string::npos && dot > 0) s.resize(dot);
    return s;
}

static std::string label(const SrPicture &p)
{
    std::string s = p.shot.empty() ? "default view" : p.shot;
    if (p.frame) s += " frame " + std::to_string(p.frame);
    return s;
}

// Names equal but for case.
static bool samename(const std::string &a, const std::string &b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i])) return false;
    return true;
}

// The shots the options name, in the scene's order; empty names the default view.
static bool pickshots(const std::vector<ShotInfo> &all, std::vector<std::string> &out)
{
    bool every = cmdopts.shots.empty();
    for (const std::string &s : cmdopts.shots) every = every || srmatch("all", s.c_str());
    if (every) {
        for (const ShotInfo &s : all) out.push_back(s.name);
        if (out.empty()) out.push_back("");
        return true;
    }
    std::vector<bool> taken(all.size());
    for (const std::string &want : cmdopts.shots) {
        // A name as --list-shots gives it is that shot, even when it holds * or ?.
        bool exact = false;
        for (size_t i = 0; i < all.size(); i++)
            if (samename(want, all[i].name)) taken[i] = exact = true;
        bool found = exact;
        for (size_t i = 0; i < all.size(); i++)
            if (!exact && srmatch(want.c_str(), all[i].name.c_str())) taken[i] = found = true;
        if (!found) {
            std::string names;
            for (const ShotInfo &s : all) names += " " + s.name;
            std::fprintf(stderr, "facet: the drawing %s has no shot named \"%s\" (%s%s)\n", argfile,
                         want.c_str(), all.empty() ? "it has no shots" : "its shots:", names.c_str());
            return false;
        }
    }
    for (size_t i = 0; i < all.size(); i++)
        if (taken[i]) out.push_back(all[i].name);
    return true;
}

// Is PATH a directory to put the pictures in (an existing one, or named with a final '/')?
static bool isdir(const std::string &path)
{
    // The error code argument keeps is_directory from throwing on a path that cannot be examined;
    // such a path counts as no directory.
    std::error_code ec;
    return path.empty() || path.back() == '/' || std::filesystem::is_directory(path, ec);
}

// Makes the folder if need be and proves a file can be written in it; a message when not.
static bool folderok(const std::string &dir)
{
    std::string why;
    if (!platmakedirs(dir, &why)) {
        std::fprintf(stderr, "facet: cannot make the directory %s: %s\n", dir.c_str(), why.c_str());
        return false;
    }
    std::string probe = (dir.empty() ? std::string(".") : dir) + "/facet-probe";
    PlatOut o;
    if (!platoutopen(o, probe.c_str())) {
        std::fprintf(stderr, "facet: cannot write pictures in the directory %s: %s\n",
                     dir.empty() ? "." : dir.c_str(), platreason(o).c_str());
        return false;
    }
    platabandon(o);
    return true;
}

// Every picture the options ask for, each with its file name; false after a message.
static bool plan(std::vector<SrPicture> &pics, bool makefolder)
{
    std::vector<ShotInfo> all;
    std::vector<std::string> shots;
    if (!srshots(all) || !pickshots(all, shots)) return false;
    int n = cmdopts.turntable;
    const std::set<int> &frames = cmdopts.frames;
    if (!frames.empty() && !n) {
        std::fputs("facet: --frame needs --turntable\n", stderr);
        return false;
    }
    if (!frames.empty() && *frames.rbegin() > n) {
        std::fprintf(stderr, "facet: --frame %d is beyond the turntable's %d frames\n", *frames.rbegin(), n);
        return false;
    }
    for (const std::string &s : shots) {
        if (!n) pics.push_back({s, 0, 0, ""});
        for (int k = 1; k <= n; k++)
            if (frames.empty() || frames.count(k)) pics.push_back({s, k, n, ""});
    }
    const std::string &o = cmdopts.out;
    const char *ext = cmdopts.wire ? ".svg" : ".png";
    if (pics.size() == 1 && !isdir(o)) {
        bool stream = platisstream(o.c_str());    // a FIFO, a device or "-" keeps its name
        pics[0].out = lowerext(o).empty() && !stream ? o + ext : o;
        std::string parent = std::filesystem::path(o).parent_path().string();
        return stream || !makefolder || folderok(parent);
    }
    if (!isdir(o)) {
        std::fprintf(stderr, "facet: -o %s names one file, but there are %zu pictures: name a "
                     "directory (ending in /)\n", o.c_str(), pics.size());
        return false;
    }
    std::string dir = o;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    for (SrPicture &p : pics)
        p.out = (dir.empty() ? "" : dir + "/") + srname(drawingname(), p.shot, p.frame, p.frames) + ext;
    return !makefolder || folderok(dir);
}

// --task K: the K-th picture alone; --skip-existing: those whose file is not there yet. False
// after a message.
static bool narrow(std::vector<SrPicture> &pics)
{
    if (cmdopts.task) {
        if (size_t(cmdopts.task) > pics.size()) {
            std::fprintf(stderr, "facet: --task %d is beyond the %zu pictures the options ask for "
                         "(--count says how many)\n", cmdopts.task, pics.size());
            return false;
        }
        pics = {pics[size_t(cmdopts.task) - 1]};
    }
    if (!cmdopts.skip) return true;
    std::vector<SrPicture> left;
    for (const SrPicture &p : pics) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p.out, ec)) left.push_back(p);
        else if (!cmdopts.quiet) std::fprintf(stderr, "facet: %s: %s is there already\n", label(p).c_str(), p.out.c_str());
    }
    pics = left;
    return true;
}

// ---- Making them --------------------------------------------------------------------------

static std::string failline(const SrPicture &p)
{
    return "facet: failed: " + label(p) + ": " + p.out + " was not written";
}

bool cmdjob(const SrPicture &p, PicJob &job)
{
    int16_t mode = cmdopts.wire ? mode_wire : cmdopts.full ? mode_full : mode_quick;
    if (!srjob(p, mode, job)) return false;
    job.device = PICDEV_HARD;
    job.record = 0;
    job.xres = int16_t(cmdopts.xres);
    job.yres = int16_t(cmdopts.yres);
    job.grid = rhardgridfor(job.xres, job.yres);
    job.lines = cmdopts.wire ? int16_t(RHARD_FILLED) : cmdopts.lines;
    job.look = cmdopts.look;
    job.crease = cmdopts.crease;
    if (cmdopts.fit > 0) job.view.proj_limit = cmdopts.fit;
    job.background = int16_t(cmdopts.background);
    return true;
}

// One picture in this process.
static bool makeone(const SrPicture &p)
{
    PicJob job;
    return cmdjob(p, job) && picmake(job);
}

// The arguments that make picture p alone in another process of this program.
static std::vector<std::string> childargs(const SrPicture &p)
{
    // The scene as this process read it: the model is imported once.
    std::vector<std::string> a = {scenepath, "--render", "--quiet", "--jobs", "1", "-o", p.out};
    a.push_back(cmdopts.wire ? "--wire" : cmdopts.full ? "--full" : "--quick");
    if (cmdopts.lines) a.push_back(cmdopts.lines == RHARD_HIDDEN ? "--lines=hidden" : "--lines");
    if (cmdopts.sized) a.insert(a.end(), {"--size", std::to_string(cmdopts.xres) + "x" + std::to_string(cmdopts.yres)});
    char fit[32];
    std::snprintf(fit, sizeof fit, "%.17g", cmdopts.fit);
    if (cmdopts.fit > 0) a.insert(a.end(), {"--fit", fit});
    if (cmdopts.background >= 0) a.insert(a.end(), {"--background", std::to_string(cmdopts.background)});
    auto put = [&](const char *opt, double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.17g", v);
        a.insert(a.end(), {opt, text});
    };
    const RhardLook &look = cmdopts.look, plain;
    if (cmdopts.crease != EDGECREASE_DEFAULT) put("--crease", cmdopts.crease);
    if (look.dpi != plain.dpi) put("--dpi", look.dpi);
    if (look.outline != plain.outline || look.crease != plain.crease) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g,%.17g", look.outline, look.crease);
        a.insert(a.end(), {"--line-width", text});
    }
    static const char *const papers[] = {"", "a4", "a3", "letter"};
    if (look.paper != RHARD_PAPER_NONE) a.insert(a.end(), {"--paper", papers[look.paper]});
    if (!p.shot.empty()) a.insert(a.end(), {"--shot", p.shot});
    if (p.frame) a.insert(a.end(), {"--turntable", std::to_string(p.frames), "--frame", std::to_string(p.frame)});
    return a;
}

// A break (Ctrl-C, a stop signal) ends the run: the pictures from `from` on are not made; the
// run's end says so once.
static int broken(const std::vector<SrPicture> &pics, size_t from) { return int(pics.size() - from); }

static int serial(const std::vector<SrPicture> &pics)
{
    int failed = 0;
    for (size_t k = 0; k < pics.size(); k++) {
        if (platstopped()) return failed + broken(pics, k);
        cpbegin(int(k + 1), label(pics[k]));
        if (makeone(pics[k])) {
            cpdone(label(pics[k]), pics[k].out);
        } else {
            if (!platstopped() && !jobchild) cpfail(failline(pics[k]));
            failed++;
        }
    }
    return failed;
}

// The running children are sent the signal that stopped this process (SIGINT for Ctrl-C).
static void forward(const std::map<int, std::pair<size_t, int64_t>> &running)
{
    int sig = platsigcame ? int(platsigcame) : SIGINT;
    for (const auto &r : running) platsignal(r.first, sig);
}

static int parallel(const std::vector<SrPicture> &pics, int jobs)
{
    std::map<int, std::pair<size_t, int64_t>> running;   // pid -> picture, its start (ms)
    setenv(CHILDENV, "1", 1);
    // The cores shared out: each child's picture on its part of them.
    setenv("FACET_THREADS", std::to_string(std::max(1, platthreads() / jobs)).c_str(), 1);
    size_t next = 0;
    int failed = 0;
    bool sent = false;     // the children were told of a break
    while (next < pics.size() || !running.empty()) {
        if (platstopped() && !sent) {
            failed += broken(pics, next);
            next = pics.size();
            forward(running);
            sent = true;
        }
        while (next < pics.size() && (int)running.size() < jobs) {
            int pid = isdir(pics[next].out) ? -2 : platspawnself(childargs(pics[next]));
            if (pid == -2) {
                // a child would take the name for a folder to put the picture in
                cpfail(failline(pics[next]) + " (a directory has that name)");
                failed++;
            } else if (pid < 0 && !running.empty()) {
                break;    // at the process limit: this picture waits for a running one to end
            } else if (pid < 0) {
                cpfail(failline(pics[next]) + " (no process could be started)");
                failed++;
            } else {
                running[pid] = {next, platmillis()};
            }
            next++;
        }
        cprunning(int(running.size()));
        if (running.empty()) continue;
        int code = 0;
        int pid = platwaitchild(&code, sent ? nullptr : platstopped);
        if (pid < 0) break;
        auto it = running.find(pid);
        if (it == running.end()) continue;
        const SrPicture &p = pics[it->second.first];
        int64_t since = it->second.second;
        running.erase(it);
        cprunning(int(running.size()));
        if (code == 0) {
            cpdone(label(p), p.out, since);
        } else {
            if (!sent) cpfail(failline(p));
            failed++;
        }
    }
    return failed;
}

// --list-shots: one shot a line, its name, camera and lights.
static int listshots()
{
    std::vector<ShotInfo> all;
    if (!srshots(all)) return 1;
    for (const ShotInfo &s : all) {
        std::printf("%s %s", s.name.c_str(), s.camera.c_str());
        for (const std::string &l : s.lights) std::printf(" %s", l.c_str());
        std::printf("\n");
    }
    // Flushing here brings out a failed write, such as on a full disk, while it can still change
    // the exit code.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int cmdrender(int16_t nofile)
{
    if (nofile) {
        std::fputs("facet: name a drawing to render or list (facet --render DRAWING)\n", stderr);
        return 1;
    }
    if (cmdopts.list) return listshots();
    jobchild = std::getenv(CHILDENV) != nullptr;
    keystopquiet = jobchild;          // the parent says what stopped the run
    std::vector<SrPicture> pics;
    if (!plan(pics, !cmdopts.count)) return 1;
    if (cmdopts.count) {
        std::printf("%zu\n", pics.size());
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (!narrow(pics)) return 1;
    if (pics.empty()) return 0;
    int jobs = cmdopts.jobs ? cmdopts.jobs : platcores();
    if (jobs > int(pics.size())) jobs = int(pics.size());
    if (jobs > 1 && !platcanspawnself()) jobs = 1;   // no /proc (a bare chroot): one at a time
    cpstart(int(pics.size()), cmdopts.quiet, platisterm(2), platcolumns(2));
    int failed = jobs > 1 ? parallel(pics, jobs) : serial(pics);
    if (platstopped() && !jobchild) cpstopped(int(pics.size()) - failed, platsigname());
    cpend();
    // The parent says what stopped the run; a picture this child wrote counts as written.
    if (jobchild) return failed ? (platstopsig ? 255 : 1) : 0;
    keystopcheck();      // a stop signal ends the run with the fatal stop's code
    return failed || platstopped() ? 1 : 0;
}

int cmdexitcode(int code)
{
    if (jobchild) return code;
    // Test hook: FACET_EXIT_TEST=wait holds the finished run here, saying so, until a signal
    // comes (at most 20 s), so that a test can send one after the pictures are written.
    if (const char *t = std::getenv("FACET_EXIT_TEST"); t && std::strcmp(t, "wait") == 0) {
        std::fputs("facet: waiting for a signal at the end\n", stderr);
        for (int waited = 0; !platsigcame && waited < 2000; waited++) platsleep(10);
    }
    bool stop = platstopsig != 0, brk = platsigcame == SIGINT && (batch || cmdopts.render);
    if (!stop && !(brk && code == 0)) return code;
    std::fprintf(stderr, "facet: stopped by %s as it ended; what it reported written is complete\n",
                 stop ? platstopname() : "SIGINT");
    return stop ? 255 : 1;
}

}
