// faceblock.h -- FaceBlock: one face of the scene as it travels in memory (a heap block from
// alloc): a Queue link, then the face as stored in the scene work file (colour, vertex count,
// vertices). Read by the scene reader and the pass, clipped in place by CLIP3D.
#pragma once
#include <cstddef>
#include <cstdint>
#include "shell/switcher.h"

namespace facet {

struct FaceBlock {
    Queue link;          // place in a queue (faceq of the pass)
    int16_t colour;      // colour number (COLOUR)
    int16_t nverts;      // number of vertices
    float verts[][3];    // x, y, z per vertex, in order round the face (world or view coordinates)
};

// Bytes in front of the vertices, and the size of a block holding n vertices.
constexpr std::size_t FACEBLOCK_HEAD = offsetof(FaceBlock, verts);
constexpr std::size_t faceblock_size(std::size_t nverts)
{
    return FACEBLOCK_HEAD + 12 * nverts;
}

} // namespace facet
