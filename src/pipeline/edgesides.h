// edgesides.h -- which sides of the stored triangles a line drawing draws: the edges of the
// model, not of its pieces. A face-edge side that another face shares stays an edge where the
// two planes meet at more than the crease angle, where one faces the viewer and the other
// away (kept on the facing one only), or where their colours differ; a side with no
// neighbour is an outline. The rest (pieces of one face, flat neighbours of one colour) are
// inner sides and lose their edge flag.
#pragma once
#include "pipeline/project.h"

namespace facet {

// Degrees off flat beyond which the side two faces share is a crease: the record's edgecrease
// (pipeline/project.h: the pass's arguments give it, EDGECREASE_DEFAULT unless set).

// Runs over the store after projection (view-space copies and normals set).
struct PassRecord;
void edgesides(PassRecord &pass);

}
