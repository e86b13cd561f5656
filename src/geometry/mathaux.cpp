// mathaux.cpp -- MATHAUX: integer part, minimum and maximum of doubles.
#include "geometry/mathaux.h"
#include <cmath>

namespace facet {

double aint(double x)
{
    return std::trunc(x);
}

double fmin(double a, double b)
{
    return b >= a ? a : b;
}

double fmax(double a, double b)
{
    return b <= a ? a : b;
}

} // namespace facet
