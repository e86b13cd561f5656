// vecpic.h -- a picture's polygons (painter's order, farthest first) turned into what vector
// files want: for every face and colour its visible region, one path that no later polygon
// overlaps, and the visible (and hidden) parts of the faces' own edges.
//
// Coordinates are device units (subpixel doubles), y down. The work is exact on a fixed grid
// of 1/VEC_GRID device unit; a tiling of the picture keeps each clip small.
// Regions: rings of a region never cross; holes run the other way round from their outline,
// and regions never overlap, so the even-odd and the nonzero rule fill them alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace facet {

constexpr int VEC_GRID = 256;     // grid steps per device unit

// What a polygon's side is (VecPoly::edge).
constexpr uint8_t VEC_EDGE = 1;      // an edge of the face, light where two faces give it
constexpr uint8_t VEC_OUTLINE = 2;   // an outline or a silhouette, drawn heavy
constexpr uint8_t VEC_CREASE = 3;    // an edge two faces share (a crease, a change of colour), light

struct VecPt {
    double x, y;
};

// One polygon as the device receives it.
struct VecPoly {
    std::vector<VecPt> p;          // corners, either orientation
    uint32_t rgb = 0;              // fill colour 0xRRGGBB
    int32_t face = -1;             // the drawing face it came from (-1: a face of its own)
    std::vector<uint8_t> edge;     // edge[k], the side p[k] -> p[k+1]: VEC_EDGE, VEC_OUTLINE or
                                   // VEC_CREASE when it lies on an edge of the face as the drawing
                                   // gives it, 0 a diagonal or a cut; empty: every side VEC_EDGE
};

// The visible region of one face in one colour.
struct VecRegion {
    uint32_t rgb;
    int32_t face;                  // -1 faces each keep their own region
    std::vector<std::vector<VecPt>> rings;
};

// Polylines of the faces' edges: the visible parts, and the parts nearer faces hide; each
// piece of an edge in one polyline only. shown[0 .. outlines) are edges of one face (outlines,
// silhouettes), the rest edges two faces share (creases, changes of colour).
struct VecLines {
    std::vector<std::vector<VecPt>> shown, hidden;
    size_t outlines = 0;
    std::vector<uint8_t> kinds;    // before vecjoin: the kind (VEC_EDGE ...) of each shown piece
};

struct VecPicture {
    int w = 0, h = 0;              // picture size in device units
    uint32_t background = 0xffffff;
    std::vector<VecRegion> regions;   // in no particular order
    std::vector<std::vector<VecPt>> bare;   // rings of what no region covers (the background)
    VecLines lines;
};

// Computes regions (when wantregions) and lines (when wantlines; hidden parts when wanthidden)
// of polys drawn in order on a w x h picture.
void vecbuild(VecPicture &pic, const std::vector<VecPoly> &polys, bool wantregions,
              bool wantlines, bool wanthidden);
// The pieces of lines (shown, hidden, as each polygon gave them) written once and chained;
// a shown piece goes among the shared edges where its kind says so, or, of no stated kind
// (VEC_EDGE), where two faces gave it; an outline given as a crease too stays an outline.
void vecjoin(VecLines &lines);

}
