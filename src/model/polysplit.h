// polysplit.h -- POLYSPLIT: a polygon of a model file made into faces that the rendering pass
// draws as the file means it. The pass fans every face from its first corner and draws only
// the face's own sides in line drawings, so a face must be planar and convex. IMPORTER hands
// every polygon of more than three corners here:
//   - corners that lie on the line of their neighbours (or repeat one) are dropped;
//   - a polygon that is then planar within kPolyPlanar of its size and strictly convex stays
//     one piece;
//   - any other is cut into triangles by ear clipping in its best-fit plane, and neighbouring
//     triangles are joined again wherever the joined piece is still planar and convex, longest
//     shared side first, so that few cuts remain to be seen.
// The pieces are made of the polygon's own corners, keep its direction of turning and cover
// its surface once. The same joining serves the faces of a whole mesh (polyjoin), so that a
// flat surface that the file stores as several faces is drawn as few.
#pragma once
#include <cstdint>
#include <vector>

namespace facet {

constexpr double kPolyFlat = 1e-6;    // a corner nearer than this (times the polygon's size) to
                                      // its neighbours' line is no corner
constexpr double kPolyPlanar = 1e-3;  // corners within this (times the size) of the best-fit
                                      // plane make a planar polygon

// The pieces of one polygon.
struct PolyPieces {
    std::vector<int32_t> corners;   // indices into the polygon's points, piece after piece
    std::vector<int32_t> starts;    // first entry of each piece in corners, and one past the last
};

// Cuts the polygon of n points (x, y, z each) into planar convex pieces (out is replaced). A
// polygon without area gives no piece.
void polysplit(const double *xyz, int32_t n, PolyPieces &out);

// Joins neighbouring pieces of the n points (x, y, z each) wherever the joined piece is still
// planar and strictly convex, turns their way and has at most `most` corners; pieces is
// replaced. Two pieces are neighbours when each holds the same side, in opposite directions,
// and no other piece holds it; points at the same place count as one. Corners left on a
// straight side are dropped.
void polyjoin(const double *xyz, int32_t n, PolyPieces &pieces, int32_t most);

// True when the fan from the first of the n points covers their polygon once: planar within
// kPolyPlanar, strictly convex, turning round once.
bool polyfannable(const double *xyz, int32_t n);

}
