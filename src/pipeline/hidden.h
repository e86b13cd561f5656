// hidden.h -- HIDDEN: the hidden-surface stages of the rendering pass. The pass (PROJECT) calls
// them after every triangle of the face store has its projection, normal and box:
//   depthorder   both render modes: handle table farthest first (far end of the depth box,
//                then near end, then handle);
//   optionstage  full render with option_flag: cuts triangles that pass through each other
//                along their common line (between two runs of depthorder);
//   finalstage   full render, last: makes the painter's order exact, cutting triangles where
//                no order holds (cycles, interpenetration), so the picture matches a depth
//                buffer except along edges.
// Each works on the pass record it is handed, through handles (gettaddr/gethandle/puthandle),
// writes cut pieces with triout, sets its ioerror on a store failure and stops early on a user break. The two cutting stages take
// what they need of the pass's view as one record and return their figures.
#pragma once
#include <cstdint>

namespace facet {

struct HsInput {
    int16_t perspective;   // the pass's view is a perspective one
    double zc;             // its centre of projection on the view z axis
    double sizetol;        // a crossing that shows less than this on the screen is no crossing
    double shift;          // x shift of second-image pieces (side-by-side stereo); 0 otherwise
};
struct HsCounts {
    int32_t tested = 0;    // pairs of triangles tested against each other
    int32_t cut = 0;       // triangles cut
};

struct PassRecord;
void depthorder(PassRecord &pass);
HsCounts optionstage(PassRecord &pass, const HsInput &in);
HsCounts finalstage(PassRecord &pass, const HsInput &in);

}  // namespace facet
