/*
 * Builds and hit-tests the side-view decoration of a two-beam array. RebuildGeometry turns each
 * beam's distances and angles into lifted world points, stores them with the line anchors and pick
 * spheres, and draws the lines, outline and handles from them. HitTest works on those stored
 * points, so it answers for the picture of the last rebuild and not for distances changed since. A
 * zero vector in the point arrays means that the beam has no such point, and both drawing and
 * picking rely on that. The setters store a value and mark the entity dirty, leaving the drawing
 * to the next rebuild.
 */
#include "src/views/Render/BeamSpeakerAdornerEntity.h"

#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "acoustics/math/Segments.h"

#include <algorithm>
#include <cmath>

namespace orvale::view {

using Field = PropertyFieldId;
using Point = BeamSpeakerAdornerEntity::PointId;

// The distance and the angle of one aiming point share a handle, so editing either field rings the
// same one. A field without a row here rings nothing.
const std::map<PropertyFieldId::FieldId, std::vector<BeamSpeakerAdornerEntity::PointId>>
    BeamSpeakerAdornerEntity::PROP_TO_POINT_MAP = {
        {Field::Beam_TopRearDistance1, {Point::TopRear1}},
        {Field::Beam_TopRearAngle1, {Point::TopRear1}},
        {Field::Beam_BottomFrontDistance1, {Point::BottomFront1}},
        {Field::Beam_BottomFrontAngle1, {Point::BottomFront1}},
        {Field::Beam_TopRearDistance2, {Point::TopRear2}},
        {Field::Beam_TopRearAngle2, {Point::TopRear2}},
        {Field::Beam_BottomFrontDistance2, {Point::BottomFront2}},
        {Field::Beam_BottomFrontAngle2, {Point::BottomFront2}},
};

math::Vec3 ClosestPointOfSegments(const math::Vec3& p0, const math::Vec3& d1, const math::Vec3& q0,
                                  const math::Vec3& d2, double& distance)
{
    double s = 0.0;
    double t = 0.0;
    // Fills s and t, the positions along the two segments, from which both nearest points follow.
    math::ClosestSegmentParameters(p0, d1, q0, d2, s, t);
    const math::Vec3 onFirst = p0 + d1 * s;
    const math::Vec3 gap = onFirst - (q0 + d2 * t);
    const double squared = gap.LengthSquared();
    // A squared gap that counts as zero is reported as exactly 0, so touching segments compare
    // cleanly with a tolerance.
    distance = math::IsZero(squared) ? 0.0 : std::sqrt(squared);
    return onFirst;
}

BeamSpeakerAdornerEntity::BeamSpeakerAdornerEntity(Viewport& viewport, EntityPtr owner, bool sideView,
                                                   double liftDistance)
    : SpeakerAdornerEntity(viewport, std::move(owner), sideView, liftDistance)
{
}

// The index is unsigned, so a negative argument wraps to a large number and also ends in the zero
// vector.
math::Vec3 BeamSpeakerAdornerEntity::topRearPt(unsigned beam) const
{
    return beam < 2 ? m_topRearPoints[beam] : math::Vec3();
}

math::Vec3 BeamSpeakerAdornerEntity::bottomFrontPt(unsigned beam) const
{
    return beam < 2 ? m_bottomFrontPoints[beam] : math::Vec3();
}

math::Vec3 BeamSpeakerAdornerEntity::steeringPt(unsigned beam) const
{
    return beam < 2 ? m_steeringPoints[beam] : math::Vec3();
}

void BeamSpeakerAdornerEntity::setBoundingQuadColor(QColor color)
{
    m_boundingQuadColor = color;
    MarkDirty();
}

void BeamSpeakerAdornerEntity::setUnselectedBeamColor(QColor color)
{
    m_unselectedBeamColor = color;
    MarkDirty();
}

// The ring is part of the handle's geometry, so a new field shows only after a rebuild; hence the
// dirty mark.
void BeamSpeakerAdornerEntity::setHighlight(PropertyFieldId::FieldId field)
{
    m_highlight = field;
    MarkDirty();
}

bool BeamSpeakerAdornerEntity::PointIsHighlighted(PointId pointId) const
{
    // The default field None has no row, so no handle is ringed until a mapped field is set.
    const auto row = PROP_TO_POINT_MAP.find(m_highlight);
    return row != PROP_TO_POINT_MAP.end()
        && std::find(row->second.begin(), row->second.end(), pointId) != row->second.end();
}

void BeamSpeakerAdornerEntity::AddHandle(std::shared_ptr<opengl::GeometryGL> geometry, const math::Vec3& point,
                                         const math::Vec3& lift, double size, const QColor& color,
                                         AdornerDetail detail, PointId pointId)
{
    const math::Vec3 centre = point + lift;
    // Without a geometry nothing is drawn, but the pick sphere below is still recorded.
    if (geometry)
        DrawHandle(*geometry, centre, size, color, PointIsHighlighted(pointId));
    if (detail != NotPickable)
        m_handleHits.push_back({centre, 1.2 * size, detail});
}

// Outside the side view the base class's picture is enough and the rebuild ends early with
// success. False means that the owner, the viewport or a usable scale is lacking; Entity::setDirty
// then keeps the entity dirty, so a later attempt builds again.
bool BeamSpeakerAdornerEntity::RebuildGeometry()
{
    SpeakerAdornerEntity::RebuildGeometry();
    // Cleared before the early returns, so that handles of an earlier rebuild cannot be picked
    // when this one stops short.
    m_handleHits.clear();
    if (!m_sideView)
        return true;
    auto array = std::dynamic_pointer_cast<BeamSpeakerEntity>(m_owner);
    if (!array || !m_viewport)
        return false;

    const math::Mat4& M = array->transform();
    const math::BBox& box = array->localBox();
    const double cx = (box.Min().x + box.Max().x) / 2.0;
    const double cy = (box.Min().y + box.Max().y) / 2.0;
    const double minZ = box.Min().z;
    const double maxZ = box.Max().z;
    const double cz = (minZ + maxZ) / 2.0;
    // The lift is added after the transform, in world space, so the array's own rotation does not
    // turn it.
    auto map = [&M](const math::Vec3& p, const math::Vec3& lift) { return M.TransformPoint(p) + lift; };
    const math::Vec3 baseLift = LiftVector(m_liftDistance);
    m_topCentre = map({cx, cy, maxZ}, baseLift);
    m_centre = map({cx, cy, cz}, baseLift);
    m_bottomCentre = map({cx, cy, minZ}, baseLift);

    auto G1 = std::make_shared<opengl::GeometryGL>();
    m_geometries.push_back(G1);
    MarkDirty();
    auto G2 = std::make_shared<opengl::GeometryGL>();
    // Every width and handle size below divides by the scale, so a zero scale has to stop here.
    if (m_scale == 0.0)
        return false;

    const double px = 1.0 / m_scale;
    const int selected = array->selectedBeam();
    // Beam 0 or 1 only: the entity holds two beams.
    const int beams = std::min(array->numBeams(), 2);
    for (int i = 0; i < beams; ++i) {
        const Beam& beam = *array->beam(i);
        const bool isSelected = i == selected;
        // The selected beam is lifted a tenth further than the other, which separates the two
        // where their lines cross.
        const math::Vec3 L = LiftVector((isSelected ? 1.1 : 1.0) * m_liftDistance);
        const QColor colour = isSelected ? m_color : m_unselectedBeamColor;
        const double aimWidth = (isSelected ? 1.25 : 1.0) * px;
        const double steerWidth = (isSelected ? 2.5 : 2.0) * px;
        // Takes both ends by value, so clipping alters only the drawn line and the stored aiming
        // points keep their full distance. The dash pattern scales with the width: a width of 0.05
        // gives 0.2 and 0.1.
        auto dashed = [&](math::Vec3 a, math::Vec3 b, double width, bool clip) {
            if (clip)
                ClipLineToViewBBox(a, b);
            G1->addLine(a, b, colour, width, L, {4 * width, 2 * width});
        };
        // Polar to local coordinates in the x-z plane: angle 0 points along +x and a positive
        // angle towards +z. Distance 10 at angle 0 lands at cx + 10, level with the given z.
        auto aimPoint = [&](double distance, double angle, double z) {
            const float a = static_cast<float>(angle);
            return map({cx + distance * std::cos(a), 0.0, z + distance * std::sin(a)}, L);
        };

        // Reset first, so a beam whose distance has dropped to zero or below loses its old point.
        m_topRearPoints[i] = math::Vec3();
        if (beam.topRearDistance() > 0.0) {
            m_topRearPoints[i] = aimPoint(beam.topRearDistance(), beam.topRearAngle(), maxZ);
            dashed(map({cx, cy, maxZ}, L), m_topRearPoints[i], aimWidth, true);
        }
        m_bottomFrontPoints[i] = math::Vec3();
        if (beam.bottomFrontDistance() > 0.0) {
            m_bottomFrontPoints[i] = aimPoint(beam.bottomFrontDistance(), beam.bottomFrontAngle(), minZ);
            dashed(map({cx, cy, minZ}, L), m_bottomFrontPoints[i], aimWidth, true);
        }
        const math::Vec3& top = m_topRearPoints[i];
        const math::Vec3& bottom = m_bottomFrontPoints[i];
        // The line between the points and the steering line both need two real ends; a zero vector
        // stands for a missing one.
        const bool bothAimed = !top.IsZeroVector() && !bottom.IsZeroVector();
        if (beam.automatic() && bothAimed)
            dashed(bottom, top, aimWidth, false);

        m_steeringPoints[i] = math::Vec3();
        // The steering line runs from the centre of the box along the steering angle to where it
        // meets the line between the two aiming points. The ray is tried as a segment 1000 long,
        // and the meeting counts only if the two pass within 1.0 of each other; otherwise the
        // point stays zero and no line is drawn.
        if ((beam.algorithm() == Beam::SteerSpread || beam.algorithm() == Beam::FlatFloor) && bothAimed) {
            const float s = static_cast<float>(beam.steering());
            const float far = 1000.0f;
            const math::Vec3 from = map({cx, cy, cz}, L);
            const math::Vec3 to = map({cx + static_cast<double>(far * std::cos(s)), 0.0,
                                       cz + static_cast<double>(far * std::sin(s))},
                                      L);
            double distance = 0.0;
            const math::Vec3 onRay = ClosestPointOfSegments(from, to - from, bottom, top - bottom, distance);
            if (distance < 1.0) {
                m_steeringPoints[i] = onRay;
                dashed(from, onRay, steerWidth, false);
            }
        }

        if (beam.algorithm() == Beam::RakedFloor && isSelected) {
            math::Vec3 area[5];
            beam.bottomBoundingArea(area[0], area[1], area[2], area[3], area[4]);
            math::Vec3 outline[5];
            // The area's x counts from the centre of the box and its y is a height above the box's
            // bottom, so y becomes local z.
            for (int k = 0; k < 5; ++k)
                outline[k] = map({cx + area[k].x, cy, minZ + area[k].y}, L);
            for (int k = 0; k < 5; ++k) {
                const math::Vec3& a = outline[k];
                // The modulo joins the last corner to the first. Corners that coincide give no
                // edge, so an area with fewer than five distinct corners still draws as a closed
                // outline.
                const math::Vec3& b = outline[(k + 1) % 5];
                if (!(a == b))
                    G2->addLine(a, b, m_boundingQuadColor, 0.5, math::Vec3());
            }
        }

        if (isSelected && !array->locked()) {
            // Works out to 6 / m_scale, six times px. At scale 20 the disc's radius is 0.3 and its
            // pick sphere's is 0.36.
            const double size = 50.0 / m_scale * 0.02 * 6.0;
            // The ids of the two beams lie two apart: for beam 1, TopRear1 (1) becomes 3, which is
            // TopRear2, and BottomFront1 (2) becomes 4. Renumbering either enum has to keep that
            // step.
            const auto detail = [i](int first) { return static_cast<AdornerDetail>(first + 2 * i); };
            const auto point = [i](int first) { return static_cast<PointId>(first + 2 * i); };
            if (!top.IsZeroVector())
                AddHandle(G1, top, L, size, colour, detail(Beam1TopRear), point(TopRear1));
            if (!bottom.IsZeroVector())
                AddHandle(G1, bottom, L, size, colour, detail(Beam1BottomFront), point(BottomFront1));
        }
    }
    // The outline's geometry joins the list only when it holds an edge, so no empty geometry is
    // added.
    if (!G2->vertexData_.empty()) {
        m_geometries.push_back(G2);
        MarkDirty();
    }
    return true;
}

std::shared_ptr<HitPoint> BeamSpeakerAdornerEntity::HitTest(const math::Ray& ray, EntityPtr entity,
                                                            double pixelsPerMeter)
{
    // A hit found by the base class wins over handles and lines.
    if (auto body = SpeakerAdornerEntity::HitTest(ray, entity, pixelsPerMeter))
        return body;
    auto array = std::dynamic_pointer_cast<BeamSpeakerEntity>(m_owner);
    if (!m_sideView || !array || !array->visible())
        return nullptr;
    auto first = m_geometries.empty() ? nullptr : m_geometries.front();
    // Handles come before lines because each sits on the end of a line that would otherwise take
    // the click. The first sphere hit in drawing order is returned, not the nearest.
    for (const PickHandle& hit : m_handleHits) {
        const double t = IntersectSphere(ray, hit.centre, hit.radius);
        if (t >= 0.0)
            return std::make_shared<HitPoint>(entity, first, ray, hit.detail, t);
    }

    // Five pixels in world units: 0.1 at 50 pixels per metre. A zero scale cannot be divided by
    // and gets a fixed 0.125.
    const double tolerance = pixelsPerMeter == 0.0 ? 0.125 : 5.0 / pixelsPerMeter;
    const math::Vec3& origin = ray.Origin();
    auto lineHit = [&](const math::Vec3& s0, const math::Vec3& s1, int beam) -> std::shared_ptr<HitPoint> {
        // The ray has to become a segment for the distance test. Ten times the distance to the
        // farther end takes it well past the line: ends 3 and 4 away give 40 for a unit direction.
        const double length = 10.0 * std::max((s0 - origin).Length(), (s1 - origin).Length());
        double distance = 0.0;
        const math::Vec3 closest = ClosestPointOfSegments(s0, s1 - s0, origin, ray.Direction() * length, distance);
        if (distance > tolerance)
            return nullptr;
        return std::make_shared<HitPoint>(entity, first, ray, Beam1Lines + beam, (closest - origin).Length());
    };
    const int beams = std::min(array->numBeams(), 2);
    const bool upward = array->selectedBeam() != 0;
    for (int n = 0; n < beams; ++n) {
        // Tries the unselected beam first, so where lines overlap a click reports the other beam.
        // With two beams and beam 0 selected the order is 1, 0; with beam 1 selected it is 0, 1.
        const int k = upward ? n : beams - 1 - n;
        const math::Vec3& top = m_topRearPoints[k];
        const math::Vec3& bottom = m_bottomFrontPoints[k];
        std::shared_ptr<HitPoint> hit;
        if (!top.IsZeroVector() && (hit = lineHit(m_topCentre, top, k)))
            return hit;
        if (!bottom.IsZeroVector() && (hit = lineHit(m_bottomCentre, bottom, k)))
            return hit;
        if (!m_steeringPoints[k].IsZeroVector() && (hit = lineHit(m_centre, m_steeringPoints[k], k)))
            return hit;
        if (array->beam(k)->automatic() && !top.IsZeroVector() && !bottom.IsZeroVector()
            && (hit = lineHit(top, bottom, k)))
            return hit;
    }
    return nullptr;
}

} // namespace orvale::view
