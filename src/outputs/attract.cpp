// attract.cpp -- the slide show: lists the render files of a folder, replays them in name
// order with a pause between pictures until the user breaks, and the timed pause itself. On
// the hard-copy device every replay is a picture file of its own.
#include "outputs/attract.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dirsearch.h"
#include "render/render.h"
#include "render/replay.h"
#include "ui/forms.h"
#include "ui/outname.h"
#include "ui/promptline.h"
#include "base/flags.h"
#include "platform/sysroutines.h"
#include "drivers/keyboard.h"
#include "drivers/pointer.h"
#include "base/switcher.h"

namespace facet {

constexpr int32_t DAY = 24 * 60 * 60 * 100;   // hundredths of a second in a day

// Time of day in hundredths of a second since midnight.
static int32_t hundredths()
{
    int32_t t = dostime();
    int32_t h = (t >> 24) & 0xFF, m = (t >> 16) & 0xFF, s = (t >> 8) & 0xFF, c = t & 0xFF;
    return ((h * 60 + m) * 60 + s) * 100 + c;
}

// Waits until the clock has advanced by `seconds` (unsigned) or `stop` reports a break; 1 for
// a break. The elapsed time is summed from reading to reading, so a pause that crosses
// midnight still ends.
static int16_t pause(int16_t seconds, int16_t (*stop)())
{
    const int32_t wanted = int32_t(uint16_t(seconds)) * 100;
    int32_t prev = hundredths(), elapsed = 0;
    for (;;) {
        int64_t asked = platmillis();
        if (stop()) return 1;
        if (elapsed - wanted >= 0) return 0;
        // Spaces the clock readings without keeping the processor busy; a break test that
        // waited for input on its own has spaced them already.
        if (platmillis() - asked < 5) platsleep(10);
        int32_t now = hundredths();
        elapsed += (now - prev + DAY) % DAY;
        prev = now;
    }
}

// The break test of a script's wait: Ctrl-C, Esc or the blank ends it and sets the break flag,
// as Ctrl-C always has; other keys are passed over. An idle poll, as the show's below.
static int16_t waitbreak()
{
    if (getbreak()) return 1;
    int16_t key;
    while (keyprobe(&key))
        if (key == KEY_CTRLC || key == KEY_ESC || key == ' ') {
            breakflag = 1;
            return 1;
        }
    return 0;
}

void sleep(int16_t seconds)
{
    if (batch) {
        pause(seconds, usrbrk);
        return;
    }
    std::string text = "Waiting " + std::to_string(uint16_t(seconds)) + " s: Esc, the blank or Ctrl-C stops";
    sprompt(text.c_str());
    pause(seconds, waitbreak);
    eprompt();
}

// The show's break test during a pause: any key, Ctrl-C or a pressed button. The keyboard and
// pointer are asked as an idle poll, so an input source may wait a moment for an event (the
// headless screen feeds its next scripted line then); a break test that never waits would
// keep a scripted key from ever arriving.
static int16_t showbreak()
{
    if (getbreak()) return 1;
    int16_t key;
    if (keyprobe(&key)) return 1;
    PtrEvent ev;
    if (ptrprobe(&ev) && ev.buttons != 0) return 1;
    return keyprobe(&key);   // a key that the pointer's poll brought in, before anything takes it
}

namespace attract {

static std::string showdir;              // the folder shown (kept from one use to the next)
static double showdelay = 3.0;           // the pause between pictures in seconds

// One file of the show: the queue link, then the name without the render-file extension and,
// after its NUL, the file's whole name with the extension as the folder spells it.
struct FileEntry {
    Queue link;
    char text[1];                  // allocated to both names' length
};

static const char *filename(const FileEntry *e) { return e->text + std::strlen(e->text) + 1; }

static Queue fileq;
static int16_t filenum;
static int16_t unreadable;   // the last scan could not read its folder

static std::string upper(std::string_view s)
{
    std::string u(s);
    for (char &c : u) c = char(std::toupper(uint8_t(c)));
    return u;
}

void filepurge()
{
    if (!fileq.next) qinit(&fileq);
    while (void *e = qremove(&fileq)) memfree(e);
    filenum = 0;
}

// Render files, matched by extension in any case; the names keep their case (the file system
// tells cases apart) and are sorted in byte order of their upper-case form.
void dirscan(const char *folder)
{
    showdir = folder;
    filepurge();
    std::vector<DirEntry> found;
    unreadable = !dirsearch(showdir.empty() ? "." : showdir.c_str(), "*", 0, found);
    if (unreadable) return;
    const size_t extlen = std::strlen(RENDEXT);
    std::vector<std::string> names;
    for (const DirEntry &d : found)
        if (!d.isdir && d.name.size() > extlen && hasext(d.name, RENDEXT)) names.push_back(d.name);
    // By the names without the extension, so that "a" sorts before "a1" whatever the cases.
    auto shown = [extlen](const std::string &n) {
        return upper(std::string_view(n).substr(0, n.size() - extlen));
    };
    std::sort(names.begin(), names.end(),
              [&](const std::string &a, const std::string &b) { return shown(a) < shown(b); });
    for (const std::string &n : names) {
        const size_t stem = n.size() - extlen;
        FileEntry *e = static_cast<FileEntry *>(alloc(sizeof(FileEntry) + stem + 1 + n.size()));
        std::memcpy(e->text, n.data(), stem);
        e->text[stem] = 0;
        std::memcpy(e->text + stem + 1, n.c_str(), n.size() + 1);
        qinsert(&fileq, e);
        filenum++;
    }
}

int16_t filecount() { return filenum; }

const char *fileat(int16_t i)
{
    if (!fileq.next) return nullptr;
    for (void *e = qnext(&fileq, &fileq); e; e = qnext(e, &fileq))
        if (i-- == 0) return static_cast<FileEntry *>(e)->text;
    return nullptr;
}

// A file that cannot be shown is reported on the prompt line for the pause that follows,
// instead of in a message that would wait for a key and hold up the unattended show.
static int16_t reported;

static void showreport(const char *text)
{
    if (reported) eprompt();
    sprompt(text);
    reported = 1;
}

static std::string fullname(const FileEntry *e)
{
    std::string s = showdir;
    if (!s.empty() && s.back() != '/') s += '/';
    return s + filename(e);
}

// One picture of the show: on the display device the picture stays on the console through
// the pause and the next replay draws over it; on the hard-copy device every replay is a
// picture of its own, ended (and so written) at once. *open is set while a console picture is
// held; 1 when the file played.
static int16_t showone(const FileEntry *e, int16_t console, int16_t *open)
{
    std::string name = fullname(e);
    if (!console) sprompt(name.c_str());
    if (!*open) rendstart();
    reported = 0;
    replayreport = batch ? nullptr : showreport;
    int16_t r = replay(name.c_str());
    replayreport = nullptr;
    *open = console && r;
    if (r && !console) rendend(0);
    return r;
}

// The prompt of the show's pause: how long, and how to end the show.
static std::string pausetext(int16_t seconds)
{
    return "Next picture in " + std::to_string(uint16_t(seconds)) + " s: Esc, the blank or any key ends the show";
}

void show(const char *folder, int16_t seconds)
{
    dirscan(folder);
    if (unreadable) {
        std::string text = "Cannot read the folder " + (showdir.empty() ? std::string(".") : showdir) +
                           " for the slide show.";
        message(text.c_str());
    }
    if (filenum == 0) return;
    // A console picture is held on the screen; pictures of the hard-copy device are files. In
    // batch mode nobody is there to end a show of files, so it goes round once.
    const int16_t console = rendconsole && hardcopy == 0;
    const bool once = batch && hardcopy == 1;
    int16_t open = 0;
    void *e = qnext(&fileq, &fileq);
    for (;;) {
        if (showbreak()) break;   // any key ends the show, none is lost to a narrower test
        showone(static_cast<FileEntry *>(e), console, &open);
        e = qnext(e, &fileq);
        if (!e && once) {
            if (reported) eprompt();
            if (!console) eprompt();
            break;
        }
        // A key or a button during the pause ends the show there, so that the user looking
        // at a picture can stop it.
        if (!batch) sprompt(pausetext(seconds).c_str());
        int16_t stopped = pause(seconds, showbreak);
        if (!batch) eprompt();
        if (reported) eprompt();
        if (!console) eprompt();
        if (stopped) break;
        if (!e) e = qnext(&fileq, &fileq);
    }
    if (open) rendend(0);
    filepurge();
    clrbreak();   // the break ended the show; it must not stop the next command too
}

void attract()
{
    if (!fileq.next) qinit(&fileq);
    if (showdir.empty()) {
        char cwd[4096];
        if (curdir(curdrive(), cwd, sizeof cwd)) showdir = cwd;
    }
    std::vector<char> dir(std::max<size_t>(showdir.size() + 1, 256));
    std::memcpy(dir.data(), showdir.c_str(), showdir.size() + 1);
    double delay = showdelay;
    FormItem items[] = {
        ftext(2, 1, "Folder of render files:", 0, 50, dir.data(), int16_t(dir.size())),
        freal(2, 3, "Pause between pictures (seconds):", 0, &delay, 0, 3600),
        fbutton(2, 5, "Start", END_ACCEPT),
        fbutton(12, 5, "Cancel", END_CANCEL),
    };
    Form form = fform("Slide show", items, int16_t(sizeof items / sizeof items[0]));
    if (!formrun(&form)) return;
    showdelay = delay;
    show(dir.data(), int16_t(delay));
}

}

}
