/*
 * Builds a camera-aligned frame around a loudspeaker and, outside the side view, adds its throw
 * lines through SpeakerLinesAdornerEntity. RebuildGeometry computes the four corners once for both
 * purposes: they are drawn as the frame and kept in m_corners, where HitTest later uses them as
 * the pick quad.
 */
#include "src/views/Render/SpeakerAdornerEntity.h"

#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/SpeakerEntity.h"

namespace orvale::view {

namespace {

// The rotation of the camera as a matrix: its columns are the camera's world axes.
math::Mat4 CameraRotation(const Camera& camera)
{
    const math::Vec3 x = camera.worldRight();
    const math::Vec3 y = camera.worldUp();
    // The camera looks along its negative z axis, so the forward vector is reversed to give the
    // third column.
    const math::Vec3 z = camera.worldForward() * -1.0;
    // A degenerate camera yields the identity, which keeps non-finite numbers out of the corners.
    if (!x.IsFinite() || !y.IsFinite() || !z.IsFinite())
        return math::Mat4();
    return math::Mat4(x.x, y.x, z.x, 0.0, x.y, y.y, z.y, 0.0, x.z, y.z, z.z, 0.0, 0.0, 0.0, 0.0, 1.0);
}

} // namespace

bool SpeakerAdornerEntity::ClipLineToViewBBox(math::Vec3& p0, math::Vec3& p1) const
{
    // The shared clipper takes a non-const box, so this const method hands it a copy.
    math::BBox box = m_viewBoundingBox;
    return SpeakerLinesAdornerEntity::ClipLineToViewBBox(p0, p1, box);
}

void SpeakerAdornerEntity::SetColor(const QColor& color)
{
    m_color = color;
    MarkDirty();
}

bool SpeakerAdornerEntity::RebuildGeometry()
{
    auto speaker = std::dynamic_pointer_cast<SpeakerEntity>(m_owner);
    if (!speaker || !m_viewport)
        return false;
    auto geometry = std::make_shared<opengl::GeometryGL>();
    m_geometries.assign(1, geometry);
    MarkDirty();
    // Pixel sizes are divided by the scale below; at zero the new, empty geometry stays in place.
    if (m_scale == 0.0)
        return false;
    const math::Vec3 lift = LiftVector(m_liftDistance);
    const math::Mat4 R = CameraRotation(m_viewport->camera());
    // M takes the loudspeaker's local box into camera axes, where the rectangle is fitted; R then
    // brings its corners back to the world. The margin is 10 divided by the scale, so a scale of
    // 50 gives 0.2 world units.
    const math::Mat4 M = R.Inverted() * speaker->transform();
    const auto rect = Compute2DUnalignedBoundingBox(M, speaker->localBox(), 10.0 / m_scale);
    for (int i = 0; i < 4; ++i)
        m_corners[i] = R.TransformPoint(rect[i]) + lift;
    for (int i = 0; i < 4; ++i)
        geometry->addLine(m_corners[i], m_corners[(i + 1) % 4], m_color, 2.0 / m_scale, lift);
    if (!m_sideView) {
        SpeakerLinesAdornerEntity::DrawSpeakerLines(geometry, speaker, m_color, lift, m_viewBoundingBox,
                                                    2.0 / m_scale, 3.0 / m_scale);
    }
    if (speaker->visible() != visible())
        setVisible(speaker->visible());
    return true;
}

std::shared_ptr<HitPoint> SpeakerAdornerEntity::HitTest(const math::Ray& ray, EntityPtr, double)
{
    return HitPickQuad(ray, m_corners, m_owner, m_geometries.empty() ? nullptr : m_geometries.front());
}

} // namespace orvale::view
