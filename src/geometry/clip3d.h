// clip3d.h -- CLIP3D: clips a face in view coordinates against the view volume.
// test_view_parameters (TRANS3D) sets it up; the face projection code calls polyclip per face.
//
// Up to six planes: left, right, bottom, top through the window edges (and the centre of
// projection, or parallel to the direction of projection), front and back parallel to the view
// plane. A pipelined Sutherland-Hodgman clipper: each plane is a stage that receives vertices
// one at a time; the planes run in three passes of two stages (depth, x, y), and after each
// pass the result is kept, narrowed to single precision as in the face, for the next pass; the
// last pass's result is written back into the face. Faces of any size pass whole: the buffers
// grow with the largest face seen and are kept, and a block is allocated only when a face grows.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace facet {

struct FaceBlock;

constexpr double CLIP_TOLERANCE = 1.0e-12; // "segment has no extent" in clipped_x_or_y

// ---- Set-up state ----------------------------------------------------------------------


// ---- Set-up (called by test_view_parameters in this order) ------------------------------
void set_front_plane_clipping(int16_t on);
void set_back_plane_clipping(int16_t on);
void set_side_clipping(int16_t left, int16_t right, int16_t bottom, int16_t top);
void set_view_depth(double front, double back);   // records an error when back < front
void make_clipping_constants();

// ---- Clipping --------------------------------------------------------------------------
// Clips the face in place; returns it, or a new block (the old one freed) when it grew.
// A face that comes back with fewer than 3 vertices lies outside: the caller drops it.
// When the clipped face would hold more than FACE_MAXVERTS vertices (a concave face near that
// size crossing many planes), it returns null and leaves the face untouched: the caller cuts
// the face into pieces and clips each.
FaceBlock *polyclip(FaceBlock *face);

// The six stages, each fed one vertex.
void clip_back(double x, double y, double z);
void clip_front(double x, double y, double z);
void clip_left(double x, double y, double z);
void clip_right(double x, double y, double z);
void clip_bottom(double x, double y, double z);
void clip_top(double x, double y, double z);

// Intersection arithmetic of the side stages: the z where segment (a1,z1)-(a2,z2) meets
// a = e0 + s z, and the remaining coordinate b interpolated at the intersection (aI, cI).
double clipped_z(double a1, double z1, double a2, double z2, double s, double e0);
double clipped_x_or_y(double a1, double b1, double c1, double a2, double b2, double c2,
                      double aI, double cI);

void save_clipped_point(double x, double y, double z);     // appends to clip_points
// Writes the clipped polygon into the face (a new block, the old one freed, when it grew).
FaceBlock *save_clipped_polygon(FaceBlock *face);

} // namespace facet
