// render.h -- RENDER: the render record stream. Every picture leaves the program through
// these entry points: each record goes to the selected render device through the one request
// block and, while a render file is open, is appended to that file. The rendering pass, the
// Mandelbrot explorer and replay send records; menus, scripts and attract mode start and end
// pictures and choose the device; the start-up services call rendsetup once.
// The request block, its codes and records are the device contract (drivers/devices.h).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "drivers/devices.h"
#include "platform/dirsearch.h"

namespace facet {

constexpr int RENDBASELEN = PLATPATHMAX;  // rendbase buffer, NUL included: the longest path
constexpr int OUTNAMELEN = PLATPATHMAX;   // outname buffer, NUL included: the longest path
constexpr const char *RENDEXT = ".frn"; // render-file extension

// The user's side of the name negotiation, installed by startup() and the test kit (services/outname
// gives it). Where a hook is unset the answer is: no default name, no script, the form cancelled.
struct RendAsk {
    void (*base)(char *base, size_t n);            // the default base name
    int16_t (*given)();                            // a script named the output
    int16_t (*take)(char *base, size_t n);         // copies the script's name; 0 after a message
    void (*drop)();                                // the script's name is used up
    int (*form)(const char *prompt, char *base, int16_t size, int16_t width);  // asks; 0 cancelled
    int16_t (*full)(char *out, size_t n, const char *base, const char *ext);   // base + ext; 0 after a message
};

struct PicSink;

// Owned globals.
extern RendAsk rendask;
extern const PicSink rendsink;           // the stream as the rendering pass's picture sink
extern int16_t rendfailed;               // the picture since rendstart failed: a render-file write
                                         // or rendfail; its render file is not kept
extern void (*rendredraw)();             // redraws the command screen after a console picture (null: none)
extern int16_t hardcopy;                 // 1 while the hard-copy device is selected
extern int16_t hardok;                   // nonzero when a hard-copy device exists
extern int16_t tofile;                   // the next picture is also written to a render file
extern int16_t rendconsole;              // display pictures replace the command screen
extern int16_t rendrestore;              // the command screen is redrawn after each display picture
extern FILE *rendfp;                     // the render file being written, null when none
extern char outname[OUTNAMELEN];         // full name of the output file being written
extern const uint8_t rendsig[40];        // identification block opening every render file

// Devices
int16_t rendinit(RendEntry entry, void *param); // start one device (hardcopy set to its kind); always 1
struct RhardConfig;
void rendsetup(const RhardConfig *hard); // start-up: both devices started (hard: the hard-copy
                                         // device's size, null its own), hardok set, display selected
void rendstarthard(void *param);         // the hard-copy device alone started (hardentry, harddev, hardok)
const DeviceInfo *rendharddev();         // the hard-copy device's description (null: none)
void rendsdisp();                        // select the display device (render file off)
void rendshard();                        // select the hard-copy device (render file on unless ownout)

// One picture: rendfname?, rendstart, rendclear, colour map or range, polygons, rendend.
int16_t rendfname();                     // render file and device name negotiation; 0 abandons the picture
void rendstart();                        // start of a picture; writes the render-file header
void rendclear();
void rendcmapb();
void rendcmap(int16_t index, int16_t red, int16_t green, int16_t blue);
void rendcmape();
void rendcrange(double ambient, double shademin, double shademax, int16_t normalise,
                double bgred, double bggreen, double bgblue);
void rendpoly(const PolyRecord *p);
void rendcpoly(const ColourPolyRecord *p);
void rendfail();                         // the sender cannot complete the picture (rendend keeps no
                                         // file, and tells the device to keep none of it)
int16_t rendend(int16_t wait);           // end of a picture: console wait, screen restore, file closed;
                                         // 1 when the device and the render file took it all
                                         // (rendfailed clear)
void rendterm();                         // program end: throws away a file left open, ends the device
void rendabandon();                      // end of a pass: a render file whose picture never ended is
                                         // thrown away (the older file kept) and the user told
void rendview();                         // shows the last console picture again (F1, button 2)
void rendsetwait(int16_t on);            // 0: console pictures do not wait for the user and stay
                                         // up after rendend until rendback (scripts)
int16_t rendkept();                      // 1 while such a picture is up in place of the command screen
void rendback();                         // the command screen again after a picture left up
void rendreset();                        // tests: all as at the start; frees what rendinit made

}
