// vgeom.cpp -- VGEOM: vector arithmetic on arrays of doubles.
#include "geometry/vgeom.h"
#include <cmath>

namespace facet {

// Provides component-wise arithmetic, lengths and polygon measures on plain arrays. The simple
// loops read an element before writing the same index, so the destination may be one of the
// sources. Lengths go through dotp and absv, and normvec scales by the inverse of that length.
// Functions that can meet degenerate input return 0 for it instead of dividing by zero.
void negvec(double *dst, const double *src, int16_t n)
{
    for (int i = 0; i < n; i++)
        dst[i] = -src[i];
}

void addvec(double *dst, const double *a, const double *b, int16_t n)
{
    for (int i = 0; i < n; i++)
        dst[i] = a[i] + b[i];
}

void subvec(double *dst, const double *a, const double *b, int16_t n)
{
    for (int i = 0; i < n; i++)
        dst[i] = a[i] - b[i];
}

int unisub(double *dst, const double *a, const double *b, int16_t n)
{
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
        dst[i] = a[i] - b[i];
        sum += dst[i] * dst[i];
    }
    // The squared length is compared, so the limit is a length of 1e-6: a difference of 1e-7 is
    // refused here, though normvec would accept it. dst then holds the raw difference.
    if (!(sum > VGEOM_TOLERANCE))
        return 0;
    double len = std::sqrt(sum);
    for (int i = 0; i < n; i++)
        dst[i] /= len;
    return 1;
}

double dotp(const double *a, const double *b, int16_t n)
{
    double sum = 0.0;
    for (int i = 0; i < n; i++)
        sum += a[i] * b[i];
    return sum;
}

void cross(double *dst, const double *u, const double *v, int16_t n)
{
    if (n <= 0)
        return;
    if (n == 1) {
        dst[0] = u[0] * v[0];
        return;
    }
    if (n == 2) {
        dst[0] = u[0] * v[1] - u[1] * v[0];
        return;
    }
    // Built in a temporary so that dst may be u or v; n is small for every caller.
    double tmp[16];
    // Above 16 components the result goes straight into dst, which must then differ from u and v.
    double *out = n <= 16 ? tmp : dst;   // longer vectors cannot alias safely anyway
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n, k = (j + 1) % n;
        out[i] = u[j] * v[k] - u[k] * v[j];
    }
    if (out != dst)
        for (int i = 0; i < n; i++)
            dst[i] = out[i];
}

void scal(double *dst, double f, const double *src, int16_t n)
{
    for (int i = 0; i < n; i++)
        dst[i] = src[i] * f;
}

double absv(const double *v, int16_t n)
{
    return std::sqrt(dotp(v, v, n));
}

double fabsv(const double *v, int16_t n)
{
    return absv(v, n);
}

double dist(const double *a, const double *b, int16_t n)
{
    double sum = 0.0;
    for (int i = 0; i < n; i++) {
        double d = a[i] - b[i];
        sum += d * d;
    }
    return std::sqrt(sum);
}

int normvec(double *dst, const double *src, int16_t n)
{
    double len = absv(src, n);
    if (len > VGEOM_TOLERANCE) {
        scal(dst, 1.0 / len, src, n);
        return 1;
    }
    scal(dst, VGEOM_FALLBACK, src, n);
    return 0;
}

void rotvec(double *v, double s, double c)
{
    double x = v[0], y = v[1];
    v[0] = c * x - s * y;
    v[1] = s * x + c * y;
}

// Sums over the edges, wrapping from the last point to the first. A counter-clockwise unit square
// in the xy plane gives (0, 0, 2): twice the area, toward the side from which it looks
// counter-clockwise. Collinear points give a zero vector, up to rounding.
void face_normal(double *dst, const double *points, int16_t n)
{
    double r[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; i++) {
        const double *p = points + 3 * i;
        const double *q = points + 3 * ((i + 1) % n);
        r[0] += (p[1] - q[1]) * (p[2] + q[2]);
        r[1] += (p[2] - q[2]) * (p[0] + q[0]);
        r[2] += (p[0] - q[0]) * (p[1] + q[1]);
    }
    dst[0] = r[0];
    dst[1] = r[1];
    dst[2] = r[2];
}

int face_center(double *dst, const double *points, int16_t n)
{
    if (n <= 0)
        return 0;
    // This is the mean of the corners, not the centre of area. dst is cleared before the points
    // are read, so it must not overlap them.
    dst[0] = dst[1] = dst[2] = 0.0;
    for (int i = 0; i < n; i++)
        addvec(dst, dst, points + 3 * i, 3);
    scal(dst, 1.0 / n, dst, 3);
    return 1;
}

// t is not limited: 0 gives a, 0.5 the midpoint, and values outside 0..1 extend the line.
void segvec(double *dst, double t, const double *a, const double *b)
{
    for (int k = 0; k < 3; k++)
        dst[k] = a[k] + t * (b[k] - a[k]);
}

void dwgtoreal(double *dst, const float *src, int16_t n)
{
    for (int i = 0; i < n; i++)
        dst[i] = src[i];
}

// Singles hold about seven significant digits, so a round trip can change a value: 16777217 comes
// back as 16777216.
void realtodwg(float *dst, const double *src, int16_t n)
{
    for (int i = 0; i < n; i++)
        dst[i] = static_cast<float>(src[i]);
}

} // namespace facet
