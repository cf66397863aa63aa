/*
 * A thin value type that lets callers build an angle in either unit and read it back in either,
 * while the arithmetic and comparisons work on one stored number. Degrees are converted once on
 * the way in and again on the way out. Nothing wraps into a full turn: 350 degrees plus 20 degrees
 * stays 370 degrees, and 0 and 360 degrees compare as different.
 */
#pragma once

#include "acoustics/math/MathUtil.h"

namespace orvale::math {

/// An angle held as one double in radians; a plain value passed by value.
class Angle
{
public:
    constexpr Angle() = default;
    // Explicit, so a bare number never turns into an angle silently; FromRadians and FromDegrees
    // name the unit at the call.
    constexpr explicit Angle(double radians) : m_radians(radians) {}

    static constexpr Angle FromRadians(double radians) { return Angle(radians); }
    static constexpr Angle FromDegrees(double degrees) { return Angle(degrees * kDegToRad); }

    constexpr double Radians() const { return m_radians; }
    constexpr double Degrees() const { return m_radians * kRadToDeg; }

    void SetRadians(double radians) { m_radians = radians; }
    void SetDegrees(double degrees) { m_radians = degrees * kDegToRad; }

    double Sin() const { return std::sin(m_radians); }
    double Cos() const { return std::cos(m_radians); }
    double Tan() const { return std::tan(m_radians); }

    constexpr Angle operator-() const { return Angle(-m_radians); }
    constexpr Angle operator+(Angle other) const { return Angle(m_radians + other.m_radians); }
    constexpr Angle operator-(Angle other) const { return Angle(m_radians - other.m_radians); }
    constexpr Angle operator*(double s) const { return Angle(m_radians * s); }
    constexpr Angle operator/(double s) const { return Angle(m_radians / s); }
    Angle& operator+=(Angle other) { m_radians += other.m_radians; return *this; }
    Angle& operator-=(Angle other) { m_radians -= other.m_radians; return *this; }
    Angle& operator*=(double s) { m_radians *= s; return *this; }
    Angle& operator/=(double s) { m_radians /= s; return *this; }

    /// Tolerant equality (IsEqual on the radians).
    bool operator==(Angle other) const { return IsEqual(m_radians, other.m_radians); }
    // Negates the tolerant test, so an angle holding NaN differs even from itself.
    bool operator!=(Angle other) const { return !(*this == other); }
    /// Plain ordering on the radians.
    constexpr bool operator<(Angle other) const { return m_radians < other.m_radians; }
    // The orderings have no tolerance, unlike ==, so two angles a rounding error apart can be
    // equal and still satisfy < or >.
    constexpr bool operator>(Angle other) const { return m_radians > other.m_radians; }
    constexpr bool operator<=(Angle other) const { return m_radians <= other.m_radians; }
    constexpr bool operator>=(Angle other) const { return m_radians >= other.m_radians; }

private:
    double m_radians = 0.0;
};

constexpr Angle operator*(double s, Angle a) { return a * s; }

} // namespace orvale::math
