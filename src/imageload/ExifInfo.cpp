#include "ExifInfo.h"

#include <cmath>

namespace {

// floor(v + 0.5) when it fits a signed 32-bit number; -1 otherwise.
int64_t roundedInt32(double v)
{
    const double r = std::floor(v + 0.5);
    return r >= 0.0 && r <= 2147483647.0 ? int64_t(r) : -1;
}

// The fraction of a positive finite x; 0/0 when a part leaves 32 bits.
ExifInfo::Rational positiveFraction(double x)
{
    if (x < 0.99999) {
        const ExifInfo::Rational r = positiveFraction(1.0 / x);
        return r.isValid() ? r.invers() : ExifInfo::Rational();
    }
    for (int d = 1; d <= 1000; d *= 10) {
        const int64_t n = roundedInt32(x * d);
        if (n < 0)
            return ExifInfo::Rational();
        if (std::fabs(x * d - double(n)) < 1e-5)
            return ExifInfo::Rational(int32_t(n), d);
    }
    const int64_t n = roundedInt32(x * 10000);
    return n < 0 ? ExifInfo::Rational() : ExifInfo::Rational(int32_t(n), 10000);
}

} // namespace

ExifInfo::Rational ExifInfo::Rational::createFromDouble(double x)
{
    if (x == 0.0 || !std::isfinite(x))
        return Rational();
    if (x < 0.0) {
        Rational r = positiveFraction(-x);
        r.numerator = -r.numerator;
        return r;
    }
    return positiveFraction(x);
}
