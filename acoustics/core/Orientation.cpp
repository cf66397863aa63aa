/*
 * Forces the angles into range once, at construction, so the stored angles are finite and
 * comparing them needs no further checks.
 */
#include "acoustics/core/Orientation.h"

#include "acoustics/math/MathUtil.h"

#include <cmath>

namespace orvale::acoustics {

namespace {

// Clamps rather than wraps: a roll of 3.5 becomes pi, not -2.78.
double clampAngle(double value, double lo, double hi)
{
    // Both comparisons below are false for NaN, so it would otherwise pass through unchanged.
    if (std::isnan(value))
        return 0.0;
    if (value < lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

} // namespace

Orientation::Orientation(double roll, double pitch, double yaw)
    : m_roll(clampAngle(roll, -math::kPi, math::kPi)),
      m_pitch(clampAngle(pitch, -math::kHalfPi, math::kHalfPi)),
      m_yaw(clampAngle(yaw, -math::kPi, math::kPi))
{
}

bool Orientation::operator==(const Orientation& other) const
{
    return math::IsEqual(m_roll, other.m_roll) && math::IsEqual(m_pitch, other.m_pitch)
           && math::IsEqual(m_yaw, other.m_yaw);
}

} // namespace orvale::acoustics
