#pragma once

#include "acoustics/core/ISurface.h"
#include "acoustics/math/Vector3T.h"

#include <cmath>

namespace orvale::bench {

/// A flat rectangle (corner, two perpendicular edges) that blocks the direct path of
/// every ray crossing it: the venue walls of the benchmark's scene.
class WallSurface : public acoustics::ISurface
{
public:
    WallSurface(const math::Vec3& corner, const math::Vec3& edgeU, const math::Vec3& edgeV)
        : m_corner(corner), m_u(edgeU), m_v(edgeV), m_normal(edgeU.Cross(edgeV))
    {
    }

    bool hitTest(const math::Ray& ray, double distance) const override
    {
        const double facing = m_normal.Dot(ray.Direction());
        if (std::fabs(facing) < 1e-12)
            return false;
        const double t = m_normal.Dot(m_corner - ray.Origin()) / facing;
        if (!(t > 0.0 && t < distance))
            return false;
        const math::Vec3 p = ray.PointAt(t) - m_corner;
        const double a = p.Dot(m_u) / m_u.LengthSquared();
        const double b = p.Dot(m_v) / m_v.LengthSquared();
        return a >= 0.0 && a <= 1.0 && b >= 0.0 && b <= 1.0;
    }

private:
    math::Vec3 m_corner;
    math::Vec3 m_u;
    math::Vec3 m_v;
    math::Vec3 m_normal;
};

} // namespace orvale::bench
