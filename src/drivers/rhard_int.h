// rhard_int.h -- the hard-copy device inside: the picture being made, shared by the protocol
// (rhard.cpp) and the file writers (rhardpng.cpp, rhardvec.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "drivers/rhard.h"
#include "platform/platfile.h"

namespace facet {

constexpr int16_t DEFXRES = 1600, DEFYRES = 1200;
constexpr int SS = 4;            // samples per pixel along each axis
constexpr int BAND = 32;         // output rows rasterised at a time on one thread
constexpr int BANDSHARED = 8;    // the same on several threads (their samples share the caches)

// One item of the picture, in drawing order. A polygon keeps its vertices in rhardpic.coords
// (x then y, device units, rows down); a run of whole pixel cells (one column, rows top to
// bottom) keeps its pixel column there; a line keeps its two ends.
enum : uint8_t { SHAPE_POLY, SHAPE_CELLS, SHAPE_LINE };

struct Shape {
    uint8_t kind;
    uint8_t n;                   // vertices (polygon, line); 1 for cells
    uint8_t rgb[3];
    int16_t top, bottom;         // pixel rows it touches
    uint32_t at;                 // its first coordinate in rhardpic.coords
    int32_t face = -1;           // the drawing face of a polygon (-1: not told)
    uint16_t edges = 0;          // bit k: its side k lies on an edge of the face
    uint16_t creases = 0;        // bit k: that edge is one two faces share (drawn light)
};

// The picture being made.
struct RhardPicture {
    int16_t xres = DEFXRES, yres = DEFYRES;
    int16_t grid = 1;            // device units per pixel
    std::vector<Shape> shapes;
    std::vector<int16_t> coords;
    double bg[3] = {0, 0, 0};
    double smin = 0, smax = 1, amb = 0;
    int16_t normalise = 0;
    std::string name;            // the negotiated file name, empty when none
    std::string last;            // the last file written
    std::string refusal;         // the message of a refused name
    bool started = false;        // a picture was started and has something to write
    RhardLook look;              // how it is drawn (rhardlookset)
};
extern RhardPicture rhardpic;

// Image position in pixels (pixel centres on whole numbers) of a coordinate in device units.
inline double rhardpos(int16_t c) { return double(c) / rhardpic.grid; }
uint32_t rhardpack(const uint8_t rgb[3]);                        // a colour as 0xRRGGBB
void rhardbackground(uint8_t rgb[3]);                             // the picture's background colour
int writepng(const std::string &path, PlatOut &out);         // 0 when it could not be written
int writevec(const std::string &path, bool pdf, std::string *why);   // SVG or PDF; why: the failure
struct VecLines;
struct VecStyle;
void rhardlinesof(VecLines &lines, int w, int h, bool hidden);   // the faces' edges, rhardlines on
// What the picture shows: rhardlines, but filled (with a note) when it has no faces whose edges
// a line drawing could show (a replayed render file, the Mandelbrot set).
int16_t rhardshows();
VecStyle rhardstyle(int16_t shows);   // how the picture is drawn: lines or faces, line weights

}
