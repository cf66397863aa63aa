#include "acoustics/beams/BeamConstraintsSpiralImpl.h"

#include "acoustics/math/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace orvale::acoustics {

namespace {

constexpr double kFrontDistance = 1.4;               // metres in front of the array
constexpr double kTan20 = 0.36397023426620234;       // tan 20 degrees
constexpr double kMaxTopOneModule = 0.2617993877991494;  // 15 degrees
constexpr double kMaxTopSeveralModules = 0.3490658503988659; // 20 degrees
constexpr double kMinTop = -0.3490658503988659;      // -20 degrees
constexpr double kMinBottom = -0.8726646259971648;   // -50 degrees

// Height at 1.4 m on the line from the origin through v, 0 when either
// difference is exactly 0.
double heightAtFront(const math::Vec3& v0, const math::Vec3& v)
{
    const double dy = v.y - v0.y;
    const double dx = v.x - v0.x;
    if (dy == 0.0 || dx == 0.0)
        return 0.0;
    return kFrontDistance * dy / dx;
}

// The point of a bottom aiming angle and distance in the region's plane
// (horizontal distance, height).
math::Vec3 polarPoint(double angle, double distance)
{
    return math::Vec3(distance * std::cos(angle), distance * std::sin(angle), 0.0);
}

// How far a loaded bottom point may lie off the region and still be kept (metres):
// well above the rounding of a point moved onto the boundary (about 1e-12 m at
// the longest distances) and well below what six significant digits resolve.
constexpr double kLoadedPointTolerance = 1e-9;

} // namespace

double BeamConstraintsSpiralImpl::getMaxTopAngle() const
{
    Lock guard(m_lock);
    return m_moduleCount == 1 ? kMaxTopOneModule : kMaxTopSeveralModules;
}

double BeamConstraintsSpiralImpl::getMinTopAngle() const
{
    return kMinTop;
}

double BeamConstraintsSpiralImpl::getMaxBottomAngle() const
{
    Lock guard(m_lock);
    // Direction of the top aiming point seen from the bottom end of the array.
    const double across = m_topDistance * std::cos(m_topAngle);
    if (across == 0.0)
        return 0.0;
    return std::atan((m_topDistance * std::sin(m_topAngle) + getArrayLength()) / across);
}

double BeamConstraintsSpiralImpl::getMinBottomAngle() const
{
    return kMinBottom;
}

bool BeamConstraintsSpiralImpl::setModuleCount(unsigned n)
{
    Lock guard(m_lock);
    const bool changed = applyModuleCount(n);
    updateSpreadSteerFromAngles();
    if (changed)
        notifyBeamChanged();
    return n >= 1 && n <= 3;
}

bool BeamConstraintsSpiralImpl::setBottomAngle(double& angle)
{
    Lock guard(m_lock);
    if (std::isnan(angle))
    {
        angle = m_bottomAngle;
        return false;
    }
    const bool valid = isValid(math::Angle(angle), m_bottomDistance);
    if (!valid)
    {
        double distance = m_bottomDistance;
        closestValidPoint(angle, distance);
    }
    BeamConstraintsImpl::setBottomAngle(angle);
    return valid;
}

bool BeamConstraintsSpiralImpl::setBottomDistance(double distance)
{
    Lock guard(m_lock);
    if (!std::isfinite(distance))
        return false;
    const bool valid = isValid(math::Angle(m_bottomAngle), distance);
    if (!valid)
    {
        double angle = m_bottomAngle;
        closestValidPoint(angle, distance);
    }
    BeamConstraintsImpl::setBottomDistance(distance);
    return valid;
}

bool BeamConstraintsSpiralImpl::setBottomValues(double& angle, double& distance)
{
    Lock guard(m_lock);
    if (std::isnan(angle) || !std::isfinite(distance))
    {
        angle = m_bottomAngle;
        return false;
    }
    const bool valid = isValid(math::Angle(angle), distance);
    if (!valid)
        closestValidPoint(angle, distance);
    BeamConstraintsImpl::setBottomValues(angle, distance);
    return valid;
}

bool BeamConstraintsSpiralImpl::setBottomValues(double& angle, double& distance, double& steering,
                                                double& spreading)
{
    Lock guard(m_lock);
    if (std::isnan(angle) || !std::isfinite(distance))
    {
        angle = m_bottomAngle;
        steering = m_steering;
        spreading = m_spreading;
        return false;
    }
    const bool valid = isValid(math::Angle(angle), distance);
    if (!valid)
        closestValidPoint(angle, distance);
    BeamConstraintsImpl::setBottomValues(angle, distance, steering, spreading);
    return valid;
}

math::Vec3 BeamConstraintsSpiralImpl::getVertex0() const
{
    Lock guard(m_lock);
    return m_vertices[0];
}

math::Vec3 BeamConstraintsSpiralImpl::getVertex1() const
{
    Lock guard(m_lock);
    return m_vertices[1];
}

math::Vec3 BeamConstraintsSpiralImpl::getVertex2() const
{
    Lock guard(m_lock);
    return m_vertices[2];
}

math::Vec3 BeamConstraintsSpiralImpl::getVertex3() const
{
    Lock guard(m_lock);
    return m_vertices[3];
}

math::Vec3 BeamConstraintsSpiralImpl::getVertex4() const
{
    Lock guard(m_lock);
    return m_vertices[4];
}

math::Vec3 BeamConstraintsSpiralImpl::getVertex5() const
{
    Lock guard(m_lock);
    return m_vertices[5];
}

bool BeamConstraintsSpiralImpl::pointIsOnLine(const math::Vec3& p, const math::Vec3& a, const math::Vec3& b)
{
    if (a.x != b.x)
        return (p - a).Length() + (p - b).Length() == (a - b).Length();
    const double low = std::min(a.y, b.y);
    const double high = std::max(a.y, b.y);
    return std::fabs(p.x - a.x) < 0.0001 && low < p.y && p.y < high;
}

bool BeamConstraintsSpiralImpl::isValid(const math::Vec3& p) const
{
    Lock guard(m_lock);
    const std::array<math::Vec3, 5> corners{m_vertices[5], m_vertices[4], m_vertices[1], m_vertices[2],
                                            m_vertices[3]};

    // Even-odd crossing test in the (x, height) plane.
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++)
    {
        const math::Vec3& ci = corners[i];
        const math::Vec3& cj = corners[j];
        if ((ci.y < p.y && p.y <= cj.y) || (cj.y < p.y && p.y <= ci.y))
        {
            if (p.x > ci.x + (cj.x - ci.x) * (p.y - ci.y) / (cj.y - ci.y))
                inside = !inside;
        }
    }
    if (inside)
        return true;

    // On the boundary.
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        if (pointIsOnLine(p, corners[i], corners[(i + 1) % corners.size()]))
            return true;
    }
    return false;
}

bool BeamConstraintsSpiralImpl::isValid(math::Angle bottomAngle, double bottomDistance) const
{
    return isValid(polarPoint(bottomAngle.Radians(), bottomDistance));
}

void BeamConstraintsSpiralImpl::closestValidPoint(double& bottomAngle, double& bottomDistance) const
{
    Lock guard(m_lock);
    const math::Vec3 p = polarPoint(bottomAngle, bottomDistance);
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return;

    const std::array<std::pair<const math::Vec3*, const math::Vec3*>, 5> edges{{
        {&m_vertices[4], &m_vertices[1]},
        {&m_vertices[1], &m_vertices[2]},
        {&m_vertices[2], &m_vertices[3]},
        {&m_vertices[3], &m_vertices[5]},
        {&m_vertices[5], &m_vertices[4]},
    }};

    math::Vec3 closest;
    double closestDistance = 0.0;
    bool found = false;
    for (const auto& [a, b] : edges)
    {
        const math::Vec3 ab = *b - *a;
        const double numerator = ab.Dot(p - *a);
        double t = 0.0;
        if (!math::IsZero(numerator))
            t = std::clamp(numerator / ab.LengthSquared(), 0.0, 1.0);
        const math::Vec3 q = *a + ab * t;
        const double distance = (p - q).Length();
        // On a tie the later edge wins.
        if (!found || distance <= closestDistance)
        {
            closest = q;
            closestDistance = distance;
            found = true;
        }
    }

    const double squared = closest.x * closest.x + closest.y * closest.y;
    bottomDistance = squared > 0.0 ? std::sqrt(squared) : 0.0;
    if (bottomDistance > 0.0)
        bottomAngle = std::asin(std::clamp(closest.y / bottomDistance, -1.0, 1.0));
}

void BeamConstraintsSpiralImpl::getPointsFromTopValues(math::Angle topAngle, double topDistance, math::Vec3& out1,
                                                       math::Vec3& out2, math::Vec3& out3, math::Vec3& out4,
                                                       math::Vec3& out5) const
{
    Lock guard(m_lock);
    const double x = topAngle.Cos() * topDistance;

    // The top aiming point, and below it the ray that leaves the bottom end at -20 degrees.
    out3 = math::Vec3(x, topAngle.Sin() * topDistance + getArrayLength(), 0.0);
    out4 = math::Vec3(x, -kTan20 * x, 0.0);

    double e = 0.35;
    double f = -0.25;
    if (m_moduleCount == 1)
        f = -0.21;
    else if (m_moduleCount == 2)
    {
        e = 0.375;
        f = -0.26;
    }
    out5 = math::Vec3(std::max(kFrontDistance, e * x), f * x, 0.0);

    // Points 1.4 m in front of the array on the lines from the bottom end
    // through the stored vertices 1 and 3 (which are out3 and out5 when the
    // region itself is being rebuilt).
    out2.x = kFrontDistance;
    out2.y = heightAtFront(m_vertices[0], m_vertices[1]);
    out1.x = kFrontDistance;
    out1.y = heightAtFront(m_vertices[0], m_vertices[3]);
}

void BeamConstraintsSpiralImpl::calculateVertices()
{
    Lock guard(m_lock);
    getPointsFromTopValues(math::Angle(m_topAngle), m_topDistance, m_vertices[5], m_vertices[4], m_vertices[1],
                           m_vertices[2], m_vertices[3]);
}

void BeamConstraintsSpiralImpl::updateSpreadSteerFromAngles()
{
    Lock guard(m_lock);
    calculateVertices();
    if (!isValid(math::Angle(m_bottomAngle), m_bottomDistance))
        closestValidPoint(m_bottomAngle, m_bottomDistance);
}

void BeamConstraintsSpiralImpl::updateSpreadSteerFromLoadedAngles()
{
    Lock guard(m_lock);
    calculateVertices();
    if (isValid(math::Angle(m_bottomAngle), m_bottomDistance))
        return;
    // A point that a setter moved onto the boundary is saved as an angle and a
    // distance, and read back it can lie a rounding error off the boundary; moving
    // it again would change the shape saved.
    double angle = m_bottomAngle;
    double distance = m_bottomDistance;
    closestValidPoint(angle, distance);
    const math::Vec3 saved = polarPoint(m_bottomAngle, m_bottomDistance);
    if ((polarPoint(angle, distance) - saved).Length() > kLoadedPointTolerance)
    {
        m_bottomAngle = angle;
        m_bottomDistance = distance;
    }
}

} // namespace orvale::acoustics
