// hidden.h -- HIDDEN: the hidden-surface stages of the rendering pass. The pass (PROJECT) calls
// them after every triangle of the face store has its projection, normal and box:
//   depthorder   both render modes: handle table farthest first (far end of the depth box,
//                then near end, then handle);
//   optionstage  full render with option_flag: cuts triangles that pass through each other
//                along their common line (between two runs of depthorder);
//   finalstage   full render, last: makes the painter's order exact, cutting triangles where
//                no order holds (cycles, interpenetration), so the picture matches a depth
//                buffer except along edges.
// Each works through handles (gettaddr/gethandle/puthandle), writes cut pieces with triout,
// sets ioerror on a store failure, stops early on a user break, and adds its figures to
// hscount_a (pairs of triangles tested against each other) and hscount_b (triangles cut).
#pragma once
#include <cstdint>

namespace facet {

void depthorder();
void optionstage();
void finalstage();

}  // namespace facet
