#include "acoustics/beams/BeamConstraintsImpl.h"

#include "acoustics/math/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvale::acoustics {

namespace {

// Smallest distance that keeps an aiming point 1.4 m in front of the array.
double distanceMinimum(double angle)
{
    const double c = std::cos(angle);
    return c == 0.0 ? 1.4 : 1.4 / c;
}

// Clamps angle into [lower, upper], the upper limit tested first; true when
// no clamping happened.
bool clampAngle(double& angle, double lower, double upper)
{
    if (angle > upper)
    {
        angle = upper;
        return false;
    }
    if (angle < lower)
    {
        angle = lower;
        return false;
    }
    return true;
}

// A distance as loadValues stores it. The setters never leave an aiming distance
// below 1.4 m, but setting the steering, the spreading, the smoothing or the module
// count moves the aiming angles and keeps the distances, which may then lie below
// the minimum of their new angle: such a distance is kept as it is. Only one below
// 1.4 m, which nothing but an edited file holds and which would turn the angles
// derived from it into NaN, is raised to the minimum for its angle (never below
// 1.4 m, also for an angle past the vertical whose cosine is negative).
double loadedDistance(double distance, double angle)
{
    if (distance >= 1.4 || math::IsEqual(distance, 1.4))
        return distance;
    return std::max(distanceMinimum(angle), 1.4);
}

// How far a saved steering or spreading may lie from the one derived again from the
// saved aiming points and still be taken as saved (radians): well above the rounding
// of the conversions between the two (about 1e-15) and well below the rounding of
// the six significant digits that older files hold.
constexpr double kLoadedAngleTolerance = 1e-12;

} // namespace

double BeamConstraintsImpl::spreadMaximum() const
{
    Lock guard(m_lock);
    switch (m_moduleCount)
    {
    case 2:
        return SpreadLimitTwoMod();
    case 3:
        return SpreadLimitThreeMod();
    default:
        return SpreadLimitOneMode();
    }
}

double BeamConstraintsImpl::bottomDistanceMinimum() const
{
    Lock guard(m_lock);
    return distanceMinimum(m_bottomAngle);
}

double BeamConstraintsImpl::topDistanceMinimum() const
{
    Lock guard(m_lock);
    return distanceMinimum(m_topAngle);
}

void BeamConstraintsImpl::getSteerSpreadFromAngles(math::Angle, double, math::Angle, double, double&, double&) const
{
}

bool BeamConstraintsImpl::isSteeringValid(math::Angle angle) const
{
    return steerMinimum() <= angle.Radians() && angle.Radians() <= steerMaximum();
}

bool BeamConstraintsImpl::isSpreadingValid(math::Angle angle) const
{
    Lock guard(m_lock);
    return spreadMinimum() <= angle.Radians() && angle.Radians() <= spreadMaximum();
}

unsigned BeamConstraintsImpl::getModuleCount() const
{
    Lock guard(m_lock);
    return m_moduleCount;
}

double BeamConstraintsImpl::getSteering() const
{
    Lock guard(m_lock);
    return m_steering;
}

double BeamConstraintsImpl::getSpreading() const
{
    Lock guard(m_lock);
    return m_spreading;
}

bool BeamConstraintsImpl::getSmoothing() const
{
    Lock guard(m_lock);
    return m_smoothing;
}

double BeamConstraintsImpl::getTopAngle() const
{
    Lock guard(m_lock);
    return m_topAngle;
}

double BeamConstraintsImpl::getBottomAngle() const
{
    Lock guard(m_lock);
    return m_bottomAngle;
}

double BeamConstraintsImpl::getBottomDistance() const
{
    Lock guard(m_lock);
    return m_bottomDistance;
}

double BeamConstraintsImpl::getTopDistance() const
{
    Lock guard(m_lock);
    return m_topDistance;
}

math::Vec3 BeamConstraintsImpl::getTopPoint() const
{
    Lock guard(m_lock);
    return math::Vec3(std::cos(m_topAngle) * m_topDistance, 0.0,
                      std::sin(m_topAngle) * m_topDistance + getArrayLength());
}

math::Vec3 BeamConstraintsImpl::getBottomPoint() const
{
    Lock guard(m_lock);
    return math::Vec3(std::cos(m_bottomAngle) * m_bottomDistance, 0.0, std::sin(m_bottomAngle) * m_bottomDistance);
}

bool BeamConstraintsImpl::setModuleCount(unsigned n)
{
    Lock guard(m_lock);
    if (applyModuleCount(n))
        notifyBeamChanged();
    return n >= 1 && n <= 3;
}

bool BeamConstraintsImpl::applyModuleCount(unsigned n)
{
    Lock guard(m_lock);
    const unsigned count = n == 0 ? 1u : std::min(n, 3u);
    if (count == m_moduleCount)
        return false;
    m_moduleCount = count;
    // Clamp the stored spreading in place to the new maximum; the clamped
    // value is then the stored one, so this call itself changes nothing more.
    setSpreading(m_spreading);
    updateAnglesFromSpreadSteer();
    return true;
}

void BeamConstraintsImpl::setSmoothing(bool on)
{
    Lock guard(m_lock);
    if (on == m_smoothing)
        return;
    m_smoothing = on;
    updateSpreadSteerFromAngles();
    updateAnglesFromSpreadSteer();
    notifyBeamChanged();
}

bool BeamConstraintsImpl::setSteering(double& angle)
{
    Lock guard(m_lock);
    if (std::isnan(angle))
    {
        angle = m_steering;
        return false;
    }
    bool accepted = false;
    if (supportsSteering() || math::IsZero(angle))
        accepted = clampAngle(angle, steerMinimum(), steerMaximum());
    else
        angle = 0.0;

    if (!math::IsEqual(angle, m_steering))
    {
        m_steering = angle;
        updateAnglesFromSpreadSteer();
        notifyBeamChanged();
    }
    return accepted;
}

bool BeamConstraintsImpl::setSteering(double& angle, double& topAngle, double& bottomAngle)
{
    Lock guard(m_lock);
    const bool result = setSteering(angle);
    topAngle = m_topAngle;
    bottomAngle = m_bottomAngle;
    return result;
}

bool BeamConstraintsImpl::setSpreading(double& angle)
{
    Lock guard(m_lock);
    if (std::isnan(angle))
    {
        angle = m_spreading;
        return false;
    }
    bool accepted = false;
    if (supportsSpreading() || math::IsZero(angle))
        accepted = clampAngle(angle, spreadMinimum(), spreadMaximum());
    else
        angle = 0.0;

    if (!math::IsEqual(angle, m_spreading))
    {
        m_spreading = angle;
        updateAnglesFromSpreadSteer();
        notifyBeamChanged();
    }
    return accepted;
}

bool BeamConstraintsImpl::setSpreading(double& angle, double& topAngle, double& bottomAngle)
{
    Lock guard(m_lock);
    const bool result = setSpreading(angle);
    topAngle = m_topAngle;
    bottomAngle = m_bottomAngle;
    return result;
}

bool BeamConstraintsImpl::setTopValues(double& angle, double& distance)
{
    Lock guard(m_lock);
    setTopDistance(distance);
    const bool accepted = setTopAngle(angle);
    raiseDistancesToMinimum();
    return accepted;
}

bool BeamConstraintsImpl::setTopValues(double& angle, double& distance, double& steering, double& spreading)
{
    Lock guard(m_lock);
    setTopDistance(distance);
    const bool accepted = setTopAngle(angle);
    raiseDistancesToMinimum();
    steering = m_steering;
    spreading = m_spreading;
    return accepted;
}

bool BeamConstraintsImpl::setBottomValues(double& angle, double& distance)
{
    Lock guard(m_lock);
    setBottomDistance(distance);
    const bool accepted = setBottomAngle(angle);
    raiseDistancesToMinimum();
    return accepted;
}

bool BeamConstraintsImpl::setBottomValues(double& angle, double& distance, double& steering, double& spreading)
{
    Lock guard(m_lock);
    setBottomDistance(distance);
    const bool accepted = setBottomAngle(angle);
    raiseDistancesToMinimum();
    steering = m_steering;
    spreading = m_spreading;
    return accepted;
}

bool BeamConstraintsImpl::setTopAngle(double& angle)
{
    Lock guard(m_lock);
    if (std::isnan(angle))
    {
        angle = m_topAngle;
        return false;
    }
    const double upper = getMaxTopAngle();
    const double lower = getMinTopAngle();
    const bool accepted = clampAngle(angle, lower, upper);
    if (!math::IsEqual(angle, m_topAngle))
    {
        m_topAngle = angle;
        updateSpreadSteerFromAngles();
        notifyBeamChanged();
    }
    return accepted;
}

bool BeamConstraintsImpl::setTopAngle(double& angle, double& steering, double& spreading)
{
    Lock guard(m_lock);
    const bool result = setTopAngle(angle);
    steering = m_steering;
    spreading = m_spreading;
    return result;
}

bool BeamConstraintsImpl::setBottomAngle(double& angle)
{
    Lock guard(m_lock);
    if (std::isnan(angle))
    {
        angle = m_bottomAngle;
        return false;
    }
    const double upper = getMaxBottomAngle();
    const double lower = getMinBottomAngle();
    const bool accepted = clampAngle(angle, lower, upper);
    if (!math::IsEqual(angle, m_bottomAngle))
    {
        m_bottomAngle = angle;
        updateSpreadSteerFromAngles();
        notifyBeamChanged();
    }
    return accepted;
}

bool BeamConstraintsImpl::setBottomAngle(double& angle, double& steering, double& spreading)
{
    Lock guard(m_lock);
    const bool result = setBottomAngle(angle);
    steering = m_steering;
    spreading = m_spreading;
    return result;
}

bool BeamConstraintsImpl::setTopDistance(double distance)
{
    Lock guard(m_lock);
    if (!std::isfinite(distance))
        return false;
    const double minimum = topDistanceMinimum();
    const double stored = std::max(distance, minimum);
    if (!math::IsEqual(stored, m_topDistance))
    {
        m_topDistance = stored;
        updateSpreadSteerFromAngles();
        notifyBeamChanged();
    }
    return distance >= minimum;
}

bool BeamConstraintsImpl::setBottomDistance(double distance)
{
    Lock guard(m_lock);
    if (!std::isfinite(distance))
        return false;
    const double minimum = bottomDistanceMinimum();
    const double stored = std::max(distance, minimum);
    if (!math::IsEqual(stored, m_bottomDistance))
    {
        m_bottomDistance = stored;
        updateSpreadSteerFromAngles();
        notifyBeamChanged();
    }
    return distance >= minimum;
}

double BeamConstraintsImpl::getArrayLength() const
{
    Lock guard(m_lock);
    return m_moduleCount * m_moduleLength;
}

void BeamConstraintsImpl::initialize()
{
    Lock guard(m_lock);
    updateSpreadSteerFromAngles();
}

void BeamConstraintsImpl::raiseDistancesToMinimum()
{
    Lock guard(m_lock);
    // The distance was limited for the angle before it changed.
    const double top = std::max({m_topDistance, distanceMinimum(m_topAngle), 1.4});
    const double bottom = std::max({m_bottomDistance, distanceMinimum(m_bottomAngle), 1.4});
    if (top == m_topDistance && bottom == m_bottomDistance)
        return;
    m_topDistance = top;
    m_bottomDistance = bottom;
    updateSpreadSteerFromAngles();
    notifyBeamChanged();
}

void BeamConstraintsImpl::loadValues(math::Angle topAngle, double topDistance, math::Angle bottomAngle,
                                     double bottomDistance)
{
    const double derived = std::numeric_limits<double>::quiet_NaN();
    loadValues(topAngle, topDistance, bottomAngle, bottomDistance, derived, derived);
}

void BeamConstraintsImpl::loadValues(math::Angle topAngle, double topDistance, math::Angle bottomAngle,
                                     double bottomDistance, double steering, double spreading)
{
    Lock guard(m_lock);
    if (!std::isfinite(topAngle.Radians()) || !std::isfinite(topDistance) || !std::isfinite(bottomAngle.Radians())
        || !std::isfinite(bottomDistance))
        return;
    m_topAngle = topAngle.Radians();
    m_bottomAngle = bottomAngle.Radians();
    m_topDistance = loadedDistance(topDistance, m_topAngle);
    m_bottomDistance = loadedDistance(bottomDistance, m_bottomAngle);
    updateSpreadSteerFromLoadedAngles();
    // Both descriptions of the shape are saved, and setting one derives the other with
    // rounding: after a steering was set the aiming angles are derived from it, and
    // deriving the steering back from them need not give its last bits. Saved values
    // that agree with the derived ones are the shape as it was and are kept.
    if (std::isfinite(steering) && std::abs(steering - m_steering) <= kLoadedAngleTolerance)
        m_steering = steering;
    if (std::isfinite(spreading) && std::abs(spreading - m_spreading) <= kLoadedAngleTolerance)
        m_spreading = spreading;
    notifyBeamChanged();
}

void BeamConstraintsImpl::updateAnglesFromSpreadSteer()
{
}

void BeamConstraintsImpl::updateSpreadSteerFromAngles()
{
}

void BeamConstraintsImpl::updateSpreadSteerFromLoadedAngles()
{
    updateSpreadSteerFromAngles();
}

void BeamConstraintsImpl::notifyBeamChanged()
{
    onPropChange(PropChange::ChangeType::BeamChanged);
}

} // namespace orvale::acoustics
