// render.h -- RENDER: the render record stream. Every picture leaves the program through
// these entry points: each record goes to the selected render device through the one request
// block and, while a render file is open, is appended to that file. The rendering pass, the
// Mandelbrot explorer and replay send records; menus, scripts and attract mode start and end
// pictures and choose the device; the start-up services call rendsetup once.
//
// The request block keeps the fixed byte layout of the device protocol: a 16-bit code and a
// 180-byte parameter area, little-endian. Pointers do not fit a 32-bit slot here, so a pointer
// field at parameter offset k is held in ptrs[k / 2] (its bytes in the area stay unused); use
// reqputptr / reqgetptr. Everything else goes through the field accessors below.
#pragma once
#include <cstdint>
#include <cstdio>
#include "platform/dirsearch.h"

namespace facet {

// Request codes (a record's tag in the render file is its code minus 2000).
enum : int16_t {
    REQ_INIT = 2001, REQ_START = 2002, REQ_END = 2003, REQ_TERM = 2004,
    REQ_CLEAR = 2006, REQ_CMAPB = 2007, REQ_CMAP = 2008, REQ_CMAPE = 2009,
    REQ_POLY = 2010, REQ_FNAME = 2011, REQ_CRANGE = 2012, REQ_CPOLY = 2013,
};

// Flags of request 2001: in (bits 0, 1, 5) and out (bits 2..5).
enum : int16_t {
    INIT_CONSOLE = 0x01, INIT_RESTORE = 0x02, INIT_FAILED = 0x04,
    INIT_OWNOUT = 0x08, INIT_NAME = 0x10, INIT_HARD = 0x20,
};

// Answer of request 2003 (offset 0): the device could not write the picture.
constexpr int16_t END_FAILED = 0x01;

// Flags of request 2011 (see rendfname).
enum : int16_t {
    FN_FIRST = 0x01,     // in: first question of this picture; out: the prompt is the device's own
    FN_CANCEL = 0x02,    // in: the user cancelled the name form
    FN_FILE = 0x04,      // in: a render file is being written
    FN_ASK = 0x08,       // out: ask the user for a name and send the request again
    FN_REFUSE = 0x10,    // out: the device refuses (message pointer at offset 6)
};

constexpr int REQPARM = 180;          // size of the parameter area
constexpr int MAXVERT = 10;           // vertices a polygon record holds
constexpr int DEVNAMELEN = 70;        // device-name field, NUL included
constexpr int RENDBASELEN = PLATPATHMAX;  // rendbase buffer, NUL included: the longest path
constexpr int OUTNAMELEN = PLATPATHMAX;   // outname buffer, NUL included: the longest path
constexpr const char *RENDEXT = ".frn"; // render-file extension

// The render request block.
struct DeviceRequest {
    int16_t code;                // request code 2001..2013
    uint8_t parm[REQPARM];       // parameter area, byte layout of the protocol
    void *ptrs[REQPARM / 2];     // pointer fields, by parameter offset / 2
};

// A device's entry procedure: answers the request in the same block.
using RendEntry = void (*)(DeviceRequest *req);

// Polygon with a colour-map index (48 bytes in the parameter area).
struct PolyRecord {
    int16_t flags;               // 4 / 8: first / second image of a superimposed stereo pair
    int16_t colour;              // colour-map index
    int16_t colour2;             // second index; callers send colour again
    int16_t n;                   // vertices in use, 0..10
    int16_t x[MAXVERT];          // vertex x, device pixels
    int16_t y[MAXVERT];          // vertex y, device pixels
};

// Polygon with a direct colour (180 bytes in the parameter area).
struct ColourPolyRecord {
    int16_t flags;               // bit 4 (0x10): vshade holds per-vertex shades
    double red, green, blue;     // colour triple
    double red2, green2, blue2;  // second triple; callers send the first again
    double shade;                // shade of the polygon
    int16_t n;                   // vertices in use, 0..10
    int16_t x[MAXVERT];          // vertex x, device pixels
    int16_t y[MAXVERT];          // vertex y, device pixels
    double vshade[MAXVERT];      // per-vertex shades when flags bit 4 is set
};
constexpr int16_t CPOLY_VSHADE = 0x10;

// Description of one device, built by rendinit and kept for the whole run.
struct DeviceInfo {
    int16_t flags;               // the device's answer flags to request 2001
    int16_t xres, yres;          // picture size in pixels
    uint16_t aspnum, aspden;     // width-to-height ratio of one pixel
    double aspect;               // picture aspect: (aspnum / aspden) * (xres / yres)
    int16_t cmapsize;            // bits 0..14 colour-map entries (0 direct colour), bit 15 stereo overlay
    int16_t maxint;              // largest colour component
    int16_t shades;              // shades per colour
    int16_t ownout;              // nonzero when the device makes its own output
    char devname[DEVNAMELEN];    // device name with the fixed suffix
};

// Owned globals.
extern DeviceRequest rendreq;            // the one request block
extern RendEntry curentry;               // selected device
extern DeviceInfo *curdev;
extern RendEntry dispentry;              // display device
extern DeviceInfo *dispdev;
extern RendEntry hardentry;              // hard-copy device (null when none)
extern DeviceInfo *harddev;
extern int16_t hardcopy;                 // 1 while the hard-copy device is selected
extern int16_t hardok;                   // nonzero when a hard-copy device exists
extern int16_t tofile;                   // the next picture is also written to a render file
extern int16_t rendconsole;              // display pictures replace the command screen
extern int16_t rendrestore;              // the command screen is redrawn after each display picture
extern int16_t redisplay;                // set only while rendview sends its start request
extern FILE *rendfp;                     // the render file being written, null when none
extern char outname[OUTNAMELEN];         // full name of the output file being written
extern char rendbase[RENDBASELEN];       // base name of the render file, no extension
extern const uint8_t rendsig[40];        // identification block opening every render file

// Field access to the parameter area (offsets from its start; little-endian).
int16_t reqget16(const DeviceRequest *r, int off);
uint16_t reqgetu16(const DeviceRequest *r, int off);
double reqgetd(const DeviceRequest *r, int off);
void *reqgetptr(const DeviceRequest *r, int off);
void reqput16(DeviceRequest *r, int off, int16_t v);
void reqputu16(DeviceRequest *r, int off, uint16_t v);
void reqputd(DeviceRequest *r, int off, double v);
void reqputptr(DeviceRequest *r, int off, void *p);
void polyput(DeviceRequest *r, const PolyRecord *p);   // whole 48-byte record at offset 0
void polyget(const DeviceRequest *r, PolyRecord *p);
void cpolyput(DeviceRequest *r, const ColourPolyRecord *p); // whole 180-byte record at offset 0
void cpolyget(const DeviceRequest *r, ColourPolyRecord *p);

// Devices
int16_t rendinit(RendEntry entry, void *param); // start one device (hardcopy set to its kind); always 1
void rendhardparam(void *param);         // before rendsetup: the hard-copy device's parameter
                                         // (drivers/rhard.h RhardConfig, kept by the caller)
void rendsetup();                        // start-up: both devices started, hardok set, display selected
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
int16_t rendend(int16_t wait);           // end of a picture: console wait, screen restore, file closed;
                                         // 1 when the device and the render file took it all
void rendterm();                         // program end: throws away a file left open, ends the device
void rendabandon();                      // end of a pass: a render file whose picture never ended is
                                         // thrown away (the older file kept) and the user told
void rendview();                         // shows the last console picture again (F1, button 2)
void rendreset();                        // tests: all as at the start; frees what rendinit made

}
