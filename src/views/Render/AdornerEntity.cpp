/*
 * Keeps a decoration in step with its view and owner: their signals reach the setters or the dirty
 * flag, and a real change marks the entity for rebuilding. Drawing and picking share the handle's
 * centre and radius, one as a camera-facing disc, the other as a sphere.
 */
#include "src/views/Render/AdornerEntity.h"

#include "src/views/Render/GeometryGL.h"

#include <algorithm>
#include <cmath>

namespace orvale::view {

AdornerEntity::AdornerEntity(const std::string& name, Viewport& viewport, EntityPtr owner, double liftDistance)
    : Entity(name)
    , m_viewport(&viewport)
    , m_owner(std::move(owner))
    , m_liftDistance(liftDistance)
{
    if (m_owner)
        connect(m_owner.get(), &Entity::dirtyChanged, this, &Entity::setDirty);
    setScale(std::max(viewport.pixelsPerMeter(), Viewport::kMinPixelsPerMeter));
    connect(&viewport, &Viewport::pixelsPerMeterChanged, this, &AdornerEntity::setScale);
    // The box is refreshed before it is read, so the adorner does not start from a stale one.
    viewport.UpdateBoundingBox();
    setBoundingBox(viewport.boundingBox());
    connect(&viewport, &Viewport::boundingBoxChanged, this, &AdornerEntity::setBoundingBox);
    // Both setters return early when the value equals the default, so the first build is requested
    // here.
    MarkDirty();
}

AdornerEntity::~AdornerEntity() = default;

void AdornerEntity::setScale(double pixelsPerMeter)
{
    if (math::IsEqual(pixelsPerMeter, m_scale))
        return;
    m_scale = std::max(0.1, pixelsPerMeter);
    MarkDirty();
}

void AdornerEntity::setBoundingBox(const math::BBox& box)
{
    if (box == m_viewBoundingBox)
        return;
    m_viewBoundingBox = box;
    MarkDirty();
}

math::Vec3 AdornerEntity::LiftVector(double distance) const
{
    if (!m_viewport)
        return {};
    return m_viewport->camera().worldForward() * -distance;
}

std::string AdornerEntity::NameFor(const char* kind, const EntityPtr& owner)
{
    return std::string(kind) + "<" + (owner ? owner->name() : std::string("nullptr")) + ">";
}

void AdornerEntity::DrawHandle(opengl::GeometryGL& geometry, const math::Vec3& centre, double radius,
                               const QColor& color, bool ringed) const
{
    math::Vec3 a;
    math::Vec3 b;
    // Only the direction of the lift vector matters here; DiscAxes normalizes it.
    DiscAxes(LiftVector(m_liftDistance), radius, a, b);
    geometry.addEllipse(centre, a, b, color, 16);
    if (ringed)
        geometry.addEllipticalRing(centre, a * 1.5, b * 1.5, 0.2 * radius, color, 16);
}

void DiscAxes(const math::Vec3& facing, double radius, math::Vec3& axis1, math::Vec3& axis2)
{
    // A zero facing, as after the viewport is gone, stays zero and gives zero axes instead of a
    // division by zero. For facing (0,0,2) and radius 0.5, u is (-1,0,0) and the axes are
    // (0,0.5,0) and (-0.5,0,0).
    const math::Vec3 n = math::IsZero(facing.LengthSquared()) ? math::Vec3() : facing.Normalized();
    math::Vec3 u = n.Cross(math::Vec3(n.y, n.z, n.x));
    u = math::IsZero(u.LengthSquared()) ? math::Vec3() : u.Normalized();
    axis1 = u.Cross(n) * radius;
    axis2 = u * radius;
}

// Needs a unit direction, since the quadratic is solved without its leading coefficient. From 5
// away, aimed at the centre with radius 1: b = -5, c = 24, disc = 1, result 4.
double IntersectSphere(const math::Ray& ray, const math::Vec3& centre, double radius)
{
    const math::Vec3 m = ray.Origin() - centre;
    const double b = m.Dot(ray.Direction());
    const double c = m.Dot(m) - radius * radius;
    // Origin outside and pointing away: no hit.
    if (c > 0.0 && b > 0.0)
        return -1.0;
    const double disc = b * b - c;
    if (disc < 0.0)
        return -1.0;
    // An origin inside the sphere has a negative near root, which becomes 0, still a hit.
    return std::max(0.0, -b - std::sqrt(disc));
}

} // namespace orvale::view
