// render.cpp -- the render record stream: request block access, device start-up and
// selection, the record entry points, the render file writer and the name negotiation.
#include "render/render.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/rdisplay.h"
#include "drivers/rhard.h"
#include "pipeline/project.h"
#include "scene/shot.h"
#include "script/script.h"
#include "base/binio.h"
#include "services/drawdb.h"
#include "services/forms.h"
#include "services/outname.h"
#include "services/getutil.h"
#include "shell/menu.h"
#include "platform/platfile.h"
#include "platform/platio.h"
#include "drivers/display.h"
#include "services/drawing.h"
#include "drivers/keyboard.h"
#include "drivers/pointer.h"
#include "base/switcher.h"

namespace facet {

DeviceRequest rendreq;
RendEntry dispentry;
DeviceInfo *dispdev;
RendEntry hardentry;
DeviceInfo *harddev;
int16_t hardcopy;
int16_t hardok;
int16_t tofile;
int16_t rendconsole;
int16_t rendrestore;
int16_t redisplay;
FILE *rendfp;
char outname[OUTNAMELEN];
char rendbase[RENDBASELEN];

// The fixed identification block that opens every render file: 27 characters of signature,
// the layout letter W, and 12 fixed bytes.
const uint8_t rendsig[40] = {
    'F', 'A', 'C', 'E', 'T', ' ', 'R', 'E', 'N', 'D', 'E', 'R', ' ', 'F', 'I', 'L', 'E', ' ',
    'V', 'E', 'R', 'S', 'I', 'O', 'N', ' ', '1', 'W', '\r', '\n', 0x1A, 0, 0, 0, 0, 0, 0, 0,
    0, 0};

static const char DEVSUFFIX[] = " /fr";           // appended to every device name
static const char FILEPROMPT[] = "Render file name (without extension):";
static const char DEVPROMPT[] = "Output file name:";

// recbuf: the record being assembled plus any one-byte records waiting for it. It holds the
// largest record (181 bytes) with room to spare; waiting bytes that would not leave room are
// written first.
constexpr size_t RECBUFSIZE = 256;
static uint8_t recbuf[RECBUFSIZE];
static size_t recfill;

// The render file: written under a temporary name and renamed into place when its picture ended
// without a failure; rendfp is its stream. rendbegun: the picture's header went into it.
static PlatOut rendout;
static bool rendbegun;

// ---- links to the rest of the program ----

// One write of n bytes to the render file; 0 when it did not complete.
static int16_t rendwrite(FILE *fp, const void *p, size_t n)
{
    return platwrite(fp, p, n) == n;
}

[[noreturn]] static void rendfatal(const char *fmt, const char *arg)
{
    char text[120];
    std::snprintf(text, sizeof text, fmt, arg);
    kaboom(text);
}

// Every description rendinit made, for rendreset to free.
static std::vector<DeviceInfo *> infos;

static DeviceInfo *rendnewinfo()
{
    DeviceInfo *d = static_cast<DeviceInfo *>(alloc(sizeof(DeviceInfo)));
    *d = DeviceInfo{};
    infos.push_back(d);
    return d;
}

// Lets the user look at a console picture: any key, or a button pressed and released.
static void rendwaituser()
{
    int16_t key;
    PtrEvent ev;
    for (;;) {
        if (keyprobe(&key)) return;
        if (ptrprobe(&ev) && ev.buttons > 0) {
            for (;;)
                if (ptrprobe(&ev) && ev.buttons == 0) return;
        }
    }
}

// Redraws the command screen after a console picture.
static void rendscreen()
{
    dispclear();
    gclear();
    mbardraw();
    upcmdl();
    drawbackground(1);
    changewin();
}

// ---- sending and recording ----

static void send(int16_t code)
{
    rendreq.code = code;
    if (curentry) curentry(&rendreq);
}

// A render file is being written for the selected device.
static bool recording()
{
    return rendfp && !(hardcopy == 1 && curdev && curdev->ownout);
}

static void flushrec()
{
    if (recfill && !rendwrite(rendfp, recbuf, recfill)) ioerror = 1;
    recfill = 0;
}

// Appends one record (tag and payload) to recbuf; all but one-byte records are written at once.
static void record(const uint8_t *bytes, size_t n)
{
    if (!recording()) return;
    if (recfill + n > RECBUFSIZE) flushrec();
    std::memcpy(recbuf + recfill, bytes, n);
    recfill += n;
    if (n > 1) flushrec();
}

static void record1(uint8_t tag) { record(&tag, 1); }

// Encoders writing into a small stack buffer.
struct Rec {
    uint8_t b[RECBUFSIZE];
    size_t n = 0;
    void u8(uint8_t v) { b[n++] = v; }
    void i16(int16_t v) { binpokele(b + n, uint16_t(v), 2); n += 2; }
    void d(double v) { binpoked(b + n, v); n += 8; }
};

static int16_t clampn(int16_t n) { return n < 0 ? 0 : n > MAXVERT ? MAXVERT : n; }

// ---- devices ----

int16_t rendinit(RendEntry entry, void *param)
{
    devselect(entry, curdev);
    reqputptr(&rendreq, INITOFF_PARAM, param);
    int16_t f = reqget16(&rendreq, INITOFF_FLAGS);
    if (rendconsole) f |= INIT_CONSOLE;
    if (rendrestore) f |= INIT_RESTORE;
    if (hardcopy == 1) f |= INIT_HARD;
    reqput16(&rendreq, INITOFF_FLAGS, f);
    send(REQ_INIT);
    int16_t a = reqget16(&rendreq, INITOFF_FLAGS);
    if (a & INIT_FAILED) rendfatal("A render device could not be started.", nullptr);
    if (((a & INIT_HARD) ? 1 : 0) != (hardcopy == 1 ? 1 : 0))
        rendfatal("The render device is not a %s device.", hardcopy == 1 ? "hard-copy" : "display");

    DeviceInfo *d = rendnewinfo();
    d->flags = a;
    d->xres = reqget16(&rendreq, INITOFF_XRES);
    d->yres = reqget16(&rendreq, INITOFF_YRES);
    d->aspnum = reqgetu16(&rendreq, INITOFF_ASPNUM);
    d->aspden = reqgetu16(&rendreq, INITOFF_ASPDEN);
    d->cmapsize = reqget16(&rendreq, INITOFF_CMAPSIZE);
    d->maxint = reqget16(&rendreq, INITOFF_MAXINT);
    d->shades = reqget16(&rendreq, INITOFF_SHADES);
    d->aspect = (double(d->aspnum) / double(d->aspden)) * (double(d->xres) / double(d->yres));
    d->ownout = (a & INIT_OWNOUT) ? 1 : 0;
    std::memset(d->devname, 0, DEVNAMELEN);
    const char *name = static_cast<const char *>(reqgetptr(&rendreq, INITOFF_NAME));
    if ((a & INIT_NAME) && name) std::strncpy(d->devname, name, 64);
    std::strcat(d->devname, DEVSUFFIX);
    devselect(entry, d);
    return 1;
}

static void *hardparam;   // the hard-copy device's start parameter (null: its defaults)

void rendhardparam(void *param) { hardparam = param; }

void rendsetup()
{
    rendconsole = 1;
    rendrestore = 1;
    hardcopy = 1;
    rendinit(rhardentry, hardparam);
    hardentry = curentry;
    harddev = curdev;
    hardok = 1;
    hardcopy = 0;
    rendinit(rdispentry, nullptr);
    dispentry = curentry;
    dispdev = curdev;
    rendsdisp();
}

void rendsdisp()
{
    hardcopy = 0;
    devselect(dispentry, dispdev);
    tofile = 0;
}

void rendshard()
{
    hardcopy = 1;
    devselect(hardentry, harddev);
    tofile = (harddev && harddev->ownout == 0) ? 1 : 0;
}

// ---- one picture ----

void rendstart()
{
    reqput16(&rendreq, 0, redisplay ? 1 : 0);
    send(REQ_START);
    if (!rendfp || (hardcopy == 1 && curdev->ownout)) return;
    rendbegun = true;
    if (!rendwrite(rendfp, rendsig, sizeof rendsig)) {
        ioerror = 1;
        return;
    }
    Rec h;
    std::memcpy(h.b, curdev->devname, DEVNAMELEN);
    h.n = DEVNAMELEN;
    h.u8(0);                                           // reserved byte
    h.u8((curdev->cmapsize & 0x7FFF) == 0 ? 4 : 3);    // revision
    h.i16(curdev->xres);
    h.i16(curdev->yres);
    h.i16(curdev->cmapsize);
    h.i16(curdev->maxint);
    h.i16(curdev->shades);
    h.i16(int16_t(curdev->aspden));
    h.i16(int16_t(curdev->aspnum));
    h.i16(0);                                          // reserved word
    if (!rendwrite(rendfp, h.b, h.n)) ioerror = 1;
    recfill = 0;
}

void rendclear()
{
    send(REQ_CLEAR);
    record1(6);
}

void rendcmapb()
{
    send(REQ_CMAPB);
    record1(7);
}

void rendcmape()
{
    send(REQ_CMAPE);
    record1(9);
}

void rendcmap(int16_t index, int16_t red, int16_t green, int16_t blue)
{
    reqput16(&rendreq, 0, index);
    reqput16(&rendreq, 2, red);
    reqput16(&rendreq, 4, green);
    reqput16(&rendreq, 6, blue);
    send(REQ_CMAP);
    Rec r;
    r.u8(8);
    r.i16(index);
    r.i16(red);
    r.i16(green);
    r.i16(blue);
    record(r.b, r.n);
}

void rendcrange(double ambient, double shademin, double shademax, int16_t normalise,
                double bgred, double bggreen, double bgblue)
{
    reqputd(&rendreq, 0, shademin);
    reqputd(&rendreq, 8, shademax);
    reqput16(&rendreq, 16, normalise);
    reqputd(&rendreq, 18, bgred);
    reqputd(&rendreq, 26, bggreen);
    reqputd(&rendreq, 34, bgblue);
    reqputd(&rendreq, 42, ambient);
    send(REQ_CRANGE);
    Rec r;
    r.u8(12);
    r.d(shademin);
    r.d(shademax);
    r.i16(normalise);
    r.d(bgred);
    r.d(bggreen);
    r.d(bgblue);
    r.d(ambient);
    record(r.b, r.n);
}

// The vertices of a polygon record, x and y of each in turn.
static void putxy(Rec &r, const int16_t *x, const int16_t *y, int n)
{
    for (int i = 0; i < n; i++) {
        r.i16(x[i]);
        r.i16(y[i]);
    }
}

void rendpoly(const PolyRecord *p)
{
    polyput(&rendreq, p);
    send(REQ_POLY);
    Rec r;
    r.u8(10);
    r.i16(p->flags);
    r.i16(p->colour);
    r.i16(p->colour2);
    r.i16(p->n);
    putxy(r, p->x, p->y, clampn(p->n));
    record(r.b, r.n);
}

void rendcpoly(const ColourPolyRecord *p)
{
    cpolyput(&rendreq, p);
    send(REQ_CPOLY);
    Rec r;
    r.u8(13);
    r.i16(p->flags);
    for (double c : {p->red, p->green, p->blue, p->red2, p->green2, p->blue2, p->shade}) r.d(c);
    r.i16(p->n);
    int n = clampn(p->n);
    putxy(r, p->x, p->y, n);
    if (p->flags & CPOLY_VSHADE)
        for (int i = 0; i < n; i++) r.d(p->vshade[i]);
    record(r.b, r.n);
}

// Throws the render file away; an older file of its name stays as it was. `say`: tell the user.
static void dropfile(bool say)
{
    if (!rendfp) return;
    platabandon(rendout);
    rendfp = nullptr;
    recfill = 0;
    rendbegun = false;
    if (say) message(platnotwritten(rendout, "render").c_str());
}

// Puts the finished render file in place, or, when a write failed, keeps the older one.
static void closefile()
{
    if (ioerror || !rendbegun) return dropfile(true);
    rendfp = nullptr;
    recfill = 0;
    rendbegun = false;
    if (!platcommit(rendout)) {
        ioerror = 1;
        message(platnotwritten(rendout, "render").c_str());
    }
}

void rendabandon() { dropfile(true); }

int16_t rendend(int16_t wait)
{
    if (rendconsole && hardcopy == 0 && !scriptrunning() && wait) rendwaituser();
    reqput16(&rendreq, 0, 0);
    send(REQ_END);
    int16_t ok = (reqget16(&rendreq, 0) & END_FAILED) == 0;
    if (rendrestore && hardcopy == 0) rendscreen();
    if (recording()) {
        flushrec();
        closefile();
    }
    return ok && !ioerror;
}

void rendterm()
{
    dropfile(false);
    send(REQ_TERM);
}

void rendreset()
{
    if (rendfp) platclose(rendfp);
    for (DeviceInfo *d : infos) memfree(d);
    infos.clear();
    rendreq = {};
    dispentry = hardentry = nullptr;
    hardparam = nullptr;
    dispdev = harddev = nullptr;
    devselect(nullptr, nullptr);
    hardcopy = hardok = tofile = rendconsole = rendrestore = redisplay = 0;
    rendfp = nullptr;
    recfill = 0;
    outname[0] = rendbase[0] = 0;
}

void rendview()
{
    if (!rendconsole || hardcopy != 0) return;
    redisplay = 1;
    rendstart();
    redisplay = 0;
    rendend(1);
}

// ---- output name negotiation ----

// Phase 1: the render file. 0 when a script's name could not be created.
static int16_t choosefile()
{
    if (!tofile) return 1;
    if (scriptarg && !outscriptbase(rendbase, RENDBASELEN)) return 0;
    for (;;) {
        bool fromscript = scriptarg != nullptr;
        if (!fromscript && !outnameform(FILEPROMPT, rendbase, RENDBASELEN, 50)) return 1;
        if (!outfull(outname, OUTNAMELEN, rendbase, RENDEXT)) {
            if (!fromscript) continue;
            scriptarg = nullptr;
            return 0;
        }
        dropfile(false);
        if (platoutopen(rendout, outname)) {
            rendfp = rendout.fp;
            reqput16(&rendreq, 0, FN_FILE);
            scriptarg = nullptr;
            return 1;
        }
        message(platnotcreated(rendout, "render").c_str());
        if (fromscript) {
            scriptarg = nullptr;
            return 0;
        }
    }
}

static int16_t askdevice();

// A picture abandoned after its render file was made leaves no empty file behind.
static int16_t abandon()
{
    dropfile(false);
    return 0;
}

int16_t rendfname()
{
    outbase(rendbase, RENDBASELEN);
    reqput16(&rendreq, 0, 0);
    if (!choosefile()) return 0;
    return askdevice() ? 1 : abandon();
}

// Phase 2: the device's own name question. 0 when the device refused.
static int16_t askdevice()
{
    reqputptr(&rendreq, 2, rendbase);
    reqputptr(&rendreq, 10, const_cast<char *>(DEVPROMPT));
    reqput16(&rendreq, 0, int16_t(reqget16(&rendreq, 0) | FN_FIRST));
    send(REQ_FNAME);
    while (reqget16(&rendreq, 0) & FN_ASK) {
        if (!(reqget16(&rendreq, 0) & FN_FIRST)) reqputptr(&rendreq, 10, const_cast<char *>(DEVPROMPT));
        int16_t f = rendfp ? FN_FILE : 0;
        const char *prompt = static_cast<const char *>(reqgetptr(&rendreq, 10));
        if (!prompt) prompt = DEVPROMPT;
        size_t len = std::strlen(prompt);
        if (len > 70) {
            len = 48;
            prompt = DEVPROMPT;
        } else if (len < 48) {
            len = 48;
        }
        if (scriptarg) {
            if (!outscriptbase(rendbase, RENDBASELEN)) return 0;
        } else if (!outnameform(prompt, rendbase, RENDBASELEN, int16_t(len + 2))) {
            f |= FN_CANCEL;
        }
        reqput16(&rendreq, 0, f);
        send(REQ_FNAME);
        scriptarg = nullptr;
        if (reqget16(&rendreq, 0) & FN_REFUSE) {
            const char *why = static_cast<const char *>(reqgetptr(&rendreq, 6));
            message(why ? why : "The output device refused the name.");
            break;
        }
    }
    return (reqget16(&rendreq, 0) & FN_REFUSE) ? 0 : 1;
}

}
