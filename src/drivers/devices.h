// devices.h -- DEVICES: the device contracts, below both the devices and the layers that drive
// them: the request blocks of the display, keyboard and pointer drivers, and the render request
// block with its codes, records and field accessors; the selected render device; the hook a
// device reports to the user through.
//
// The render request block keeps the fixed byte layout of the device protocol: a 16-bit code and
// a 188-byte parameter area (the colour polygon's face fields at its end), little-endian. Pointers do not fit a 32-bit slot here, so a pointer
// field at parameter offset k is held in ptrs[k / 2] (its bytes in the area stay unused); use
// reqputptr / reqgetptr. Everything else goes through the field accessors below.
#pragma once
#include <cstdint>
#include "drivers/keynames.h"

namespace facet {

// ---- display driver

// Request block of the display driver. A pointer argument (the text of function 8, the cursor
// shape of function 9) travels in arg, since a pointer does not fit two 16-bit words here.
struct DispReq {
    int16_t function;                   // 1..12
    int16_t p1, p2, p3, p4, p5, p6, p7, p8;   // parameters; the geometry answer of function 1
    uint8_t info[8];                    // info bytes answered by function 1
    void *param;                        // handed to dispinit, passed on to the driver
    const void *arg;                    // pointer argument of functions 8 and 9
};

using DispDriver = void (*)(DispReq *req);

// The display's geometry, filled by dispinit from the driver's answer to function 1.
// Row 0 is the menu bar, the last row the prompt line.
struct Screen {
    int16_t xdots, ydots;               // screen size in pixels
    int16_t cols, rows;                 // text columns and rows
    int16_t gwidth, gheight;            // size of the graphics area in pixels
    int16_t gleft, gtop;                // its left and top edge
    uint8_t info[8];                    // the driver's info bytes, unchanged ([3]: sample entry or 0)
    int16_t colwidth, rowheight;        // xdots / cols and ydots / rows, rounded up
};

// Pointer-cursor shape (68 bytes): a 16 x 16 picture, bit 15 of a row its leftmost pixel.
// Screen-mask bit 1 keeps the screen pixel, 0 paints it; where it paints, cursor-mask bit 1 is
// white and 0 black; where it keeps, cursor-mask bit 1 inverts the pixel.
struct CursorShape {
    int16_t hotx, hoty;                 // the point of the shape at the cursor position
    uint16_t screenmask[16];
    uint16_t cursormask[16];
};

// ---- keyboard driver

struct KeyReq {
    int16_t function;           // 1 initialise, 2 terminate, 3 poll
    int16_t avail;              // set by a poll: a key is available
    int16_t key;                // the key code
};

using KeyDriver = void (*)(KeyReq *req);

// The program's key coding (KeyReq.key): characters as they are, extended keys kext | scan code,
// the function keys from 501 on.
enum : int16_t {
    KEY_CTRLC = 3, KEY_BS = 8, KEY_TAB = 9, KEY_LF = 10, KEY_ENTER = 13, KEY_ESC = 27,
    KEY_UP = kext | scanup, KEY_DOWN = kext | scandown, KEY_LEFT = kext | scanleft,
    KEY_RIGHT = kext | scanright, KEY_HOME = kext | scanhome, KEY_END = kext | scanend,
    KEY_PGUP = kext | scanpgup, KEY_PGDN = kext | scanpgdn, KEY_SHIFTTAB = kext | scantab,
    KEY_F1 = 501, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10,
    KEY_ALTF1 = 511,
};

// ---- pointer driver

struct PtrReq {
    int16_t function;           // 1 initialise, 2 terminate, 3 poll
    int16_t x, y;               // raw position after a poll; the x and y ranges after function 1
    int16_t buttons;            // button state after a poll (bit 0 button 1, bit 1 button 2); <0 no event
    int16_t present;            // nonzero after function 1 when a device answered
    void *param;                // passed to ptrinit and handed to the driver
};

using PtrDriver = void (*)(PtrReq *req);

// A pointer event in screen pixels.
struct PtrEvent {
    int16_t x, y;
    int16_t buttons;
};

// ---- render devices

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

// Answer of request 2003 (at ENDOFF_ANSWER): the device could not write the picture.
constexpr int16_t END_FAILED = 0x01;

// Flags of request 2011 (see rendfname).
enum : int16_t {
    FN_FIRST = 0x01,     // in: first question of this picture; out: the prompt is the device's own
    FN_CANCEL = 0x02,    // in: the user cancelled the name form
    FN_FILE = 0x04,      // in: a render file is being written
    FN_ASK = 0x08,       // out: ask the user for a name and send the request again
    FN_REFUSE = 0x10,    // out: the device refuses (message pointer at offset 6)
};

constexpr int REQPARM = 188;          // size of the parameter area
constexpr int MAXVERT = 10;           // vertices a polygon record holds
constexpr int DEVNAMELEN = 70;        // device-name field, NUL included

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
    int16_t x[MAXVERT];          // vertex x, device units (see DeviceInfo.grid)
    int16_t y[MAXVERT];          // vertex y, device units
};

// Polygon with a direct colour (186 bytes in the parameter area).
struct ColourPolyRecord {
    int16_t flags;               // bit 4 (0x10): vshade holds per-vertex shades
    double red, green, blue;     // colour triple
    double red2, green2, blue2;  // second triple; callers send the first again
    double shade;                // shade of the polygon
    int16_t n;                   // vertices in use, 0..10
    int16_t x[MAXVERT];          // vertex x, device units (see DeviceInfo.grid)
    int16_t y[MAXVERT];          // vertex y, device units
    double vshade[MAXVERT];      // per-vertex shades when flags bit 4 is set
    // Not in render files: the drawing face (from 0) and the sides that lie on its edges.
    int32_t face;                // meaningful when edges has CPOLY_EDGESKNOWN
    uint16_t edges;              // bit k: side k -> k+1 lies on an edge of the face
    uint16_t creases;            // bit k: that edge is one two faces share (drawn light)
};
constexpr int16_t CPOLY_VSHADE = 0x10;
constexpr uint16_t CPOLY_EDGESKNOWN = 0x8000;

// Description of one device, built by rendinit and kept for the whole run.
struct DeviceInfo {
    int16_t flags;               // the device's answer flags to request 2001
    int16_t xres, yres;          // picture size in pixels
    int16_t grid;                // device units per pixel along each axis: vertices are sent in
                                 // 1/grid pixel steps. 1 but for a device that makes its own
                                 // output, since render files hold whole pixels.
    uint16_t aspnum, aspden;     // width-to-height ratio of one pixel
    double aspect;               // picture aspect: (aspnum / aspden) * (xres / yres)
    int16_t cmapsize;            // bits 0..14 colour-map entries (0 direct colour), bit 15 stereo overlay
    int16_t maxint;              // largest colour component
    int16_t shades;              // shades per colour
    int16_t ownout;              // nonzero when the device makes its own output
    char devname[DEVNAMELEN];    // device name with the fixed suffix
};

// The byte layouts of the parameter area, one per request (offsets from its start). Whoever
// writes a field and whoever reads it name it here.
enum : int {
    STARTOFF_REDISPLAY = 0,                 // 2002: 1 when the last picture is shown again
    ENDOFF_ANSWER = 0,                      // 2003: the device's answer (END_FAILED)
    ENDOFF_ABANDON = 2,                     // 2003, in: 1 when the sender could not complete the
                                            // picture (the device keeps none of it)
    CMAPOFF_INDEX = 0, CMAPOFF_RED = 2, CMAPOFF_GREEN = 4, CMAPOFF_BLUE = 6,   // 2008
    // 2011, the name negotiation: flags both ways (FN_*), the base name offered, the refusal's
    // text and the device's prompt (pointer fields)
    FNOFF_FLAGS = 0, FNOFF_BASE = 2, FNOFF_REFUSAL = 6, FNOFF_PROMPT = 10,
    // 2012, the colour range: shade range, normalise, background red, green, blue, ambient
    CRANGEOFF_MIN = 0, CRANGEOFF_MAX = 8, CRANGEOFF_NORMALISE = 16, CRANGEOFF_BG = 18,
    CRANGEOFF_AMBIENT = 42,
    // 2010, PolyRecord: words, then the x and the y of each vertex
    POLYOFF_FLAGS = 0, POLYOFF_COLOUR = 2, POLYOFF_COLOUR2 = 4, POLYOFF_N = 6, POLYOFF_X = 8,
    POLYOFF_Y = 28,
    // 2013, ColourPolyRecord: flags, seven doubles (the two triples, the shade), the vertex
    // count, x, y, the vertex shades, the face (low word, high word), its edges and creases
    CPOLYOFF_FLAGS = 0, CPOLYOFF_COLOURS = 2, CPOLYOFF_N = 58, CPOLYOFF_X = 60, CPOLYOFF_Y = 80,
    CPOLYOFF_VSHADE = 100, CPOLYOFF_FACE = 180, CPOLYOFF_EDGES = 184,
    CPOLYOFF_CREASES = 186,
};

// A render file's record tag is its request's code minus 2000: writer and player both use this.
constexpr int rectag(int16_t code) { return code - 2000; }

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
void cpolyput(DeviceRequest *r, const ColourPolyRecord *p); // whole 186-byte record at offset 0
void cpolyget(const DeviceRequest *r, ColourPolyRecord *p);

// The answer to request 2001: flags, picture size, pixel aspect (always 1/1 here), colour-map
// size, largest component, shades, device name, device units per pixel (0 or 1: whole
// pixels); at the offsets INITOFF_* name. reqputinit answers whole pixels.
enum : int {
    INITOFF_FLAGS = 0, INITOFF_XRES = 2, INITOFF_YRES = 4, INITOFF_ASPNUM = 6, INITOFF_ASPDEN = 8,
    INITOFF_CMAPSIZE = 10, INITOFF_MAXINT = 12, INITOFF_SHADES = 14, INITOFF_NAME = 16,
    INITOFF_PARAM = 20, INITOFF_GRID = 24,
};
void reqputinit(DeviceRequest *r, int16_t flags, int16_t xres, int16_t yres, int16_t cmapsize,
                int16_t maxint, int16_t shades, const char *name);

// Device units per pixel of a device (a description that does not say: 1).
inline int16_t devgrid(const DeviceInfo *d) { return d && d->grid > 1 ? d->grid : 1; }
// Vertices in whole pixels (a render file's, a pixel-by-pixel picture's) as device units.
void devpixels(int16_t n, int16_t *x, int16_t *y, int16_t grid);

// The selected render device (set through devselect; tests may set them to swap in a fake).
extern RendEntry curentry;
extern DeviceInfo *curdev;
void devselect(RendEntry entry, DeviceInfo *info);

// A device's report to the user (a file written, a picture it could not write). By default a
// failure is a message (notemsg) and a written file a notice (notenotice); the stream may replace it.
enum : int16_t { DEVREP_FAILED = 1, DEVREP_WRITTEN = 2 };
extern void (*devreport)(int16_t kind, const char *text);

}
