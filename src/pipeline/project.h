// project.h -- PROJECT: the rendering pass. passrun reads the scene work file, turns
// each face into view space, clips, shades and splits it into triangles (the face store),
// projects them, has the hidden-surface stages order them and sends them as polygons to a
// picture sink (modes 2, 3: the render stream), or hands the edges of the clipped faces to a
// line sink as a wire frame (modes 1, 4: the window, the slide, the DXB file). project(mode)
// in outputs/picture.h is the pass over the camera in force into the current window.
// Every pass has its own record (PassRecord), handed to its steps and stages; projterm
// releases everything a record holds at the end of its pass.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/switcher.h"
#include "geometry/trans3d.h"

namespace facet {

struct FaceBlock;
struct TriItem;

// Line drawings: degrees off flat beyond which the side two faces share is a crease, unless set.
constexpr double EDGECREASE_DEFAULT = 40;

// Pass modes
constexpr int16_t mode_wire = 1, mode_quick = 2, mode_full = 3, mode_plan = 4;

// The fitted picture spans the screen or window by this share of its fill.
constexpr double fitfactor = 1.0;

// Every box value lies in 0..boxscale (a corner at the low end of the pass extents gives 0).
constexpr double boxscale = 32000.0;

// Stereo settings (edited by the stereo form, read by the pass and the stereo set-up): one
// global, the settings in force, as current_shading is.
struct StereoSettings {
    int16_t stereoon = 0, stereofirst = 1, stereosecond = 1, stereoopt = 0;
    double stereosep = 4.0;       // separation in degrees
};
extern StereoSettings stereoset;

// The pass
// The fitted wire-frame picture: its rectangle in view-plane units, the share of the window
// it fills, and the low corner of the pass extents.
struct PassFrame { double picx0, picy0, picx1, picy1, fill, vx0, vy0; };
// Where the fitted picture lands on a device, in its units: x' = (x - picx0) * sx + offx.
struct DeviceInfo;
struct PassScale { double sx, sy, offx, offy; };
PassScale passscale(const PassFrame &f, const DeviceInfo *d);
// Where wire-frame edges go: begin before the first edge, then line for every edge.
struct LineSink {
    void (*begin)(const PassFrame &f);
    void (*line)(int16_t colour, double x1, double y1, double x2, double y2);
};
// Where a rendered picture goes: the records of one picture in the order the pass sends them
// (name?, start, clear, colour map or range, polygons, end), and what the pass asks of the
// receiver. The render stream gives one (render/render.h rendsink).
struct PolyRecord;
struct ColourPolyRecord;
struct PicSink {
    int16_t (*name)();            // before reading: the output names; 0 abandons the picture
    void (*start)();
    void (*clear)();
    void (*cmapb)();
    void (*cmap)(int16_t index, int16_t red, int16_t green, int16_t blue);
    void (*cmape)();
    void (*crange)(double ambient, double shademin, double shademax, int16_t normalise,
                   double bgred, double bggreen, double bgblue);
    void (*poly)(const PolyRecord *p);
    void (*cpoly)(const ColourPolyRecord *p);
    void (*fail)();               // the pass cannot complete the picture: end keeps no file of it
    int16_t (*end)(int16_t wait); // 1 when the device and the file took it all
    int16_t (*failed)();          // 1 when a write of the picture failed since start
    void (*abandon)();            // end of a pass: a picture that never ended is thrown away
    int16_t (*tofile)();          // 1 while a render file is open for the picture
    int16_t (*hard)();            // 1 while the hard-copy device is selected
    int16_t (*edges)();           // 1 when the picture draws the model's edges (the sides'
                                  // edge flags decided among neighbours first); null: not
};
struct ShotLights;
struct PassRecord;
struct PassArgs {
    const LineSink *lines;        // wire modes
    const ShotLights *lights;     // the shot's lights; null: the default light at the eye
    void (*afterread)(PassRecord &pass);  // when set: after the scene is read (plan-view symbols)
    void (*afterdraw)(PassRecord &pass);  // when set: after the last edge (plan-view names)
    const PicSink *pic;           // render modes (a render pass without one draws nothing);
                                  // when set, every pass ends with its abandon
    double crease = EDGECREASE_DEFAULT;  // line drawings: the crease angle (PassRecord::edgecrease)
};
// The face store's state (pager.cpp): one per pass, the first part of its record. Not copied:
// its queue links to itself. The tables of blocks and pages grow with the store: a pointer per
// 1,024 handles or per page, outside the budget (under a thousandth of what they name).
struct Page;
struct FaceStore {
    int16_t ioerror = 0;          // failure flag of a pass: the store, the stages, the picture
    FILE *pagefp = nullptr;       // the page file, or null
    int32_t ntris = 0;            // items made; the next new item gets this number
    int32_t nblocks = 0;          // handle blocks in use
    std::vector<uint32_t *> handleblocks;  // 1,024 handle words each
    std::vector<void *> pages;    // Page * in memory or SwappedPage *, by page number
    int32_t npages = 0;
    Page *fillpage = nullptr;     // page new items go into; not in lru
    Queue lru{&lru, &lru};        // pages in memory, most recently used first
    int16_t chopping = 0;         // 1 after page_chop: new items reuse the chopped ones first
    int32_t chopnext = 0, chopend = 0;  // the next item to re-use, and the count before the chop
    int64_t fileend = 0;          // bytes of the page file written so far
    int64_t lent = 0;             // bytes of the budget left to the pass's other holders
    int16_t fulltold = 0;         // the store-full message was given in this pass
    std::vector<uint8_t> image;   // one page image on its way to or from the page file
};

// The pass record: what the files of the pass (the pass, the face projection, the shading, the
// face store and its pager, the stages) share while a pass runs. passrun makes one for each
// pass and hands it to the pass's steps; at the end its figures go to lastpass.
struct ColourSlot;
struct PassRecord : FaceStore {
    int16_t passmode = 0;         // mode of the pass being run, for the stages
    int32_t hscount_a = 0, hscount_b = 0;  // counters of the hidden-surface stages
    double wxmin = 0, wxmax = 0, wymin = 0, wymax = 0, wzmin = 0, wzmax = 0;  // world box of all vertices read
    double vxmin = 0, vxmax = 0, vymin = 0, vymax = 0, vzmin = 0, vzmax = 0;  // pass extents (view, then projected)
    double picxmin = 0, picxmax = 0, picymin = 0, picymax = 0;  // fitted picture rectangle
    int16_t stereomode = 0;       // 0 none, 1 first image only, 2 second only, 3 both
    int32_t firstcount = 0;       // items made from the first reading (stereo)
    int32_t faceno = 0;           // faces added so far
    Queue faceq{&faceq, &faceq};  // FaceBlocks kept in memory by the wire-frame modes
    double firstext[6] = {};      // first stereo image: x lo, y lo, x hi, y hi, z lo, z hi
    float shademin = 0, shademax = 0;  // shade range of the pass
    ColourSlot **colour_slots = nullptr;  // table of 50 slot pointers during a pass; null between
    // Line drawings: degrees off flat beyond which the side two faces share is a crease
    double edgecrease = EDGECREASE_DEFAULT;
    // The face being added: its shade, its corners before clipping (view space), its extent
    float faceshade = 0;
    std::vector<std::array<float, 3>> faceverts;
    double facespan = 0;
    std::vector<uint8_t> entry;   // a face entry being read (facerd)
    ViewParameters view{};        // the pass's own copy of its camera, validated
    ViewParameters camera{};      // the camera of the reading in progress (view, or a stereo image)
    PassArgs args{};              // the sinks and hooks of the pass
    FILE *scenefp = nullptr;      // the work file while it is read
    int32_t breakpolls = 0;       // the stages' break checks since the break key was last polled
};

// What the last pass left, for the statistics, the plan view and the tools, and whether the
// picture on the screen still matches the scene and the settings.
struct PassFigures {
    int16_t passmode = 0;
    int32_t ntris = 0;
    int32_t hscount_a = 0, hscount_b = 0;
    double wxmin = 0, wxmax = 0, wymin = 0, wymax = 0, wzmin = 0, wzmax = 0;
    double vxmin = 0, vxmax = 0, vymin = 0, vymax = 0, vzmin = 0, vzmax = 0;
    double picxmin = 0, picxmax = 0, picymin = 0, picymax = 0;
    int16_t picstale = 1;         // 1 while the picture does not match scene and settings
};
extern PassFigures lastpass;      // the one program-wide view of the passes run
void picchanged();                // the editors: scene or settings changed (picstale = 1)

// The pass over view: 1 when a render (2, 3) was completed and written, or a wire frame (1, 4)
// drawn whole.
// The pass works on its own copy of view and gives it back validated; it leaves current_view
// alone unless view is current_view.
int16_t passrun(int16_t mode, ViewParameters &view, const PassArgs &args);
void projterm(PassRecord &pass);  // frees faceq, ends the face store, frees colour_slots,
                                  // clears ioerror, diskerr and the break flag
void projreset();                 // tests: the figures and stereo settings as at the start

// Per face and per triangle
void add_face(PassRecord &pass, int16_t mode, FaceBlock *block);  // takes over the block
// Fan into items; frees block. sides[k] (the side k -> k + 1 lies on an edge of the face; null:
// every side does) gives the items' edge sides: a fan diagonal is none.
void split_into_triangles(PassRecord &pass, FaceBlock *block, int32_t number, const std::vector<uint8_t> *sides = nullptr);
int16_t in_a_line(const ViewParameters &camera, const float *corners);  // 9 singles; 1 = drop the triangle
void apply_projection(PassRecord &pass);   // projects every item of the face store
void triextents(const PassRecord &pass, TriItem *item);  // quantised box; nothing for null
// Writes a triangle with view-space corners for handle h, over it (replace 1) or as a new
// copy of it; returns the handle word written (item + 1) or 0 when no item could be had.
// shift moves the corners of a second-image piece in side-by-side stereo; edges (bit k: side
// k lies on an face edge) replaces the source's, unless negative.
uint32_t triout(PassRecord &pass, int32_t h, int16_t replace, int16_t flags,
                const double *c0, const double *c1, const double *c2, double shift, int edges = -1);

}
