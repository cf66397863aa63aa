#pragma once

#include "acoustics/core/Orientation.h"
#include "acoustics/math/Matrix4x4T.h"
#include "acoustics/math/Vector3T.h"

#include <mutex>

namespace orvale::acoustics {

/// Position and aim of an engine object in its parent's frame: a location, an orientation
/// and the transform built from them, kept with its inverse. Guarded by its own
/// recursive timed lock (separate from any other lock of the object).
class Placement
{
public:
    /// At the origin, zero orientation, identity transform and inverse.
    Placement() = default;
    /// Copies location, orientation, transform and inverse under the source's lock.
    Placement(const Placement& other);
    /// Copies location, orientation, transform and inverse under both locks.
    Placement& operator=(const Placement& other);
    virtual ~Placement() = default;

    /// Called with the placement lock held before a new location or orientation is
    /// stored; its result is passed back to the caller and does not stop the change.
    virtual bool placementChanging(const math::Vec3& location, const Orientation& orientation);

    /// Stores the matrix and its inverse. Throws std::domain_error("Inverting a singular
    /// matrix") and changes nothing when the matrix has no inverse.
    virtual void setTransform(math::Mat4 transform);

    /// Moves the object: true when the location is unchanged (by math::IsEqual per
    /// coordinate), else the result of placementChanging. A location with a non-finite
    /// coordinate is refused: false, nothing changed.
    bool setLocation(math::Vec3 location);

    /// Turns the object: true when the angles are unchanged (by math::IsEqual), else the
    /// result of placementChanging. The angles are stored as given (the Orientation
    /// constructor clamps them).
    bool setOrientation(const Orientation& orientation);

    math::Vec3 getLocation() const;
    Orientation getOrientation() const;
    /// Maps the object's own frame into its parent's frame.
    math::Mat4 getTransform() const;
    math::Mat4 getInverseTransform() const;

    /// The placement lock; readers that need several values consistently hold it.
    std::recursive_timed_mutex& getPlacementLock() const { return m_placementMutex; }

    /// T(location) x Rx(roll) x Rz(yaw) x Ry(pitch): a point of the object's frame is
    /// pitched about y, then yawed about z, then rolled about x, then moved to the location.
    static math::Mat4 makeTransform(const math::Vec3& location, const Orientation& orientation);

private:
    mutable std::recursive_timed_mutex m_placementMutex;
    math::Vec3 m_location;
    Orientation m_orientation;
    math::Mat4 m_transform;
    math::Mat4 m_inverseTransform;
};

} // namespace orvale::acoustics
