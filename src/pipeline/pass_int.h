// pass_int.h -- PROJECT inside: the state the files of the rendering pass share (the pass, the
// face projection, the shading, the face store) and the pipeline's tests look at. Nothing
// outside pipeline/ includes it.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/switcher.h"
#include "pipeline/shading.h"

namespace facet {

struct FaceBlock;
struct ViewParameters;

// Owned by the pass (project.cpp), set up before the first face
extern int16_t stereomode;        // 0 none, 1 first image only, 2 second only, 3 both
extern int32_t firstcount;        // items made from the first reading (stereo)
extern int32_t faceno;            // faces added so far
extern Queue faceq;               // FaceBlocks kept in memory by the wire-frame modes
extern double firstext[6];        // first stereo image: x lo, y lo, x hi, y hi, z lo, z hi
extern float shademin, shademax;  // shade range of the pass

// Owned by the shading (shading.cpp)
extern ColourSlot **colour_slots; // table of 50 slot pointers during a pass; null between
                                  // passes (the pass allocates it)

// Owned by the face store (pager.cpp)
extern FILE *pagefp;              // the page file, or null

// Procedures the pass's files share
const ViewParameters &passcamera();   // the camera of the reading in progress (a stereo image's turn)
void projpoint(double *x, double *y, double z);  // perspective or parallel projection in place
// Face entries (16-bit length L, then colour, nverts, vertices) on the work or page file:
// reads the next entry into a new block; status 1 read, 0 no more entries, -1 damaged/short.
FaceBlock *facerd(FILE *fp, int16_t *status);
int16_t facewr(FILE *fp, const FaceBlock *block, int16_t withlength);  // 1 ok (diskerr checked)

}
