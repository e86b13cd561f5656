// script.cpp -- the script interpreter: reads a script line by line and runs each command
// through the procedures the menus use, handing names over in scriptarg.
#include "script/script.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "drivers/rhard.h"
#include "geometry/trans3d.h"
#include "geometry/vgeom.h"
#include "platform/breaks.h"
#include "platform/platfile.h"
#include "mandel/mandlset.h"
#include "outputs/makedxb.h"
#include "outputs/mslide.h"
#include "outputs/picjob.h"
#include "pipeline/edgesides.h"
#include "pipeline/project.h"
#include "pipeline/shading.h"
#include "outputs/attract.h"
#include "render/render.h"
#include "render/replay.h"
#include "scene/directry.h"
#include "scene/id.h"
#include "scene/shot.h"
#include "script/scriptrend.h"
#include "services/drawdb.h"
#include "scene/drwload.h"
#include "ui/forms.h"
#include "ui/outname.h"
#include "scene/filemenu.h"
#include "ui/promptline.h"
#include "base/flags.h"
#include "platform/sysroutines.h"
#include "drivers/keyboard.h"

namespace facet {

static int16_t inscript;   // 1 while a script runs
int16_t scriptfail;
static FILE *scriptfp;      // the open script file: the /S file, or the one getscrfile opened

void scriptsetfile(FILE *fp)
{
    if (scriptfp) std::fclose(scriptfp);
    scriptfp = fp;
}

int16_t scriptrunning() { return inscript; }

// A running script answers for the user: pictures do not wait for a key, and each stays up
// until the next command other than a pause.
static void setrunning(int16_t on)
{
    inscript = on;
    rendsetwait(!on);
    if (!on) rendback();
}

// The command words, in table order (the numbers of the switch in runcommand).
static const char *const cmdwords[] = {
    "open", "tofile", "shot", "quick", "full", "quit", "rem", "wait",
    "play", "loop", "hardcopy", "intersect", "slide", "dxb", "camera", "target",
    "twist", "perspective", "lens", "distance", "fit", "normalise", "mandel",
    "every", "turntable", "lines", "crease", "linewidth", "dpi", "paper",
};
constexpr int NCMDS = sizeof cmdwords / sizeof cmdwords[0];
enum {
    CMD_OPEN, CMD_TOFILE, CMD_SHOT, CMD_QUICK, CMD_FULL, CMD_QUIT, CMD_REM, CMD_WAIT,
    CMD_PLAY, CMD_LOOP, CMD_HARDCOPY, CMD_INTERSECT, CMD_SLIDE, CMD_DXB, CMD_CAMERA, CMD_TARGET,
    CMD_TWIST, CMD_PERSPECTIVE, CMD_LENS, CMD_DISTANCE, CMD_FIT, CMD_NORMALISE, CMD_MANDEL,
    CMD_EVERY, CMD_TURNTABLE, CMD_LINES, CMD_CREASE, CMD_LINEWIDTH, CMD_DPI, CMD_PAPER,
};

constexpr double DISTMIN = 0.0;   // the distance command keeps the camera behind the target

static char savedline[SCRIPTLINE + 1];   // the line being run, for the echo and messages
static int16_t held;                      // a replayed picture is held on the console
static int16_t stop;                      // quit or a failure: end before the next line
static int16_t screentold;                // batch mode has said where screen pictures go
static int32_t lineno;                    // number of the line being run (from 1; loop restarts)

// Shows `text` with its one "%s" replaced by `arg`, whole, however long the line was.
static void scriptmsg(std::string_view text, std::string_view arg)
{
    size_t at = text.find("%s");
    std::string whole(text.substr(0, at));
    whole.append(arg).append(text.substr(at + 2));
    message(whole.c_str());
}

// ---- Reading and parsing ------------------------------------------------------------------

int16_t getnline(FILE *fp, char *buf, int16_t max)
{
    int16_t count = 0;
    int c = 0;
    bool any = false;
    while (count < max) {
        c = std::fgetc(fp);
        if (c == EOF) break;
        any = true;
        if (c == '\n') break;
        if (c == '\t') {
            buf[count++] = ' ';
            while (count % 8 != 0 && count < max) buf[count++] = ' ';
        } else {
            buf[count++] = char(c);
        }
    }
    buf[count] = 0;
    if (count == max && c != '\n' && c != EOF) {
        while ((c = std::fgetc(fp)) != EOF && c != '\n') {}
    }
    if (!any) return -1;
    return count;
}

static bool isblank_(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

int16_t scriptcols(char *line, int16_t n)
{
    if (n <= SCRIPTCOLS) return n;
    int16_t end = SCRIPTCOLS;
    if (!isblank_(line[end - 1]))
        while (end < n && !isblank_(line[end])) end++;
    line[end] = 0;
    return end;
}

int16_t scannums(const char *text, double *v, int16_t max)
{
    int16_t n = 0;
    const char *p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ',') p++;
        if (!*p) return n;
        if (n == max) return -1;
        char *end;
        double x = std::strtod(p, &end);
        if (end == p) return -1;
        if (*end && *end != ' ' && *end != '\t' && *end != ',') return -1;
        v[n++] = x;
        p = end;
    }
}

int16_t inrange(double x)
{
    if (x < SCRIPTLOW || x > SCRIPTHIGH || x != x) {
        char range[96];
        std::snprintf(range, sizeof range, "Number %g is out of range (%g to %g): ", x, SCRIPTLOW, SCRIPTHIGH);
        message((range + std::string(savedline)).c_str());
        return 0;
    }
    return 1;
}

int16_t scanreal(const char *text, double *x)
{
    if (scannums(text, x, 1) != 1) {
        scriptmsg("A number is expected: %s", savedline);
        return 0;
    }
    return inrange(*x);
}

int16_t scanvec(const char *text, double *v)
{
    if (scannums(text, v, 3) != 3) {
        scriptmsg("Three numbers x, y, z are expected: %s", savedline);
        return 0;
    }
    for (int i = 0; i < 3; i++)
        if (!inrange(v[i])) return 0;
    return 1;
}

int16_t onoff(const char *text)
{
    char word[4] = {0};
    for (int i = 0; i < 3 && text[i] && text[i] != ' '; i++)
        word[i] = char(std::toupper((unsigned char)text[i]));
    if (std::strcmp(word, "ON") == 0) return 1;
    if (std::strcmp(word, "OFF") == 0) return 0;
    scriptmsg("The word on or off is expected: %s", savedline);
    return -1;
}

// ---- Commands -----------------------------------------------------------------------------

// Runs proc with scriptarg set to a non-empty name, as the menus would without asking.
template <typename F>
static auto withname(const char *arg, F proc)
{
    outsetarg(*arg ? arg : nullptr);
    auto r = proc();
    outsetarg(nullptr);
    return r;
}

// A changed camera is checked at once; the new values stay either way.
static int16_t viewcheck() { return test_view_parameters(&current_view) != 0; }

static int16_t newcamera(double *point, const char *arg)
{
    double v[3];
    if (!scanvec(arg, v)) return 0;
    std::memcpy(point, v, sizeof v);
    compute_rotation_angles(&current_view);
    compute_view_distance(&current_view);
    return viewcheck();
}

static int16_t newreal(double *field, const char *arg)
{
    double x = 0;
    if (!scanreal(arg, &x)) return 0;
    *field = x;
    return viewcheck();
}

// The drawing is loaded at once, not on the next turn of the main loop, so that a drawing
// that cannot be read stops the script.
static int16_t cmdopen(const char *arg)
{
    withname(arg, [] { return fileopen(); });
    Proc pending = nextcmd;
    nextcmd = nullptr;
    if (!pending) return 0;
    int16_t ok = 1;
    if (pending == loaddrawing) ok = loadnamed();
    else pending();
    nextcmd = nullptr;
    return ok;
}

static int16_t cmdtofile(const char *arg)
{
    int16_t v = onoff(arg);
    if (v < 0) return 0;
    if (curdev && curdev->ownout) {
        message("This device writes its own files; it cannot also record a render file.");
        return 0;
    }
    tofile = v;
    return 1;
}

static int16_t cmdplay(const char *arg)
{
    char picked[DIRRESULT];
    const char *name = arg;   // the script's name, whole
    if (!*arg) {
        outbase(picked, sizeof picked);
        dirsuggest(RENDEXT, picked);   // as the Render menu's replay offers it
        if (!dirfile(picked, RENDEXT, "Replay which render file?")) return 0;
        name = picked;
    }
    rendstart();
    if (!replay(name)) return 0;
    if (rendconsole && !hardcopy) held = 1;
    else if (!rendend(0)) return 0;
    return 1;
}

static int16_t cmdhardcopy(const char *arg)
{
    int16_t v = onoff(arg);
    if (v < 0) return 0;
    if (!hardok) {
        if (v == hardcopy) return 1;
        scriptmsg("There is no hard-copy device: %s", savedline);
        return 0;
    }
    hardcopy = v;
    if (v) rendshard();
    else rendsdisp();
    return 1;
}

static int16_t cmdperspective(const char *arg)
{
    int16_t v = onoff(arg);
    if (v < 0) return 0;
    ViewParameters &cv = current_view;
    cv.perspective = cv.clip_left_on = cv.clip_right_on = v;
    cv.clip_top_on = cv.clip_bottom_on = cv.clip_front_on = cv.auto_front = v;
    if (v) compute_window(&cv);
    return viewcheck();
}

// lines on | off | hidden: hard-copy pictures as the faces' visible edges (hidden ones dashed).
static int16_t cmdlines(const char *arg)
{
    std::string word;
    for (const char *p = arg; *p && *p != ' '; p++) word += char(std::tolower((unsigned char)*p));
    if (word == "hidden") {
        rhardlines = RHARD_HIDDEN;
        return 1;
    }
    if (word != "on" && word != "off") {
        scriptmsg("The word on, off or hidden is expected: %s", savedline);
        return 0;
    }
    rhardlines = word == "on" ? RHARD_LINES : RHARD_FILLED;
    return 1;
}

// crease DEG: the angle off flat beyond which the side two faces share is drawn.
static int16_t cmdcrease(const char *arg)
{
    double d;
    if (!scanreal(arg, &d)) return 0;
    if (!(d >= 0 && d <= 180)) {
        scriptmsg("The crease angle is from 0 to 180 degrees: %s", savedline);
        return 0;
    }
    picset.crease = d;
    return 1;
}

// The look in force changed: the device draws what comes next (a replay too) with it, until a
// job gives its own.
static int16_t lookchanged()
{
    rhardlookset(picset.look);
    return 1;
}

// linewidth OUTLINE[,CREASE]: the line drawings' weights in pixels.
static int16_t cmdlinewidth(const char *arg)
{
    std::string text;
    for (const char *p = arg; *p && *p != ' '; p++) text += *p;
    if (!rhardweightsof(text.c_str(), picset.look)) {
        scriptmsg("Line widths OUTLINE[,CREASE] in pixels are expected (above 0, at most 64): %s", savedline);
        return 0;
    }
    return lookchanged();
}

// dpi N: the PDF page at N pixels an inch.
static int16_t cmddpi(const char *arg)
{
    double d;
    if (!scanreal(arg, &d)) return 0;
    if (!(d >= RHARD_MINDPI && d <= RHARD_MAXDPI)) {
        scriptmsg("Dots an inch from 1 to 10000 are expected: %s", savedline);
        return 0;
    }
    picset.look.dpi = d;
    return lookchanged();
}

// paper a4 | a3 | letter | off: the PDF picture fitted on a sheet, or the page its own size.
static int16_t cmdpaper(const char *arg)
{
    std::string word;
    for (const char *p = arg; *p && *p != ' '; p++) word += char(std::tolower((unsigned char)*p));
    int16_t k = word == "off" ? int16_t(RHARD_PAPER_NONE) : rhardpaperof(word.c_str());
    if (k < 0) {
        scriptmsg("The word a4, a3, letter or off is expected: %s", savedline);
        return 0;
    }
    picset.look.paper = k;
    return lookchanged();
}

static int16_t cmddistance(const char *arg)
{
    double r;
    if (!scanreal(arg, &r)) return 0;
    ViewParameters &cv = current_view;
    cv.eye_distance = -r > DISTMIN ? r : -r;
    compute_view_normal(&cv);
    double unit[3];
    normvec(unit, cv.view_normal, 3);
    for (int i = 0; i < 3; i++) cv.camera[i] = cv.target[i] + cv.eye_distance * unit[i];
    return viewcheck();
}

// mandel NAME, RE_MIN RE_MAX IM_MIN IM_MAX SIZE COLOURS DEPTH: numbers not given keep their
// values; without a comma the whole argument is the name and nothing changes.
int16_t mandargs(const char *arg, char *name, size_t size)
{
    std::snprintf(name, size, "%s", arg);
    char *comma = std::strchr(name, ',');
    if (!comma) return 1;
    *comma = 0;
    double v[7];
    int16_t n = scannums(comma + 1, v, 7);
    if (n < 0) {
        scriptmsg("Up to seven numbers are expected after the comma: %s", savedline);
        return 0;
    }
    double *fields[7] = {&mandstate.mandparams.re_min, &mandstate.mandparams.re_max, &mandstate.mandparams.im_min,
                         &mandstate.mandparams.im_max, &mandstate.mandparams.size, &mandstate.mandparams.colours,
                         &mandstate.mandparams.depth};
    for (int i = 0; i < n; i++) *fields[i] = v[i];
    return 1;
}

static int16_t cmdmandel(const char *arg)
{
    char name[SCRIPTLINE + 1];
    if (!mandargs(arg, name, sizeof name)) return 0;
    outsetarg(name);                 // even when empty: the script's picture asks nothing
    int16_t ok = mandelset();
    outsetarg(nullptr);
    return ok;
}

// Batch mode shows no screen: the first picture sent to the display device and not recorded
// in a render file says so.
static void screennote()
{
    if (!batch || hardcopy || tofile || screentold) return;
    screentold = 1;
    message("Batch mode shows no screen: pictures go to the display device and are not kept. "
            "For image files put \"hardcopy on\" in the script or start with -R.");
}

// Runs command number cmd; 0 when it failed and the script must stop.
static int16_t runcommand(int cmd, const char *arg)
{
    switch (cmd) {
    case CMD_OPEN: return cmdopen(arg);
    case CMD_TOFILE: return cmdtofile(arg);
    case CMD_SHOT: {               // an empty name asks on the screen, takes the default view in batch
        outsetarg(*arg || batch ? arg : nullptr);
        int16_t ok = setshot();
        outsetarg(nullptr);
        return ok;
    }
    case CMD_QUICK: screennote(); return picmake(picjobnow(mode_quick, arg));
    case CMD_FULL: screennote(); return picmake(picjobnow(mode_full, arg));
    case CMD_QUIT:
        dbempty();
        quitflag = 1;
        stop = 1;
        return 1;
    case CMD_REM: return 1;
    case CMD_WAIT: {
        int n = std::atoi(arg);
        sleep(int16_t(n < 0 ? 0 : n > 32767 ? 32767 : n));
        return 1;
    }
    case CMD_PLAY: screennote(); return cmdplay(arg);
    case CMD_LOOP:
        std::rewind(scriptfp);
        lineno = 0;
        return 1;
    case CMD_HARDCOPY: return cmdhardcopy(arg);
    case CMD_INTERSECT: {
        int16_t v = onoff(arg);
        if (v < 0) return 0;
        current_view.option_flag = v;
        return 1;
    }
    case CMD_SLIDE: return picfolder(arg) && withname(arg, [] { return mslide(); });   // its folder made
    case CMD_DXB: return picfolder(arg) && withname(arg, [] { return makedxb(); });     // as a picture's
    case CMD_CAMERA: return newcamera(current_view.camera, arg);
    case CMD_TARGET: return newcamera(current_view.target, arg);
    case CMD_TWIST: return newreal(&current_view.twist, arg);
    case CMD_PERSPECTIVE: return cmdperspective(arg);
    case CMD_LENS: return newreal(&current_view.lens, arg);
    case CMD_DISTANCE: return cmddistance(arg);
    case CMD_FIT: return newreal(&current_view.proj_limit, arg);
    case CMD_NORMALISE: {
        int16_t v = onoff(arg);
        if (v < 0) return 0;
        current_shading.normalise = v;
        return 1;
    }
    case CMD_MANDEL: screennote(); return cmdmandel(arg);
    case CMD_EVERY: screennote(); return srevery(arg);
    case CMD_TURNTABLE: screennote(); return srturntable(arg);
    case CMD_LINES: return cmdlines(arg);
    case CMD_CREASE: return cmdcrease(arg);
    case CMD_LINEWIDTH: return cmdlinewidth(arg);
    case CMD_DPI: return cmddpi(arg);
    case CMD_PAPER: return cmdpaper(arg);
    }
    return 0;
}

// ---- The interpreter ----------------------------------------------------------------------

// Splits line into its command word (lower-cased) and argument (trailing blanks removed).
static void splitline(char *line, char **word, char **arg)
{
    char *p = line;
    while (*p && isblank_(*p)) p++;
    *word = p;
    while (*p && !isblank_(*p)) {
        *p = char(std::tolower((unsigned char)*p));
        p++;
    }
    if (*p) *p++ = 0;
    while (*p && isblank_(*p)) p++;
    *arg = p;
    char *end = p + std::strlen(p);
    while (end > p && isblank_(end[-1])) *--end = 0;
}

static int findcmd(const char *word)
{
    for (int i = 0; i < NCMDS; i++)
        if (std::strcmp(word, cmdwords[i]) == 0) return i;
    return -1;
}

// Does a line write its picture or file to the standard output ("-")? The name is the first
// word of the argument (mandel's ends at a comma).
static bool namesstdout(char *line)
{
    char *word, *arg;
    splitline(line, &word, &arg);
    int cmd = findcmd(word);
    if (cmd != CMD_QUICK && cmd != CMD_FULL && cmd != CMD_SLIDE && cmd != CMD_DXB &&
        cmd != CMD_MANDEL)
        return false;
    return arg[0] == '-' && (arg[1] == 0 || arg[1] == ',' || isblank_(arg[1]));
}

int16_t scripttostdout(FILE *fp)
{
    long at = std::ftell(fp);
    if (at < 0) return 0;                      // a pipe: it cannot be read twice
    char line[SCRIPTLINE + 1];
    bool found = false;
    for (int16_t n; !found && (n = getnline(fp, line, SCRIPTLINE)) >= 0;) {
        scriptcols(line, n);
        found = namesstdout(line);
    }
    std::clearerr(fp);
    std::fseek(fp, at, SEEK_SET);
    return found;
}

// A picture is up in place of the command screen: a held replay, or a rendered one left up.
static bool showing() { return held || rendkept(); }

static void endheld()
{
    if (held) rendend(0);
    held = 0;
    rendback();
}

// Runs one line; returns 0 when it failed and the script must end now.
static int16_t runline(char *line)
{
    std::snprintf(savedline, sizeof savedline, "%s", line);
    char *word, *arg;
    splitline(line, &word, &arg);
    if (!*word) return 1;
    int cmd = findcmd(word);
    if (cmd != CMD_WAIT) endheld();
    if (cmd < 0) {
        savedline[60] = 0;
        scriptmsg("Unknown script command: %s", savedline);
        return 0;
    }
    char echo[SCRIPTLINE + 16];
    std::snprintf(echo, sizeof echo, "Script: %.59s", savedline);   // the line cut to 59 characters
    if (!showing()) {
        eprompt();
        sprompt(echo);
    }
    noanswer = 0;
    int16_t ok = runcommand(cmd, arg);
    if (noanswer) {
        message("A question had no answer: the standard input has ended.");
        ok = 0;
    }
    noanswer = 0;
    if (!showing()) eprompt();
    return ok;
}

int16_t scriptline(const char *text)
{
    char outer[sizeof savedline];                // a word like every runs lines of its own
    std::memcpy(outer, savedline, sizeof outer);
    char line[SCRIPTLINE + 1];
    std::snprintf(line, sizeof line, "%s", text);
    int16_t was = inscript;
    setrunning(1);
    int16_t ok = runline(line);
    setrunning(was);
    std::memcpy(savedline, outer, sizeof outer);
    return ok;
}

// The script ends on a failure: in batch mode say where, for the exit code is all a caller sees.
// Why a break stopped the script: the signal that came, or the key.
static std::string breakwhy()
{
    const char *sig = platsigname();
    return sig ? std::string("stopped by ") + sig : std::string("a break");
}

static void failed(const char *why)
{
    scriptfail = 1;
    stop = 1;
    if (!batch) return;
    char text[SCRIPTLINE + 80];
    std::snprintf(text, sizeof text, "The script stopped at line %ld (%s): %s", long(lineno), why,
                  savedline);
    message(text);
}

void getscrfile()
{
    char path[DIRRESULT];
    if (!dirfile(path, SCRIPTEXT, "Run which script?")) return;
    const std::string name = withext(path, SCRIPTEXT);
    scriptfp = platopenread(name.c_str(), "r");
    if (!scriptfp) scriptmsg("Cannot open the script file %s (it must be a readable file).", name.c_str());
}

void script()
{
    if (batch) batchinfo();
    if (!scriptfp) getscrfile();
    if (!scriptfp) return;
    setrunning(1);
    held = 0;
    stop = 0;
    scriptfail = 0;
    savedline[0] = 0;
    lineno = 0;
    clrbreak();
    char line[SCRIPTLINE + 1];
    while (!stop) {
        if (userbreak()) {
            failed(breakwhy().c_str());
            break;
        }
        int16_t n = getnline(scriptfp, line, SCRIPTLINE);
        if (n < 0) break;
        scriptcols(line, n);
        lineno++;
        if (runline(line)) continue;
        keystopcheck();      // a stop signal during the command ends the program here
        failed(breakflag ? breakwhy().c_str() : "a command failed");
    }
    endheld();
    std::fclose(scriptfp);
    scriptfp = nullptr;
    if (batch) {
        dbempty();
        quitflag = 1;
    }
    setrunning(0);
    eprompt();
}

}
