#pragma once

#include "acoustics/math/Matrix4x4T.h"
#include "acoustics/math/Vector3T.h"

#include <ostream>

namespace orvale::math {

/// A ray: an origin and a direction of length 1 (or the zero vector).
class Ray
{
public:
    Ray() = default;
    /// Stores the origin unchanged and the direction through Normalized.
    Ray(const Vector3T<double>& origin, const Vector3T<double>& direction)
        : m_origin(origin), m_direction(direction.Normalized())
    {
    }
    virtual ~Ray() = default;
    Ray(const Ray&) = default;
    Ray(Ray&&) = default;
    Ray& operator=(const Ray&) = default;
    Ray& operator=(Ray&&) = default;

    const Vector3T<double>& Origin() const { return m_origin; }
    const Vector3T<double>& Direction() const { return m_direction; }

    /// origin + t * direction.
    Vector3T<double> PointAt(double t) const { return m_origin + m_direction * t; }

    /// The ray mapped by m: the origin as a point; the direction as the image of the point
    /// "direction" minus the image of the origin point, both with the division by w.
    Ray Transformed(const Matrix4x4T<double>& m) const
    {
        const Vector3T<double> origin = m.TransformPoint(m_origin);
        const Vector3T<double> direction = m.TransformPoint(m_direction) - m.TransformPoint(Vector3T<double>());
        return Ray(origin, direction.Normalized());
    }

    bool operator==(const Ray& b) const { return m_origin == b.m_origin && m_direction == b.m_direction; }
    bool operator!=(const Ray& b) const { return !(*this == b); }

private:
    Vector3T<double> m_origin;
    Vector3T<double> m_direction;
};

inline std::ostream& operator<<(std::ostream& os, const Ray& r)
{
    return os << "Ray(" << r.Origin() << ", " << r.Direction() << ')';
}

} // namespace orvale::math
