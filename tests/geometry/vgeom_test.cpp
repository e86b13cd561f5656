// Vector and scalar helpers: the cases whose answers are known by hand.
#include "geometry/mathaux.h"
#include "geometry/vgeom.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace facet;

namespace {

// The tolerance is absolute, 1e-12 for each component, so it suits the small values used here. The
// pointer must have three doubles behind it.
void expect3(const double *v, double x, double y, double z)
{
    EXPECT_NEAR(v[0], x, 1e-12);
    EXPECT_NEAR(v[1], y, 1e-12);
    EXPECT_NEAR(v[2], z, 1e-12);
}

// Corners are packed as x, y, z triples, counter-clockwise seen from +z. The second array visits
// the same corners the other way round, which must flip the normal.
const double square[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const double square_cw[] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};

} // namespace

TEST(Vgeom, NormvecAndUnisubReportShortVectors)
{
    // The 9s in d show that a zero-length input still stores zeros and does not leave the target
    // as it was.
    double zero[3] = {0, 0, 0}, v[3] = {3, 0, 4}, d[3] = {9, 9, 9};
    EXPECT_EQ(normvec(d, zero, 3), 0);
    expect3(d, 0, 0, 0);
    EXPECT_EQ(normvec(d, v, 3), 1);
    expect3(d, 0.6, 0, 0.8);
    EXPECT_EQ(normvec(v, v, 3), 1);    // in place
    expect3(v, 0.6, 0, 0.8);

    double a[3] = {1, 2, 3}, b[3] = {1, 2, 7};
    EXPECT_EQ(unisub(d, a, a, 3), 0);
    expect3(d, 0, 0, 0);
    EXPECT_EQ(unisub(d, b, a, 3), 1);
    expect3(d, 0, 0, 1);
}

TEST(Vgeom, PolygonNormalAndCentre)
{
    double n[3], c[3] = {7, 7, 7};
    face_normal(n, square, 4);
    // The normal is not of unit length: its size is twice the polygon's area, so the unit square
    // gives 2.
    expect3(n, 0, 0, 2);
    face_normal(n, square_cw, 4);
    expect3(n, 0, 0, -2);
    EXPECT_EQ(face_center(c, square, 4), 1);
    expect3(c, 0.5, 0.5, 0);
    double keep[3] = {7, 7, 7};
    EXPECT_EQ(face_center(keep, square, 0), 0);
    expect3(keep, 7, 7, 7);
    double line[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};   // collinear: no normal
    face_normal(n, line, 3);
    EXPECT_EQ(normvec(n, n, 3), 0);
}

TEST(Vgeom, CrossRotateAndSegment)
{
    double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, r[3];
    cross(r, x, y, 3);
    expect3(r, 0, 0, 1);
    cross(x, x, y, 3);                 // result into a source
    expect3(x, 0, 0, 1);

    double v[3] = {1, 0, 5};
    rotvec(v, std::sin(M_PI / 2), std::cos(M_PI / 2));
    expect3(v, 0, 1, 5);

    double a[3] = {0, 0, 0}, b[3] = {2, 4, -6}, m[3];
    segvec(m, 0.5, a, b);
    expect3(m, 1, 2, -3);
    // The parameter is not held to 0..1: -1 runs back past a, giving 0 - 2, 0 - 4 and 0 + 6.
    segvec(m, -1.0, a, b);
    expect3(m, -2, -4, 6);
}

TEST(Vgeom, CountZeroTouchesNothing)
{
    double a[3] = {1, 2, 3}, d[3] = {5, 5, 5};
    addvec(d, a, a, 0);
    negvec(d, a, 0);
    scal(d, 2.0, a, 0);
    expect3(d, 5, 5, 5);
    EXPECT_EQ(dotp(a, a, 0), 0.0);
    EXPECT_EQ(absv(a, -1), 0.0);
}

TEST(Vgeom, SinglePrecisionRoundTrip)
{
    // None of these fits a float exactly. Near 1e10 floats lie 1024 apart, so 1e10 + 1 comes back
    // as 1e10.
    double in[3] = {0.1, 1.0 / 3.0, 1e10 + 1}, out[3];
    float f[3];
    realtodwg(f, in, 3);
    dwgtoreal(out, f, 3);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(out[i], double(float(in[i])));
}

TEST(Mathaux, IntegerPartAndTies)
{
    EXPECT_EQ(aint(3.7), 3.0);
    EXPECT_EQ(aint(-3.7), -3.0);
    // The result may be negative zero, which compares equal to 0.0.
    EXPECT_EQ(aint(-0.5), 0.0);
    // Ties return the first argument: visible with zeros of opposite sign.
    EXPECT_TRUE(std::signbit(facet::fmin(-0.0, 0.0)));
    EXPECT_FALSE(std::signbit(facet::fmax(0.0, -0.0)));
    EXPECT_EQ(facet::fmin(2, 3), 2);
    EXPECT_EQ(facet::fmax(2, 3), 3);
}
