// pass_int.h -- PROJECT inside: the procedures the files of the rendering pass share (the pass,
// the face projection, the shading, the face store); their state is the pass record. Nothing
// outside pipeline/ includes it.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/switcher.h"
#include "pipeline/shading.h"

namespace facet {

struct FaceBlock;
struct PassRecord;
struct ViewParameters;

// What the pass, the face projection, the shading and the face store share is the pass
// record (pipeline/project.h PassRecord), made by passrun and handed to each step.

// Procedures the pass's files share
void projpoint(double *x, double *y, double z);  // perspective or parallel projection in place
// Face entries (16-bit length L, then colour, nverts, vertices) on the work or page file:
// reads the next entry into a new block; status 1 read, 0 no more entries, -1 damaged/short.
FaceBlock *facerd(PassRecord &pass, FILE *fp, int16_t *status);   // (the record holds the entry read)
int16_t facewr(FILE *fp, const FaceBlock *block, int16_t withlength);  // 1 ok (diskerr checked)

}
