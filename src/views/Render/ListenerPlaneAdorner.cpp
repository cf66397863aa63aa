/*
 * Builds a dashed line that shows a surface's listener height when the surface is seen edge-on.
 * RebuildGeometry maps the owner's corners to world space, compares their plane normal with the
 * view direction, and picks the outermost corners on screen. It also records the line's ends,
 * which boundingBox reads later, so the box describes the last rebuild.
 */
#include "src/views/Render/ListenerPlaneAdorner.h"

#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/QuadEntity.h"

#include <cmath>

namespace orvale::view {

ListenerPlaneAdorner::ListenerPlaneAdorner(Viewport& viewport, EntityPtr owner, double liftDistance)
    : AdornerEntity(NameFor("ListenerPlaneAdorner", owner), viewport, owner, liftDistance)
{
    SetColor(QColor(255, 0, 255));
}

void ListenerPlaneAdorner::SetColor(QColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    MarkDirty();
}

math::Vec3 ListenerPlaneAdorner::PlaneNormal(const math::Vec3 (&corners)[4])
{
    math::Vec3 kept[3];
    int count = 0;
    for (const math::Vec3& corner : corners) {
        // Only neighbouring duplicates are dropped: A, A, B, C keeps A, B, C, while A, B, A is
        // caught by the test after the loop.
        if (count > 0 && corner == kept[count - 1])
            continue;
        kept[count++] = corner;
        if (count == 3)
            break;
    }
    if (count < 3 || kept[2] == kept[0])
        return {};
    const math::Vec3 n = (kept[0] - kept[1]).Cross(kept[1] - kept[2]);
    return math::IsZero(n.LengthSquared()) ? math::Vec3() : n.Normalized();
}

bool ListenerPlaneAdorner::RebuildGeometry()
{
    // Cleared before any early return, because boundingBox takes two zero ends to mean that
    // nothing was drawn.
    m_lineStart = m_lineEnd = math::Vec3();
    auto surface = std::dynamic_pointer_cast<QuadEntity>(m_owner);
    if (!surface || !m_viewport)
        return false;
    m_geometries.clear();
    const math::Mat4& M = surface->transform();
    const math::Vec3 W[4] = {M.TransformPoint(surface->p1()), M.TransformPoint(surface->p2()),
                             M.TransformPoint(surface->p3()), M.TransformPoint(surface->p4())};
    const math::Vec3 N = PlaneNormal(W);
    const math::Vec3 F = m_viewport->camera().worldForward();
    // A dot product near zero means the view direction lies in the surface's plane, within about
    // 0.06 degrees.
    if (!surface->listenerHeightEnabled() || !surface->visible() || std::fabs(N.Dot(F)) >= 0.001)
        return true;

    Viewport& viewport = *m_viewport;
    auto geometry = std::make_shared<opengl::GeometryGL>();
    const double px = 1.0 / m_scale;
    const std::vector<double> dashes{10 * px, 10 * px};
    math::Vec3 start = W[0];
    math::Vec3 end = W[0];
    for (int i = 1; i < 4; ++i) {
        const int x = viewport.WorldToScreen(W[i]).x();
        // Ties keep the earlier corner for the start and take the later one for the end, so if all
        // four share one screen x the line runs from W[0] to W[3].
        if (x < viewport.WorldToScreen(start).x())
            start = W[i];
        if (x >= viewport.WorldToScreen(end).x())
            end = W[i];
    }
    start.z += surface->listenerHeight();
    end.z += surface->listenerHeight();
    m_lineStart = start;
    m_lineEnd = end;

    const math::Vec3 lift = LiftVector(m_liftDistance);
    const math::Mat4& R = viewport.RaycastingMatrix();
    const math::Mat4 inverse = R.Inverted();
    math::Vec3 a = inverse.TransformPoint(start + lift);
    math::Vec3 b = inverse.TransformPoint(end + lift);
    // Gives both ends the same z in the frame that R maps from, so the lifted line does not slant
    // there.
    a.z = b.z = (a.z + b.z) / 2.0;
    geometry->addLine(R.TransformPoint(a), R.TransformPoint(b), m_color, px, F * -1.0, dashes);
    m_geometries.push_back(geometry);
    MarkDirty();
    return true;
}

math::BBox ListenerPlaneAdorner::boundingBox() const
{
    if (!std::dynamic_pointer_cast<QuadEntity>(m_owner))
        return {};
    const bool drawn = m_lineStart.x != 0.0 || m_lineStart.y != 0.0 || m_lineStart.z != 0.0 || m_lineEnd.x != 0.0
        || m_lineEnd.y != 0.0 || m_lineEnd.z != 0.0;
    if (!drawn)
        return {};
    const math::Vec3 a = transform().TransformPoint(m_lineStart);
    return math::BBox(a, a).Extend(transform().TransformPoint(m_lineEnd));
}

} // namespace orvale::view
