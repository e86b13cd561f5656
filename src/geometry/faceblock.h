// faceblock.h -- FaceBlock: one face of the scene as it travels in memory (a heap block from
// alloc): a Queue link, then the face as stored in the scene work file (colour, vertex count,
// vertices). Read by the scene reader and the pass, clipped in place by CLIP3D.
#pragma once
#include <cstddef>
#include <cstdint>
#include "base/switcher.h"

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

// The most vertices one face may have: its block, with the one spare vertex the clipper gives
// a grown face, fits one alloc. The drawing loader cuts larger faces into pieces; the scene
// work file and the pass refuse them.
constexpr int16_t FACE_MAXVERTS = int16_t((allocmax - FACEBLOCK_HEAD) / 12 - 1);

// Cutting a face into pieces that share vertex 0: the piece that starts at vertex `start`
// holds vertex 0 and vertices start..end (at most `room` vertices, room >= 3); the next piece
// starts at end. The pieces' fans from vertex 0 are the triangles of the whole face's fan.
// Pieces: for (s = 1; s + 1 < n; s = e) { e = face_piece_end(n, s, room); ... }
constexpr int32_t face_piece_end(int32_t n, int32_t start, int32_t room)
{
    int32_t end = start + room - 2;
    return end < n - 1 ? end : n - 1;
}

} // namespace facet
