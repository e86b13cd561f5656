// vgeom.h -- VGEOM: vector arithmetic on caller-owned arrays of doubles.
// Every geometric module calls it; nothing here keeps state, allocates or reports.
#pragma once
#include <cstdint>

namespace facet {

// A vector is a caller-owned array of doubles passed with its count n (3 for points);
// a count of 0 or less touches nothing. Point arrays hold n points of 3 doubles each.
// Destinations may alias sources (cross builds its result in a temporary first).

// Length tolerance of normvec (compared with the length) and unisub (with the squared length).
constexpr double VGEOM_TOLERANCE = 1.0e-12;
// Factor normvec applies to a too-short vector: it comes back as the zero vector.
constexpr double VGEOM_FALLBACK = 0.0;

// Sums, differences, products
void negvec(double *dst, const double *src, int16_t n);
void addvec(double *dst, const double *a, const double *b, int16_t n);
void subvec(double *dst, const double *a, const double *b, int16_t n);
int unisub(double *dst, const double *a, const double *b, int16_t n);   // unit (a - b); 0 if a ~ b
double dotp(const double *a, const double *b, int16_t n);
void cross(double *dst, const double *u, const double *v, int16_t n);
void scal(double *dst, double f, const double *src, int16_t n);

// The same for 3 components, inline for inner loops (same results)
inline void subvec3(double *dst, const double *a, const double *b)
{
    dst[0] = a[0] - b[0], dst[1] = a[1] - b[1], dst[2] = a[2] - b[2];
}
inline double dotp3(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void cross3(double *dst, const double *u, const double *v)
{
    double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    dst[0] = x, dst[1] = y, dst[2] = z;
}

// Lengths
double absv(const double *v, int16_t n);
double fabsv(const double *v, int16_t n);                               // same as absv
double dist(const double *a, const double *b, int16_t n);
int normvec(double *dst, const double *src, int16_t n);                 // 0 if src ~ zero

// Plane rotation of v[0], v[1] by the angle of sine s and cosine c (counter-clockwise)
void rotvec(double *v, double s, double c);

// Polygons of n points (3 doubles each)
void face_normal(double *dst, const double *points, int16_t n);         // Newell, unnormalised
int face_center(double *dst, const double *points, int16_t n);          // 0 when n is 0
void segvec(double *dst, double t, const double *a, const double *b);   // a + t (b - a), 3 comps

// Drawing precision (singles) to and from doubles
void dwgtoreal(double *dst, const float *src, int16_t n);
void realtodwg(float *dst, const double *src, int16_t n);

} // namespace facet
