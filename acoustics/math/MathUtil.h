#pragma once

#include <cmath>

namespace orvale::math {

/// 2^-52, the spacing of doubles just above 1.0.
constexpr double kDoubleEpsilon = 2.220446049250313e-16;

/// Number of epsilons that two doubles may differ by and still count as equal.
constexpr double kEqualityUlps = 25.0;

/// Absolute floor of the comparison: values smaller than this (25 * 2^-52) are zero.
constexpr double kZeroFloor = 5.551115123125783e-15;

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;

/// Degrees per radian (180/pi) and radians per degree (pi/180).
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kDegToRad = 0.017453292519943295;

/// The tolerant comparison of doubles used throughout the program to decide whether
/// a value changed. With m = max(|a|, |b|) and d = |a - b|, a and b are equal when
/// m is below the zero floor, or when d <= (2^-52 * m) * 25.
/// Non-finite values compare exactly: an infinity equals only the same infinity and
/// NaN equals nothing, so a NaN or an overflow is never mistaken for "unchanged".
inline bool IsEqual(double a, double b)
{
    if (a == b)
        return true;
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    const double fa = std::fabs(a);
    const double fb = std::fabs(b);
    const double m = fa > fb ? fa : fb;
    if (m < kZeroFloor)
        return true;
    const double d = std::fabs(a - b);
    return d <= (kDoubleEpsilon * m) * kEqualityUlps;
}

/// Tolerant comparison with 0: true exactly when |a| is below the zero floor.
inline bool IsZero(double a)
{
    return IsEqual(a, 0.0);
}

} // namespace orvale::math
