// attract.cpp -- the slide show: lists the render files of a folder, replays them in name
// order with a pause between pictures until the user breaks, and the timed pause itself.
#include "render/attract.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dirsearch.h"
#include "render/render.h"
#include "render/replay.h"
#include "services/forms.h"
#include "shell/getutil.h"
#include "shell/globals.h"
#include "shell/keyboard.h"
#include "shell/pointer.h"
#include "shell/switcher.h"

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

void sleep(int16_t seconds) { pause(seconds, usrbrk); }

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

char showdir[70];
double showdelay = 3.0;

// One file of the show: the queue link, then the name without the render-file extension.
struct FileEntry {
    Queue link;
    char text[1];                  // allocated to the name's length
};

static Queue fileq;
static int16_t filenum;
static int16_t unreadable;   // the last scan could not read its folder

static std::string upper(std::string s)
{
    for (char &c : s) c = char(std::toupper(uint8_t(c)));
    return s;
}

void filepurge()
{
    if (!fileq.next) qinit(&fileq);
    while (void *e = qremove(&fileq)) memfree(e);
    filenum = 0;
}

// Render files, matched by extension in any case; the names keep their case (the file system
// tells cases apart) and are sorted in byte order of their upper-case form.
void dirscan()
{
    filepurge();
    std::vector<DirEntry> found;
    unreadable = !dirsearch(showdir[0] ? showdir : ".", "*", 0, found);
    if (unreadable) return;
    const std::string ext = upper(RENDEXT);
    std::vector<std::string> names;
    for (const DirEntry &d : found) {
        if (d.isdir) continue;
        std::string up = upper(d.name);
        if (up.size() <= ext.size() || up.compare(up.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        names.push_back(d.name.substr(0, d.name.size() - ext.size()));
    }
    std::sort(names.begin(), names.end(),
              [](const std::string &a, const std::string &b) { return upper(a) < upper(b); });
    for (const std::string &n : names) {
        FileEntry *e = static_cast<FileEntry *>(alloc(sizeof(FileEntry) + n.size()));
        std::memcpy(e->text, n.c_str(), n.size() + 1);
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

static std::string fullname(const char *entry)
{
    std::string s = showdir;
    if (!s.empty() && s.back() != '/') s += '/';
    return s + entry;
}

void show(const char *folder, int16_t seconds)
{
    std::strncpy(showdir, folder, sizeof showdir - 1);
    showdir[sizeof showdir - 1] = 0;
    dirscan();
    if (unreadable) {
        std::string text = std::string("Cannot read the folder ") + (showdir[0] ? showdir : ".") +
                           " for the slide show.";
        message(text.c_str());
    }
    if (filenum == 0) return;
    int16_t restart = 1, r = 0;
    void *e = qnext(&fileq, &fileq);
    for (;;) {
        if (userbreak()) break;
        std::string name = fullname(static_cast<FileEntry *>(e)->text);
        if (!rendconsole) sprompt(name.c_str());
        if (restart || !rendconsole) rendstart();
        reported = 0;
        replayreport = batch ? nullptr : showreport;
        r = replay(name.c_str());
        replayreport = nullptr;
        restart = r ? 0 : 1;
        if (r && !rendconsole) rendend(0);
        // A key or a button during the pause ends the show there, so that the user looking
        // at a picture can stop it.
        int16_t stopped = pause(seconds, showbreak);
        if (reported) eprompt();
        if (!rendconsole) eprompt();
        if (stopped) break;
        e = qnext(e, &fileq);
        if (!e) e = qnext(&fileq, &fileq);
    }
    if (r && rendconsole) rendend(0);
    filepurge();
    clrbreak();   // the break ended the show; it must not stop the next command too
}

void attract()
{
    if (!fileq.next) qinit(&fileq);
    if (!showdir[0] && !curdir(curdrive(), showdir, sizeof showdir)) showdir[0] = 0;
    char dir[sizeof showdir];
    std::memcpy(dir, showdir, sizeof dir);
    double delay = showdelay;
    FormItem items[] = {
        ftext(2, 1, "Folder of render files:", 0, 50, dir, sizeof dir),
        freal(2, 3, "Pause between pictures (seconds):", 0, &delay, 0, 3600),
        fbutton(2, 5, "Start", END_ACCEPT),
        fbutton(12, 5, "Cancel", END_CANCEL),
    };
    Form form = fform("Slide show", items, int16_t(sizeof items / sizeof items[0]));
    if (!formrun(&form)) return;
    showdelay = delay;
    show(dir, int16_t(delay));
}

}

}
