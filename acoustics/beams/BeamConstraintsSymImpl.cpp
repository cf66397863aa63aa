/*
 * Converts between two descriptions of one beam: the aiming angles of its top and bottom points,
 * and its steering and spreading. The upper edge runs at steering plus half the spreading, the
 * lower edge at steering minus half. Only the top angle needs trigonometry, because the upper edge
 * starts below the top end from which that angle is measured. The update methods apply the
 * conversions to the stored values, and the limit getters bound one angle by the other aiming
 * point. Methods lock and then call getCvalue, which locks again, so m_lock must be reentrant.
 */
#include "acoustics/beams/BeamConstraintsSymImpl.h"

#include "acoustics/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace orvale::acoustics {

double BeamConstraintsSymImpl::getCvalue() const
{
    Lock guard(m_lock);
    return m_moduleLength * 0.5;
}

double BeamConstraintsSymImpl::getMaxTopAngle() const
{
    Lock guard(m_lock);
    // The first limit is the upper edge at full steering and full spreading, the second the widest
    // opening above the current bottom angle. With a spread maximum of 0.6, a steer maximum of 0.2
    // and a bottom angle of -0.2, the result is min(0.5, 0.4) = 0.4.
    const double sMax = spreadMaximum();
    return std::min(sMax / 2.0 + steerMaximum(), sMax + m_bottomAngle);
}

double BeamConstraintsSymImpl::getMinTopAngle() const
{
    Lock guard(m_lock);
    // Direction of the bottom aiming point seen from the top end of the array.
    const double across = m_bottomDistance * std::cos(m_bottomAngle);
    // Subtracting the array length moves the origin from the bottom end to the top end: 10 m away
    // at angle 0 with a 1 m array gives atan(-0.1), about -0.1 rad.
    const double beta =
        across == 0.0 ? 0.0 : std::atan((m_bottomDistance * std::sin(m_bottomAngle) - getArrayLength()) / across);
    return std::max(steerMinimum(), beta);
}

double BeamConstraintsSymImpl::getMaxBottomAngle() const
{
    Lock guard(m_lock);
    // Direction of the top aiming point seen from the bottom end of the array.
    const double across = m_topDistance * std::cos(m_topAngle);
    const double gamma =
        across == 0.0 ? 0.0 : std::atan((m_topDistance * std::sin(m_topAngle) + getArrayLength()) / across);
    return std::min(steerMaximum(), gamma);
}

double BeamConstraintsSymImpl::getMinBottomAngle() const
{
    Lock guard(m_lock);
    // Mirrors getMaxTopAngle, so the larger of the two lower limits applies.
    const double sMax = spreadMaximum();
    return std::max(steerMinimum() - sMax / 2.0, m_topAngle - sMax);
}

void BeamConstraintsSymImpl::getSteerSpreadFromAngles(math::Angle topAngle, double topDistance,
                                                      math::Angle bottomAngle, double, double& steering,
                                                      double& spreading) const
{
    calcSteerSpreadFromAngles(topAngle, bottomAngle, topDistance, steering, spreading);
}

void BeamConstraintsSymImpl::calcSteerSpreadFromAngles(math::Angle topAngle, math::Angle bottomAngle,
                                                       double topDistance, double& steering,
                                                       double& spreading) const
{
    Lock guard(m_lock);
    const double across = topDistance * topAngle.Cos();
    if (topDistance == 0.0 || across == 0.0)
        return;
    // Direction of the upper edge: the top point seen from C below the top end.
    const double alpha = std::atan((topDistance * topAngle.Sin() + getCvalue()) / across);
    steering = (alpha + bottomAngle.Radians()) / 2.0;
    spreading = alpha - bottomAngle.Radians();
}

void BeamConstraintsSymImpl::calcAnglesFromSteerSpread(math::Angle steering, math::Angle spreading,
                                                       double topDistance, double& topAngle,
                                                       double& bottomAngle) const
{
    Lock guard(m_lock);
    const double s = steering.Radians();
    const double p = spreading.Radians();
    const double upper = s + p / 2.0;
    const double f = std::tan(upper);
    // sin(psi) equals cos(upper). A level edge has f = 0, where 1/f must be avoided and psi is a
    // right angle; with C = 0.5 and topDistance = 10 the top angle is then asin(-0.05), about
    // -0.05 rad.
    const double psi = f == 0.0 ? math::kHalfPi : std::fabs(std::atan(1.0 / f));
    // The point at topDistance on the upper edge, seen from the top end:
    // upper - asin(C cos(upper) / topDistance).
    topAngle = std::asin(std::sin(psi) * (-getCvalue() / topDistance)) - std::atan(-f);
    bottomAngle = s - p / 2.0;
}

void BeamConstraintsSymImpl::updateSpreadSteerFromAngles()
{
    Lock guard(m_lock);
    // calcSteerSpreadFromAngles would leave its outputs untouched here, so the zeros replace
    // values from an earlier shape.
    if (m_topDistance == 0.0 || m_topDistance * std::cos(m_topAngle) == 0.0)
    {
        m_steering = 0.0;
        m_spreading = 0.0;
        return;
    }
    calcSteerSpreadFromAngles(math::Angle(m_topAngle), math::Angle(m_bottomAngle), m_topDistance, m_steering,
                              m_spreading);
}

void BeamConstraintsSymImpl::updateAnglesFromSpreadSteer()
{
    Lock guard(m_lock);
    calcAnglesFromSteerSpread(math::Angle(m_steering), math::Angle(m_spreading), m_topDistance, m_topAngle,
                              m_bottomAngle);
}

} // namespace orvale::acoustics
