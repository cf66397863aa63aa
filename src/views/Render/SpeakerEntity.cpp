/*
 * Turns the quads supplied by a callback into a pickable, coloured loudspeaker. The callback is
 * run in the constructor only; its results stay in m_outline in local coordinates, and
 * RebuildGeometry makes the drawn faces and m_localBox from them. HitTest brings the world ray
 * into that local space, whereas boundingBox takes the local box out to the world. Orientation is
 * held both as yaw and pitch and inside the transform, so angle changes go through Turn to keep
 * the two in step.
 */
#include "src/views/Render/SpeakerEntity.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Nodes/LoudspeakerClusterNode.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/QuadEntity.h"

#include <algorithm>

namespace orvale::view {

SpeakerEntity::EdgedQuads::EdgedQuads(int count, const VertexFunction& vertexFn)
{
    // With no quads or no callback, both the list and the box keep their default state.
    if (count <= 0 || !vertexFn)
        return;
    std::vector<math::Vec3> corners;
    quads.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Quad& quad = quads[static_cast<std::size_t>(i)];
        for (int k = 0; k < 4; ++k) {
            // Reset for each corner, so a callback that leaves the flag alone means no edge.
            bool edge = false;
            quad.corners[std::size_t(k)] = vertexFn(i, k, edge);
            quad.edges[std::size_t(k)] = edge;
            corners.push_back(quad.corners[std::size_t(k)]);
        }
    }
    box = BoundsOf(corners);
}

SpeakerEntity::SpeakerEntity(const std::string& name, const math::Vec3& centre, double rotation, double pitch,
                             int quadCount, const VertexFunction& vertexFn)
    : Entity(name)
    , m_outline(quadCount, vertexFn)
{
    // The position is set while yaw and pitch are still zero, so there is no orientation for
    // translateCenterPt to take off and put back.
    translateCenterPt(centre);
    setRotation(rotation);
    setPitch(pitch);
    if (transparent())
        setTransparent(false);
    MarkDirty();
}

void SpeakerEntity::AddEdgedQuads(const EdgedQuads& quads, int index, math::Vec3 offset)
{
    auto geometry = std::make_shared<opengl::GeometryGL>();
    CheckAlloc(geometry);
    m_geometries.push_back(geometry);

    // Colour and alpha are copied into every quad here. A later change of selection, colour or
    // transparency therefore shows only after another RebuildGeometry.
    QColor colour = selected() ? m_selectedColor : m_unselectedColor;
    colour.setAlphaF(transparent() ? 0.5 : 1.0);
    geometry->transparent = transparent();
    for (const auto& quad : quads.quads) {
        const auto& c = quad.corners;
        geometry->addQuad(c[0] + offset, c[1] + offset, c[2] + offset, c[3] + offset, colour, colour, colour, colour,
                          false);
    }

    // Moving the two extreme corners is enough because an offset does not turn the box.
    const math::BBox shifted = BoundsOf({quads.box.Min() + offset, quads.box.Max() + offset});
    // Index 0 must come first in a series of calls: it discards the previous box, and the
    // following calls extend the new one.
    m_localBox = index == 0 ? shifted : BoundsOf({m_localBox.Min(), m_localBox.Max(), shifted.Min(), shifted.Max()});
}

bool SpeakerEntity::RebuildGeometry()
{
    // Old geometries go first because AddEdgedQuads appends; without this each rebuild would stack
    // another copy of the faces.
    ClearGeometries();
    AddEdgedQuads(m_outline, 0, math::Vec3());
    return true;
}

void SpeakerEntity::translateCenterPt(math::Vec3 delta)
{
    if (math::IsZero(delta.Length()))
        return;
    // The angles are saved because the calls below bring both to zero. Yaw is removed before pitch
    // and restored after it, so the steps undo each other in mirror order around the translation.
    const double yaw = m_yaw;
    const double pitch = m_pitch;
    setRotation(0.0);
    setPitch(0.0);
    setTransform(math::Mat4::Translation(delta) * transform());
    setPitch(pitch);
    setRotation(yaw);
    MarkDirty();
}

void SpeakerEntity::Turn(double newPitch, double newYaw)
{
    double roll = 0.0;
    // Roll is zero both as the old and the new value. The current angles, the requested ones and
    // the current transform go in together, since the new orientation has to replace the old one
    // and not add to it.
    const math::Mat4 turned =
        LoudspeakerClusterNode::UpdateRollPitchYaw(roll, m_pitch, m_yaw, 0.0, newPitch, newYaw, transform());
    setTransform(turned);
    MarkDirty();
}

void SpeakerEntity::setRotation(double newRotation)
{
    // An angle equal to the current one returns early, so repeated writes neither recompute the
    // transform nor mark the entity dirty.
    if (math::IsEqual(newRotation, m_yaw))
        return;
    Turn(m_pitch, newRotation);
}

void SpeakerEntity::setPitch(double newPitch)
{
    if (math::IsEqual(newPitch, m_pitch))
        return;
    Turn(newPitch, m_yaw);
}

void SpeakerEntity::setSelectedColor(QColor color)
{
    if (color == m_selectedColor)
        return;
    m_selectedColor = color;
    MarkDirty();
}

void SpeakerEntity::setUnselectedColor(QColor color)
{
    if (color == m_unselectedColor)
        return;
    m_unselectedColor = color;
    MarkDirty();
}

std::shared_ptr<HitPoint> SpeakerEntity::HitTest(const math::Ray& ray, EntityPtr self, double)
{
    if (m_geometries.empty())
        return nullptr;
    // m_localBox is axis-aligned only in local space, so the ray is moved there instead of turning
    // the box. The hit point still receives the original world ray.
    math::Mat4 inverse = transform();
    inverse.Invert();
    const math::Ray local = ray.Transformed(inverse);
    const math::Vec3& lo = m_localBox.Min();
    const math::Vec3& hi = m_localBox.Max();
    // Each face split along a diagonal: (a, b, c) and (c, d, a), faces in test order.
    const math::Vec3 faces[6][4] = {
        {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z}}, // z = min
        {{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}, // z = max
        {{lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z}}, // x = min
        {{hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}}, // x = max
        {{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}, // y = max
        {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}}, // y = min
    };
    for (const auto& f : faces) {
        const double t = IntersectQuad(local.Origin(), local.Direction(), f[0], f[1], f[2], f[3]);
        // A negative parameter means a miss. The first face in list order with a non-negative one
        // ends the search.
        if (t >= 0.0)
            return std::make_shared<HitPoint>(self, m_geometries.front(), ray, 1, t);
    }
    return nullptr;
}

math::BBox SpeakerEntity::boundingBox() const
{
    const math::Mat4& m = transform();
    const math::Vec3& lo = m_localBox.Min();
    const math::Vec3& hi = m_localBox.Max();
    std::vector<math::Vec3> corners;
    // The three bits of i choose the maximum or minimum of x, y and z: i = 5 is binary 101 and
    // gives (hi.x, lo.y, hi.z). All eight corners are needed because after a rotation any of them
    // can be an extreme.
    for (int i = 0; i < 8; ++i)
        corners.push_back(m.TransformPoint(math::Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z)));
    return BoundsOf(corners);
}

} // namespace orvale::view
