// mathaux.h -- MATHAUX: three scalar helpers shared by the geometry and shading code.
#pragma once

namespace facet {

double aint(double x);            // integer part, truncated toward zero (|x| < 2^31)
double fmin(double a, double b);  // a if b >= a, else b (ties give a)
double fmax(double a, double b);  // a if b <= a, else b (ties give a)

} // namespace facet
