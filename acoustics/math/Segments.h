#pragma once

#include "acoustics/math/MathUtil.h"
#include "acoustics/math/Vector3T.h"

namespace orvale::math {

/// Parameters s and t, each in [0, 1], of the closest points p0 + s·d1 and q0 + t·d2 of
/// two segments. Parallel or degenerate segments take s = 0 and the point of the second
/// segment closest to p0. Near-zero parameters are returned as exactly 0.
inline void ClosestSegmentParameters(const Vec3& p0, const Vec3& d1, const Vec3& q0, const Vec3& d2, double& s,
                                     double& t)
{
    const Vec3 r = p0 - q0;
    const double a = d1.Dot(d1);
    const double b = d1.Dot(d2);
    const double c = d2.Dot(d2);
    const double d = d1.Dot(r);
    const double e = d2.Dot(r);
    const double denominator = a * c - b * b;

    double sN = 0.0, sD = 1.0, tN = e, tD = c;
    if (!IsZero(denominator)) {
        sD = tD = denominator;
        sN = b * e - c * d;
        tN = a * e - b * d;
        if (sN < 0.0) {
            sN = 0.0;
            tN = e;
            tD = c;
        } else if (sN > sD) {
            sN = sD;
            tN = e + b;
            tD = c;
        }
    }
    // With t clamped to an end, s is the first segment's parameter closest to that end.
    const auto clampFirst = [&](double numerator) {
        if (numerator < 0.0) {
            sN = 0.0;
        } else if (numerator > a) {
            sN = sD;
        } else {
            sN = numerator;
            sD = a;
        }
    };
    if (tN < 0.0) {
        tN = 0.0;
        clampFirst(-d);
    } else if (tN > tD) {
        tN = tD;
        clampFirst(b - d);
    }
    s = IsZero(sN) ? 0.0 : sN / sD;
    t = IsZero(tN) ? 0.0 : tN / tD;
}

} // namespace orvale::math
