/*
 * Draws a loudspeaker's aim and coverage lines, cut to the visible box, and offers the clipping,
 * drawing and pick-quad helpers that can be used without an instance of the class. RebuildGeometry
 * places the pick corners around the local box, then passes the lines to DrawSpeakerLines, which
 * clips each one before adding it. HitTest reads the corners left by the last rebuild, so picking
 * follows a moved loudspeaker only once the geometry has been rebuilt.
 */
#include "src/views/Render/SpeakerLinesAdornerEntity.h"

#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/SpeakerEntity.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvale::view {

namespace {

// End point of a side line in local coordinates: 30 cos 40° along x and 30 sin 40° along y,
// measured from the local origin and not from the front corner where the line starts.
constexpr double kSideX = 22.98133329356934;
constexpr double kSideY = 19.28362829059618;

// Parameters where the line enters and leaves one slab; false when it misses it.
bool Slab(double origin, double delta, double lo, double hi, double& tNear, double& tFar)
{
    // A line parallel to the slab cannot be divided by delta. If it lies inside, the infinite
    // range lets the other axes decide.
    if (delta == 0.0) {
        if (origin < lo || origin > hi)
            return false;
        tNear = -std::numeric_limits<double>::infinity();
        tFar = std::numeric_limits<double>::infinity();
        return true;
    }
    // The sign of delta picks which face is entered and which is left. With origin -2, delta 4 and
    // slab 0 to 1, the line enters at 0.5 and leaves at 0.75.
    const double e = 1.0 / delta;
    tFar = ((e >= 0.0 ? hi : lo) - origin) * e;
    // Leaving before 0 puts the slab behind the start of the segment; entering after 1 puts it
    // beyond the end.
    if (tFar < 0.0)
        return false;
    tNear = ((e >= 0.0 ? lo : hi) - origin) * e;
    return tNear <= 1.0;
}

} // namespace

std::shared_ptr<HitPoint> HitPickQuad(const math::Ray& ray, const std::array<math::Vec3, 4>& quad,
                                      const EntityPtr& owner, const std::shared_ptr<Geometry>& geometry)
{
    // The owner must be a loudspeaker; for a null or different owner the quad cannot be hit.
    if (!std::dynamic_pointer_cast<SpeakerEntity>(owner))
        return nullptr;
    const double t = IntersectQuad(ray.Origin(), ray.Direction(), quad[0], quad[1], quad[2], quad[3]);
    if (t < 0.0)
        return nullptr;
    return std::make_shared<HitPoint>(owner, geometry, ray, Body, t);
}

bool SpeakerLinesAdornerEntity::ClipLineToViewBBox(math::Vec3& p0, math::Vec3& p1, math::BBox& box)
{
    const math::Vec3 d = p1 - p0;
    const math::Vec3& lo = box.Min();
    const math::Vec3& hi = box.Max();
    double tNearX, tFarX, tNearY, tFarY, tNearZ, tFarZ;
    if (!Slab(p0.x, d.x, lo.x, hi.x, tNearX, tFarX) || !Slab(p0.y, d.y, lo.y, hi.y, tNearY, tFarY))
        return false;
    // The segment is inside the box only while it is inside all slabs at once, so ranges that do
    // not overlap end the test early.
    if (tNearX > tFarY || tNearY > tFarX)
        return false;
    if (!Slab(p0.z, d.z, lo.z, hi.z, tNearZ, tFarZ))
        return false;
    double tNear = std::max(tNearY, tNearX);
    if (tNear > tFarZ)
        return false;
    double tFar = std::min(tFarY, tFarX);
    if (tNearZ > tFar)
        return false;
    tNear = std::max(tNearZ, tNear);
    // Written as a negation so that a NaN reaching this point counts as a miss.
    if (!(tNear <= 1.0))
        return false;
    tFar = std::min(tFarZ, tFar);
    if (!(tFar >= 0.0))
        return false;
    const math::Vec3 start = p0;
    // The points are written only after every test has passed, so a rejected segment is left as it
    // was. The limits 0 and 1 keep an end that is already inside: the range 0.5 to 0.75 moves both
    // ends, while -1 to 0.75 moves only p1.
    p1 = start + d * std::min(1.0, tFar);
    p0 = start + d * std::max(0.0, tNear);
    return true;
}

void SpeakerLinesAdornerEntity::DrawSpeakerLines(std::shared_ptr<opengl::GeometryGL> geometry,
                                                 std::shared_ptr<SpeakerEntity> speaker, const QColor& color,
                                                 const math::Vec3& lift, math::BBox& box, double width,
                                                 double margin)
{
    if (!geometry || !speaker)
        return;
    const math::Mat4& M = speaker->transform();
    const math::BBox& local = speaker->localBox();
    const double midZ = (local.Min().z + local.Max().z) / 2.0;
    const math::Vec3 frontLeft = M.TransformPoint({local.Max().x + margin, local.Max().y + margin, midZ}) + lift;
    const math::Vec3 frontRight = M.TransformPoint({local.Max().x + margin, local.Min().y - margin, midZ}) + lift;
    // The end points are taken by value because clipping moves them. Dash lengths follow the line
    // width, so the pattern keeps its proportions at each scale.
    auto dashed = [&](math::Vec3 a, math::Vec3 b, double w) {
        if (ClipLineToViewBBox(a, b, box))
            geometry->addLine(a, b, color, w, lift, {4 * w, 2 * w});
    };
    // The aim line starts midway between the two front corners, and so beyond the front face by
    // the margin.
    dashed((frontLeft + frontRight) * 0.5, M.TransformPoint({30.0, 0.0, 0.0}) + lift, width);
    const double half = width / 2.0;
    dashed(frontLeft, M.TransformPoint({kSideX, kSideY, midZ}) + lift, half);
    dashed(frontRight, M.TransformPoint({kSideX, -kSideY, midZ}) + lift, half);
}

void SpeakerLinesAdornerEntity::SetColor(const QColor& color)
{
    m_color = color;
    MarkDirty();
}

bool SpeakerLinesAdornerEntity::RebuildGeometry()
{
    auto speaker = std::dynamic_pointer_cast<SpeakerEntity>(m_owner);
    if (!speaker || !m_viewport)
        return false;
    auto geometry = std::make_shared<opengl::GeometryGL>();
    // The old geometry is replaced before the scale is checked, so at zero scale no outdated lines
    // remain.
    m_geometries.assign(1, geometry);
    MarkDirty();
    if (m_scale == 0.0)
        return false;
    const math::Vec3 lift = LiftVector(m_liftDistance);
    // Dividing by the scale keeps the margin constant on screen: 3 at a scale of 50 is 0.06 world
    // units.
    const double m = 3.0 / m_scale;
    const math::BBox& b = speaker->localBox();
    const math::Mat4& M = speaker->transform();
    const math::Vec3 local[4] = {{b.Min().x - m, b.Max().y + m, 0.0},
                                 {b.Max().x + m, b.Max().y + m, 0.0},
                                 {b.Max().x + m, b.Min().y - m, 0.0},
                                 {b.Min().x - m, b.Min().y - m, 0.0}};
    for (int i = 0; i < 4; ++i)
        m_corners[i] = M.TransformPoint(local[i]) + lift;
    // DrawSpeakerLines takes a non-const box, so it works on a copy of the view's box.
    math::BBox box = m_viewBoundingBox;
    // The side view gets no lines, but its pick corners have been set above.
    if (!m_sideView)
        DrawSpeakerLines(geometry, speaker, m_color, lift, box, 1.5 / m_scale, 3.0 / m_scale);
    // Both the loudspeaker and the project setting must allow the lines; setVisible is called only
    // on a real change.
    const bool shown = speaker->visible() && ProjectDefinition::instance()->projectSettings()->throwLinesVisible();
    if (shown != visible())
        setVisible(shown);
    return true;
}

std::shared_ptr<HitPoint> SpeakerLinesAdornerEntity::HitTest(const math::Ray& ray, EntityPtr, double)
{
    return HitPickQuad(ray, m_corners, m_owner, m_geometries.empty() ? nullptr : m_geometries.front());
}

} // namespace orvale::view
