// promptline.cpp -- GETUTIL: the prompt line (context texts, the prompt stack, the drawing name at
// the right end) and the status field (memory share and time of day) on the menu bar row.
#include "ui/promptline.h"
#include "ui/promptline_int.h"
#include "services/drawdb.h"
#include "drivers/display.h"
#include "base/flags.h"
#include "platform/sysroutines.h"
#include "base/strutil.h"
#include "base/switcher.h"
#include "base/notify.h"
#include <cstdio>
#include <cstring>

namespace facet {

PromptState promptstate;


static Queue promptq = {nullptr, nullptr};      // prompt stack, first element shown
static Queue contextq = {nullptr, nullptr};     // context texts shown before the prompt (text at byte 12)
static int16_t shownhour = -1, shownmin = -1;   // time last shown in the status field
static char shownwhat[40];                      // the shot and destination last shown
static constexpr int16_t barend = 24;           // the menu bar's titles lie left of this column

static const char *const defname = "untitled";      // shown when the drawing has no file name
static const char *const timefmt = "%02d:%02d";     // status field while paging
static const char *const memtimefmt = "%3d%% %02d:%02d";  // status field: memory share and time

// Elements of the two queues: the link, then (context texts only) the owner's word, then the text.
struct PromptItem {
    Queue link;
    char text[2];
};
struct ContextItem {
    Queue link;
    int32_t owner;
    char text[2];
};

static void qready(Queue *q)
{
    if (q->next == nullptr)
        qinit(q);
}

static int16_t len16(const char *s) { return (int16_t)std::strlen(s); }

void sprompt(const char *text)
{
    if (batch && promptstate.promptwatch) {
        promptstate.promptwatch(text);
        return;
    }
    if (batch) {
        notebatchline(text);
        return;
    }
    qready(&promptq);
    size_t n = std::strlen(text);
    PromptItem *p = (PromptItem *)alloc(offsetof(PromptItem, text) + n + 2);
    std::memcpy(p->text, text, n + 1);
    qpush(&promptq, p);
    upcmdl();
}

void eprompt()
{
    if (batch)
        return;
    qready(&promptq);
    if (void *p = qremove(&promptq)) {
        memfree(p);
        upcmdl();
    }
}

static void ctxadd(const char *text, int32_t owner)
{
    qready(&contextq);
    size_t n = std::strlen(text);
    ContextItem *c = (ContextItem *)alloc(offsetof(ContextItem, text) + n + 2);
    c->owner = owner;
    std::memcpy(c->text, text, n + 1);
    qinsert(&contextq, c);
    if (!batch && dispstate.dispon)
        upcmdl();
}

void ctxpush(const char *text) { ctxadd(text, 0); }

void ctxpop()
{
    qready(&contextq);
    if (contextq.prev == &contextq)
        return;
    Queue *last = contextq.prev;
    last->prev->next = &contextq;
    contextq.prev = last->prev;
    memfree(last);
    if (!batch && dispstate.dispon)
        upcmdl();
}

// A notice is a context text owned by its kind: it replaces the last notice of that kind and
// stays until ctxclear. In batch mode it is a prompt line.
static ContextItem *noticeof(int16_t kind)
{
    qready(&contextq);
    for (Queue *q = contextq.next; q != &contextq; q = q->next)
        if (((ContextItem *)q)->owner == kind)
            return (ContextItem *)q;
    return nullptr;
}

static void ctxunlink(Queue *q)
{
    q->prev->next = q->next;
    q->next->prev = q->prev;
    memfree(q);
}

void ctxnotice(const char *text, int16_t kind)
{
    if (batch) {
        sprompt(text);
        return;
    }
    if (ContextItem *old = noticeof(kind))
        ctxunlink(&old->link);
    ctxadd(text, kind);
}

void ctxclear()
{
    int16_t gone = 0;
    for (int16_t k = NOTE_PICTURE; k <= NOTE_FILM; k++)
        if (ContextItem *old = noticeof(k)) {
            ctxunlink(&old->link);
            gone = 1;
        }
    if (gone && !batch && dispstate.dispon)
        upcmdl();
}

// Writes one text of the prompt line at x, starting afresh when it would reach the last column.
static int16_t promptput(int16_t x, const char *text)
{
    int16_t row = (int16_t)(screen->rows - 1);
    int16_t w = (int16_t)(len16(text) + 2);
    if (x + w >= screen->cols) {
        disptext(0, row, 0, screen->cols, "");
        x = 0;
    }
    disptext(x, row, 0, 0, text);
    return (int16_t)(x + w);
}

// The part of a path after its last '/', '\' or ':'.
static const char *basepart(const char *path)
{
    const char *b = path;
    for (const char *p = path; *p; p++)
        if (*p == '/' || *p == '\\' || *p == ':')
            b = p + 1;
    return b;
}

void upcmdl()
{
    if (batch || screen == nullptr || !dispstate.dispon)
        return;
    qready(&contextq);
    qready(&promptq);
    int16_t row = (int16_t)(screen->rows - 1);
    disptext(0, row, 0, screen->cols, "");
    int16_t x = 0;
    for (Queue *q = contextq.prev; q != &contextq; q = q->prev)
        x = promptput(x, ((ContextItem *)q)->text);
    if (promptq.next != &promptq)
        x = promptput(x, ((PromptItem *)promptq.next)->text);
    promptstate.promptend = x;
    const char *name = defname;
    int16_t width = 10;
    const char *file = curdwg ? curdwg->name : nullptr;
    if (file && *file) {
        name = basepart(file);
        // The field ends before the extension, so the dot and the extension fall outside it.
        const char *dot = std::strrchr(name, '.');
        width = dot ? (int16_t)(dot - name) : len16(name);
    }
    if (width > screen->cols)
        width = screen->cols;
    if (width > 0)
        disptext((int16_t)(screen->cols - width), row, 0, width, name);
}

// The shot and where pictures go, right-aligned just before the clock; redrawn when changed.
static void drawwhat(int16_t force)
{
    char what[sizeof shownwhat] = "";
    if (promptstate.statuswhat)
        promptstate.statuswhat(what, sizeof what);
    if (!force && std::strcmp(what, shownwhat) == 0)
        return;
    int16_t room = (int16_t)(sizeof shownwhat - 1);
    int16_t left = (int16_t)(screen->cols - 12 - room);
    if (left < barend)
        return;   // the menu bar leaves no room
    disptext(left, 0, 0, room, "");
    int16_t n = len16(what);
    disptext((int16_t)(screen->cols - 13 - n), 0, 0, 0, what);
    std::memcpy(shownwhat, what, sizeof shownwhat);
}

static void nowhm(int16_t *hour, int16_t *minute)
{
    int32_t t = dostime();
    *hour = (int16_t)((t >> 24) & 0xFF);
    *minute = (int16_t)((t >> 16) & 0xFF);
}

int16_t statusstale()
{
    if (batch || screen == nullptr || !dispstate.dispon)
        return 0;
    char what[sizeof shownwhat] = "";
    if (promptstate.statuswhat)
        promptstate.statuswhat(what, sizeof what);
    int16_t hour, minute;
    nowhm(&hour, &minute);
    return std::strcmp(what, shownwhat) != 0 || hour != shownhour || minute != shownmin || memstate.memchanged;
}

void drawbackground(int16_t force)
{
    if (batch || screen == nullptr || !dispstate.dispon)
        return;
    drawwhat(force);
    int16_t hour, minute;
    nowhm(&hour, &minute);
    if (!force && hour == shownhour && minute == shownmin && !memstate.memchanged)
        return;
    int64_t room = membudget() + memstate.mempeak - memstate.memreserve;
    int64_t share = room > 0 ? (int64_t)memstate.memused * 100 / room : 0;
    if (share < 0)
        share = 0;
    shownhour = hour;
    shownmin = minute;
    char field[32];
    if (memstate.pagingon)
        std::snprintf(field, sizeof field, timefmt, hour, minute);
    else
        std::snprintf(field, sizeof field, memtimefmt, (int)share, hour, minute);
    disptext((int16_t)(screen->cols - 12), 0, 0, 12, field);
    memstate.memchanged = 0;
}

}
