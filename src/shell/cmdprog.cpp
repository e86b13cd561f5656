// cmdprog.cpp -- CMDPROG: the progress line. A picture's share of the work is guessed from its
// stage (the pass's prompts) and, inside the long hidden-surface stages, their own percentage.
#include "shell/cmdprog.h"

#include <cstdio>
#include <cstring>

#include "base/notify.h"
#include "pipeline/progress.h"
#include "platform/clock.h"
#include "ui/forms.h"
#include "ui/promptline.h"

namespace facet {

// Where each stage of a picture starts and ends, as shares of the picture (prompt prefixes).
struct Stage {
    const char *prefix;     // the start of the prompt or progress title
    double from, to;        // share of the picture done at its start and end
};
static const Stage stages[] = {
    {"Reading the scene", 0.00, 0.10},
    {"Measuring the triangles", 0.10, 0.15},
    {"Cutting triangles", 0.15, 0.40},
    {"Ordering the triangles", 0.40, 0.85},
    {"Sending the picture", 0.85, 1.00},
};

static struct {
    int total = 0;          // pictures of the run
    int done = 0;           // pictures finished (written or failed)
    int current = 0;        // picture being made here (0: none)
    int running = 0;        // pictures being made by other processes
    bool quiet = false, term = false;
    int columns = 80;
    std::string label;      // shot (and frame) of the current picture
    std::string stage;      // its stage's name
    double share = 0;       // share of the current picture done
    int64_t t0 = 0;         // start of the run (ms)
    int64_t tpic = 0;       // start of the current picture (ms)
    int64_t drawn = -1000;  // when the line was last written (ms)
    bool shown = false;     // an unfinished line is on the terminal
} prog;

static void clearline()
{
    if (!prog.shown) return;
    std::fputs("\r\033[K", stderr);
    prog.shown = false;
}

// The updating line: what is being made, how far the run is and the time left.
static void drawline(bool force)
{
    if (prog.quiet || !prog.term) return;
    int64_t now = platmillis();
    if (!force && now - prog.drawn < 100) return;
    prog.drawn = now;
    double whole = prog.total > 0 ? (prog.done + (prog.current ? prog.share : 0.0)) / prog.total : 1;
    char left[48] = "";
    double spent = double(now - prog.t0) / 1000;
    double remain = whole > 0.01 && whole < 1 ? spent * (1 - whole) / whole : -1;
    if (remain >= 1) std::snprintf(left, sizeof left, ", about %.0f s left", remain);
    else if (remain >= 0) std::snprintf(left, sizeof left, ", under a second left");
    char text[512];
    if (prog.current)
        std::snprintf(text, sizeof text, "facet: picture %d of %d (%s): %s %3.0f %%%s", prog.current,
                      prog.total, prog.label.c_str(), prog.stage.c_str(), whole * 100, left);
    else if (prog.running)
        std::snprintf(text, sizeof text, "facet: %d of %d pictures done, %d being made: %3.0f %%%s",
                      prog.done, prog.total, prog.running, whole * 100, left);
    else
        std::snprintf(text, sizeof text, "facet: %d of %d pictures done: %3.0f %%%s", prog.done,
                      prog.total, whole * 100, left);
    int width = prog.columns > 1 ? prog.columns - 1 : 79;
    if ((int)std::strlen(text) > width) text[width] = 0;
    std::fprintf(stderr, "\r\033[K%s", text);
    std::fflush(stderr);
    prog.shown = true;
}

static const Stage *findstage(const char *text)
{
    for (const Stage &s : stages)
        if (std::strncmp(text, s.prefix, std::strlen(s.prefix)) == 0) return &s;
    return nullptr;
}

static const Stage *curstage;
static void (*oldprompt)(const char *);   // the watcher before the run, put back at its end

// The pass's prompts name its stages; the rest (the script echo, file names) are not shown.
static void onprompt(const char *text)
{
    const Stage *s = findstage(text);
    if (!s) return;
    curstage = s;
    prog.stage = s->prefix;
    prog.share = s->from;
    drawline(true);
}

static void onprogress(const char *title, int16_t n)
{
    if (title) onprompt(title);
    if (!curstage) return;
    prog.share = curstage->from + (curstage->to - curstage->from) * n / 10000.0;
    drawline(false);
}

// The film notice says the picture shows more than the camera's film: a command-line picture
// shows the whole scene all the same, and --fit frames it, so the run says nothing of it.
static void nowarning(const char *) {}

void cpstart(int total, bool quiet, bool term, int columns)
{
    prog = {};
    prog.total = total;
    prog.quiet = quiet;
    prog.term = term;
    prog.columns = columns;
    prog.t0 = platmillis();
    oldprompt = promptstate.promptwatch;
    promptstate.promptwatch = onprompt;     // the pass's prompts never reach the standard output here
    progwatch = onprogress;
    notify.beforestderr = clearline;
    notify.warning = nowarning;
}

void cpbegin(int k, const std::string &label)
{
    prog.current = k;
    prog.label = label;
    prog.stage = "starting";
    prog.share = 0;
    curstage = nullptr;
    prog.tpic = platmillis();
    drawline(true);
}

void cprunning(int running)
{
    prog.running = running;
    drawline(true);
}

void cpdone(const std::string &label, const std::string &file, int64_t since)
{
    prog.done++;
    if (!prog.quiet && !prog.term) {
        if (since < 0) since = prog.tpic;
        std::fprintf(stderr, "facet: picture %d of %d (%s): %s written (%.1f s)\n", prog.done,
                     prog.total, label.c_str(), file.c_str(), double(platmillis() - since) / 1000);
    }
    prog.current = 0;
    drawline(true);
}

void cpfail(const std::string &line)
{
    clearline();
    std::fprintf(stderr, "%s\n", line.c_str());
    prog.done++;
    prog.current = 0;
    drawline(true);
}

void cpstopped(int written, const char *signame)
{
    clearline();
    prog.current = prog.running = 0;
    std::fprintf(stderr, "facet: %d of %d pictures written; stopped by %s\n", written, prog.total,
                 signame ? signame : "a break");
}

void cpend()
{
    if (prog.shown) {
        drawline(true);
        std::fputs("\n", stderr);
        prog.shown = false;
    }
    promptstate.promptwatch = oldprompt;
    progwatch = nullptr;
    notify.beforestderr = nullptr;
    notify.warning = nullptr;
}

}
