/*
 * Converts between the steering and the top aiming angle, which describe the same direction from
 * two places: the angle from the top of the array, the steering from a point C lower. The common
 * setters reach the two update methods here after a change, and the top angle limits are the
 * steering limits converted at the stored top distance.
 */
#include "acoustics/beams/BeamConstraintsAsymImpl.h"

#include "acoustics/math/MathUtil.h"

#include <cmath>

namespace orvale::acoustics {

double BeamConstraintsAsymImpl::getCvalue() const
{
    Lock guard(m_lock);
    if (m_smoothing)
    {
        switch (m_moduleCount)
        {
        case 1:
            return 0.3;
        case 2:
            return 0.85;
        case 3:
            return 1.35;
        default:
            break;
        }
    }
    // Also reached with smoothing on while the module count is still 0; about 0.492 m.
    return m_moduleLength * 0.5;
}

void BeamConstraintsAsymImpl::calcAnglesFromSteer(math::Angle steering, double distance, double& topAngle) const
{
    Lock guard(m_lock);
    const double t = steering.Tan();
    // psi is 90 degrees less |steering|, so sin(psi) is cos(steering). C is at most 1.35, so
    // distances from 1.4 m keep the asin argument within -1 to 1. Steering 0 at 15 m with C = 0.3
    // gives about -0.02 rad.
    const double psi = t == 0.0 ? math::kHalfPi : std::fabs(std::atan(1.0 / t));
    // steering - asin(C cos(steering) / distance)
    topAngle = std::asin(std::sin(psi) * (-getCvalue() / distance)) - std::atan(-t);
}

void BeamConstraintsAsymImpl::calcSteerFromAngle(math::Angle topAngle, double distance, double& steering) const
{
    Lock guard(m_lock);
    const double across = distance * topAngle.Cos();
    if (distance == 0.0 || across == 0.0)
        return;
    steering = std::atan((distance * topAngle.Sin() + getCvalue()) / across);
}

void BeamConstraintsAsymImpl::getSteerSpreadFromAngles(math::Angle topAngle, double topDistance, math::Angle,
                                                       double, double& steering, double& spreading) const
{
    Lock guard(m_lock);
    calcSteerFromAngle(topAngle, topDistance, steering);
    spreading = 0.0;
}

double BeamConstraintsAsymImpl::getMaxTopAngle() const
{
    Lock guard(m_lock);
    double angle = 0.0;
    calcAnglesFromSteer(math::Angle(steerMaximum()), m_topDistance, angle);
    return angle;
}

double BeamConstraintsAsymImpl::getMinTopAngle() const
{
    Lock guard(m_lock);
    double angle = 0.0;
    calcAnglesFromSteer(math::Angle(steerMinimum()), m_topDistance, angle);
    return angle;
}

double BeamConstraintsAsymImpl::getMaxBottomAngle() const
{
    Lock guard(m_lock);
    return m_topAngle;
}

double BeamConstraintsAsymImpl::getMinBottomAngle() const
{
    return getMinTopAngle();
}

bool BeamConstraintsAsymImpl::setTopAngle(double& angle)
{
    Lock guard(m_lock);
    const bool result = BeamConstraintsImpl::setTopAngle(angle);
    // The steering does not depend on the bottom angle, so nothing is derived again.
    if (m_topAngle < m_bottomAngle)
        m_bottomAngle = m_topAngle;
    return result;
}

void BeamConstraintsAsymImpl::updateSpreadSteerFromAngles()
{
    Lock guard(m_lock);
    calcSteerFromAngle(math::Angle(m_topAngle), m_topDistance, m_steering);
    m_spreading = 0.0;
}

void BeamConstraintsAsymImpl::updateAnglesFromSpreadSteer()
{
    Lock guard(m_lock);
    double angle = 0.0;
    calcAnglesFromSteer(math::Angle(m_steering), m_topDistance, angle);
    // Ends without a loop: setTopAngle derives the steering again by writing the field, not
    // through setSteering.
    setTopAngle(angle);
}

} // namespace orvale::acoustics
