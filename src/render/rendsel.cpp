// rendsel.cpp -- the render devices: starting them, selecting the display or the hard-copy
// device, and ending them.
#include "render/render.h"
#include "render/render_int.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/switcher.h"
#include "drivers/rdisplay.h"
#include "drivers/rhard.h"

namespace facet {

int16_t hardcopy;
int16_t hardok;
int16_t tofile;
int16_t rendconsole;
int16_t rendrestore;

static const char DEVSUFFIX[] = " /fr";           // appended to every device name

// Ends the program through kaboom. A format without %s goes with a null arg, and text over 119
// characters is cut.
[[noreturn]] static void rendfatal(const char *fmt, const char *arg)
{
    char text[120];
    std::snprintf(text, sizeof text, fmt, arg);
    kaboom(text);
}

// Every description rendinit made, for rendreset to free.
static std::vector<DeviceInfo *> infos;

// The infos list owns the record. curdev, harddev and dispdev only borrow it, so none of them may
// be used once rendreset has freed the list.
static DeviceInfo *rendnewinfo()
{
    DeviceInfo *d = static_cast<DeviceInfo *>(alloc(sizeof(DeviceInfo)));
    *d = DeviceInfo{};
    infos.push_back(d);
    return d;
}

// hardcopy must hold the wanted kind before the call: it goes out as INIT_HARD and is checked
// against the answer.
int16_t rendinit(RendEntry entry, void *param)
{
    // rendsend goes to the selected device, so the entry is selected before its description
    // exists; the old curdev stands in until the answer is read.
    devselect(entry, curdev);
    reqputptr(&rendin.rendreq, INITOFF_PARAM, param);
    int16_t f = reqget16(&rendin.rendreq, INITOFF_FLAGS);
    if (rendconsole) f |= INIT_CONSOLE;
    if (rendrestore) f |= INIT_RESTORE;
    if (hardcopy == 1) f |= INIT_HARD;
    reqput16(&rendin.rendreq, INITOFF_FLAGS, f);
    reqput16(&rendin.rendreq, INITOFF_GRID, 0);
    rendsend(REQ_INIT);
    int16_t a = reqget16(&rendin.rendreq, INITOFF_FLAGS);
    if (a & INIT_FAILED) rendfatal("A render device could not be started.", nullptr);
    if (((a & INIT_HARD) ? 1 : 0) != (hardcopy == 1 ? 1 : 0))
        rendfatal("The render device is not a %s device.", hardcopy == 1 ? "hard-copy" : "display");

    DeviceInfo *d = rendnewinfo();
    d->flags = a;
    d->xres = reqget16(&rendin.rendreq, INITOFF_XRES);
    d->yres = reqget16(&rendin.rendreq, INITOFF_YRES);
    d->aspnum = reqgetu16(&rendin.rendreq, INITOFF_ASPNUM);
    d->aspden = reqgetu16(&rendin.rendreq, INITOFF_ASPDEN);
    d->cmapsize = reqget16(&rendin.rendreq, INITOFF_CMAPSIZE);
    d->maxint = reqget16(&rendin.rendreq, INITOFF_MAXINT);
    d->shades = reqget16(&rendin.rendreq, INITOFF_SHADES);
    // Pixel ratio times resolution ratio, in doubles so that no fraction is lost: 1/1 at 640 by
    // 480 gives 1.333.
    d->aspect = (double(d->aspnum) / double(d->aspden)) * (double(d->xres) / double(d->yres));
    d->ownout = (a & INIT_OWNOUT) ? 1 : 0;
    // Render files hold whole pixels: a device that records them gets whole pixels.
    int16_t grid = reqget16(&rendin.rendreq, INITOFF_GRID);
    d->grid = d->ownout && grid > 1 ? grid : 1;
    std::memset(d->devname, 0, DEVNAMELEN);
    const char *name = static_cast<const char *>(reqgetptr(&rendin.rendreq, INITOFF_NAME));
    // strncpy adds no NUL to a name of 64 characters or more; the cleared buffer supplies it for
    // strcat. With the 4-character suffix and its NUL, devname needs 69 bytes.
    if ((a & INIT_NAME) && name) std::strncpy(d->devname, name, 64);
    std::strcat(d->devname, DEVSUFFIX);
    devselect(entry, d);
    return 1;
}

void rendstarthard(void *param)
{
    hardcopy = 1;
    rendinit(rhardentry, param);
    rendin.hardentry = curentry;
    rendin.harddev = curdev;
    hardok = 1;
}

// Both console flags are set first because rendinit passes them to each device. hardcopy drops to
// 0 between the two starts, or the display would fail the kind check.
void rendsetup(const RhardConfig *hard)
{
    rendconsole = 1;
    rendrestore = 1;
    rendstarthard(const_cast<RhardConfig *>(hard));
    hardcopy = 0;
    rendinit(rdispentry, nullptr);
    rendin.dispentry = curentry;
    rendin.dispdev = curdev;
    rendsdisp();
}

const DeviceInfo *rendharddev() { return rendin.harddev; }

void rendsdisp()
{
    hardcopy = 0;
    devselect(rendin.dispentry, rendin.dispdev);
    tofile = 0;
}

void rendshard()
{
    hardcopy = 1;
    devselect(rendin.hardentry, rendin.harddev);
    // A device with its own output needs no render file: ownout 0 gives 1, while ownout 1 or no
    // hard-copy device gives 0.
    tofile = (rendin.harddev && rendin.harddev->ownout == 0) ? 1 : 0;
}

void rendterm()
{
    renddrop(false);
    rendsend(REQ_TERM);
}

// The selection is cleared along with the saved pointers, since curdev may still point at a freed
// description.
void rendreset()
{
    rendstreamreset();
    for (DeviceInfo *d : infos) memfree(d);
    infos.clear();
    rendin.dispentry = rendin.hardentry = nullptr;
    rendin.dispdev = rendin.harddev = nullptr;
    devselect(nullptr, nullptr);
    hardcopy = hardok = tofile = rendconsole = rendrestore = 0;
    rendnamereset();
}

}
