/*
 * Keeps location, orientation, transform and inverse together under one lock. An actual move or
 * turn first calls placementChanging, while the old values are still stored, then stores the new
 * value and rebuilds both matrices through setTransform. The lock is recursive because
 * setTransform takes it again inside the setters.
 */
#include "acoustics/core/Placement.h"

#include "acoustics/core/ScopedLockPair.h"

#include <cmath>

namespace orvale::acoustics {

namespace {
using Guard = std::lock_guard<std::recursive_timed_mutex>;
}

Placement::Placement(const Placement& other)
{
    // The new object is not yet visible to other threads, so only the source is locked; the mutex
    // itself is not copied.
    Guard lock(other.m_placementMutex);
    m_location = other.m_location;
    m_orientation = other.m_orientation;
    m_transform = other.m_transform;
    m_inverseTransform = other.m_inverseTransform;
}

Placement& Placement::operator=(const Placement& other)
{
    if (this == &other)
        return *this;
    ScopedLockPair locks(other.m_placementMutex, m_placementMutex);
    m_location = other.m_location;
    m_orientation = other.m_orientation;
    m_transform = other.m_transform;
    m_inverseTransform = other.m_inverseTransform;
    return *this;
}

bool Placement::placementChanging(const math::Vec3& /*location*/, const Orientation& /*orientation*/)
{
    return true;
}

void Placement::setTransform(math::Mat4 transform)
{
    const math::Mat4 inverse = transform.Inverted(); // throws before anything is stored
    Guard lock(m_placementMutex);
    // Location and orientation stay as they are, so a matrix set directly lasts until the next
    // actual move or turn rebuilds it from them.
    m_transform = transform;
    m_inverseTransform = inverse;
}

bool Placement::setLocation(math::Vec3 location)
{
    if (!location.IsFinite())
        return false;
    Guard lock(m_placementMutex);
    if (math::IsEqual(location.x, m_location.x) && math::IsEqual(location.y, m_location.y)
        && math::IsEqual(location.z, m_location.z))
        return true;
    const bool result = placementChanging(location, m_orientation);
    m_location = location;
    // A virtual call, so an override in a derived class also sees the move, with the placement
    // lock held.
    setTransform(makeTransform(m_location, m_orientation));
    return result;
}

bool Placement::setOrientation(const Orientation& orientation)
{
    Guard lock(m_placementMutex);
    if (orientation == m_orientation)
        return true;
    const bool result = placementChanging(m_location, orientation);
    m_orientation = orientation;
    setTransform(makeTransform(m_location, m_orientation));
    return result;
}

math::Vec3 Placement::getLocation() const
{
    Guard lock(m_placementMutex);
    return m_location;
}

Orientation Placement::getOrientation() const
{
    Guard lock(m_placementMutex);
    return m_orientation;
}

math::Mat4 Placement::getTransform() const
{
    Guard lock(m_placementMutex);
    return m_transform;
}

math::Mat4 Placement::getInverseTransform() const
{
    Guard lock(m_placementMutex);
    return m_inverseTransform;
}

math::Mat4 Placement::makeTransform(const math::Vec3& location, const Orientation& orientation)
{
    math::Mat4 m; // identity; each factor is multiplied onto the left of the running result
    m = math::Mat4::RotationY(orientation.getPitch()) * m;
    m = math::Mat4::RotationZ(orientation.getYaw()) * m;
    m = math::Mat4::RotationX(orientation.getRoll()) * m;
    // Applied last, so the angles do not turn the location: with location (5, 0, 0) the object's
    // origin lands at (5, 0, 0) whatever the angles.
    m = math::Mat4::Translation(location) * m;
    return m;
}

} // namespace orvale::acoustics
