/*
 * Keeps a surface's four corners in local coordinates and lets the entity transform carry them
 * into the world, so picking brings the ray into local space while the bounds carry the corners
 * out. Setters store a value and mark the entity dirty; the drawn pieces change when
 * RebuildGeometry next runs, and until some exist a pick finds nothing. Turning and moving
 * multiply onto the existing transform, so m_rotation must match the turn that the transform
 * already contains.
 */
#include "src/views/Render/QuadEntity.h"

#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "acoustics/math/Segments.h"

#include <algorithm>
#include <cmath>

namespace orvale::view {

namespace {

// About 5.6e-15, so the setters that compare with it filter out little more than rounding noise.
constexpr double kTolerance = 25.0 * math::kDoubleEpsilon; // 25 * 2^-52
constexpr double kMinHitDistance = 1e-6;
constexpr double kEdgePixels = 5.0;

double LengthOrZero(const math::Vec3& v)
{
    const double sq = v.LengthSquared();
    return math::IsZero(sq) ? 0.0 : std::sqrt(sq);
}

// Distance between segment a-b and segment o-(o + f), and the distance from o to the
// closest point on a-b.
void SegmentDistance(const math::Vec3& a, const math::Vec3& b, const math::Vec3& o, const math::Vec3& f,
                     double& distance, double& along)
{
    double s = 0.0;
    double t = 0.0;
    // s is the fraction along a-b and t the fraction along f, which is why f must carry the full
    // length to be searched and not just a direction.
    math::ClosestSegmentParameters(a, b - a, o, f, s, t);
    const math::Vec3 onEdge = a + (b - a) * s;
    const math::Vec3 onRay = o + f * t;
    distance = LengthOrZero(onEdge - onRay);
    along = LengthOrZero(onEdge - o);
}

} // namespace

double IntersectTriangle(const math::Vec3& origin, const math::Vec3& direction, const math::Vec3& a,
                         const math::Vec3& b, const math::Vec3& c)
{
    const math::Vec3 e1 = b - a;
    const math::Vec3 e2 = c - a;
    const math::Vec3 h = direction.Cross(e2);
    const double det = e1.Dot(h);
    // A determinant near zero means that the ray runs parallel to the plane or that the triangle
    // has no area. Testing the magnitude lets triangles be hit from either side.
    if (std::fabs(det) < kTolerance)
        return -1.0;
    const math::Vec3 s = origin - a;
    const double u = s.Dot(h) / det;
    // u and v are the weights of b and c at the hit. For a = (0,0,0), b = (1,0,0), c = (0,1,0) and
    // a ray from (0.25,0.25,1) along (0,0,-1), det is 1, u and v are 0.25 and t is 1. A sum above
    // 1 lies beyond edge b-c.
    if (u < 0.0 || u > 1.0)
        return -1.0;
    const math::Vec3 q = s.Cross(e1);
    const double v = direction.Dot(q) / det;
    if (v < 0.0 || u + v > 1.0)
        return -1.0;
    const double t = e2.Dot(q) / det;
    return t < kMinHitDistance ? -1.0 : t;
}

double IntersectQuad(const math::Vec3& origin, const math::Vec3& direction, const math::Vec3& a,
                     const math::Vec3& b, const math::Vec3& c, const math::Vec3& d)
{
    // The two triangles share the diagonal a-c. If the corners are not in one plane, a hit on the
    // first is returned even where the second is nearer.
    const double t = IntersectTriangle(origin, direction, a, b, c);
    return t >= 0.0 ? t : IntersectTriangle(origin, direction, c, d, a);
}

QuadEntity::QuadEntity(const std::string& name, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3,
                       const math::Vec3& p4, double listenerHeight, double rotation, QColor color)
    : Entity(name)
    , m_p1(p1)
    , m_p2(p2)
    , m_p3(p3)
    , m_p4(p4)
    , m_color(color)
{
    if (std::fabs(listenerHeight - 1.0) >= kTolerance)
        m_listenerHeight = listenerHeight;
    // The corners must be set by now because the pivot comes from them. m_rotation is still 0, so
    // the full angle is applied.
    setRotation(rotation);
    MarkDirty();
}

void QuadEntity::HandleSelectionChanged()
{
    MarkDirty();
}

bool QuadEntity::setPointIfChanged(const math::Vec3& newPoint, math::Vec3& corner)
{
    if (LengthOrZero(newPoint - corner) < kTolerance)
        return false;
    corner = newPoint;
    MarkDirty();
    return true;
}

// In all four corner setters the signal follows the store, so a slot reads the new value, and
// setting an equal point emits nothing. The transform stays as it is, though p1 and p4 also define
// the pivot of later turns.
void QuadEntity::setP1(math::Vec3 point)
{
    if (setPointIfChanged(point, m_p1))
        emit p1Changed();
}

void QuadEntity::setP2(math::Vec3 point)
{
    if (setPointIfChanged(point, m_p2))
        emit p2Changed();
}

void QuadEntity::setP3(math::Vec3 point)
{
    if (setPointIfChanged(point, m_p3))
        emit p3Changed();
}

void QuadEntity::setP4(math::Vec3 point)
{
    if (setPointIfChanged(point, m_p4))
        emit p4Changed();
}

void QuadEntity::setColor(QColor color)
{
    if (color == m_color)
        return;
    m_color = color;
    MarkDirty();
    emit colorChanged(color);
}

void QuadEntity::setListenerHeight(double height)
{
    if (std::fabs(height - m_listenerHeight) < kTolerance)
        return;
    m_listenerHeight = height;
    MarkDirty();
}

void QuadEntity::setListenerHeightEnabled(bool enabled)
{
    if (enabled == m_listenerHeightEnabled)
        return;
    m_listenerHeightEnabled = enabled;
    MarkDirty();
}

void QuadEntity::setRotation(double angle)
{
    // Only the difference is applied: going from 0.2 to 0.5 adds a turn of 0.3. The factors stand
    // to the right of the old transform, so they act first, in local space, and leave the pivot
    // where it was. With p1 = (0,0,0) and p4 = (0,4,0) that is (0,2,0).
    const double theta = angle - m_rotation;
    const math::Vec3 pivot = (m_p1 + m_p4) * 0.5;
    const math::Mat4 turned = transform() * math::Mat4::Translation(pivot) * math::Mat4::RotationZ(theta) *
                              math::Mat4::Translation(-pivot);
    setTransform(turned);
    m_rotation = angle;
    MarkDirty();
}

void QuadEntity::setPosition(const math::Vec3& offset)
{
    // Saved first because setRotation(0.0) overwrites m_rotation. The offset is multiplied on the
    // left, so it acts after the old transform, in world axes.
    const double angle = m_rotation;
    setRotation(0.0);
    setTransform(math::Mat4::Translation(offset) * transform());
    setRotation(angle);
    MarkDirty();
}

void QuadEntity::restoreShape(const std::array<math::Vec3, 4>& corners, double rotation, const math::Mat4& transform)
{
    const std::array<math::Vec3*, 4> own = {&m_p1, &m_p2, &m_p3, &m_p4};
    std::array<bool, 4> changed = {false, false, false, false};
    for (std::size_t i = 0; i < 4; ++i) {
        const math::Vec3& was = *own[i];
        // An exact comparison, so that a difference below kTolerance is still announced.
        changed[i] = was.x != corners[i].x || was.y != corners[i].y || was.z != corners[i].z;
        *own[i] = corners[i];
    }
    m_rotation = rotation;
    setTransform(transform);
    MarkDirty();
    // Signals wait until corners, turn and transform are all in place, so a slot never sees a
    // half-restored shape.
    if (changed[0])
        emit p1Changed();
    if (changed[1])
        emit p2Changed();
    if (changed[2])
        emit p3Changed();
    if (changed[3])
        emit p4Changed();
}

bool QuadEntity::RebuildGeometry()
{
    ClearGeometries();

    auto fill = std::make_shared<opengl::GeometryGL>();
    QColor fillColour(128, 128, 128);
    fillColour.setAlphaF(transparent() ? m_transparentFillAlpha : 1.0);
    fill->addQuad(m_p1, m_p2, m_p3, m_p4, fillColour, true);
    fill->transparent = transparent();
    // The fill must stay first in the list: HitTest reports the front geometry for both face and
    // edge hits.
    m_geometries.push_back(fill);

    auto outline = std::make_shared<opengl::GeometryGL>();
    const math::Vec3 zero;
    outline->addLine(m_p1, m_p2, m_color, outlineThickness_, zero);
    outline->addLine(m_p2, m_p3, m_color, outlineThickness_, zero);
    outline->addLine(m_p3, m_p4, m_color, outlineThickness_, zero);
    outline->addLine(m_p4, m_p1, m_color, outlineThickness_, zero);
    m_geometries.push_back(outline);
    return true;
}

std::shared_ptr<HitPoint> QuadEntity::HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter)
{
    if (m_geometries.empty())
        return nullptr;
    // The turns and shifts applied by this class keep lengths, so a distance found in local space
    // also holds along the world ray given to HitPoint.
    math::Mat4 inverse = transform();
    inverse.Invert();
    const math::Ray local = ray.Transformed(inverse);
    const math::Vec3& O = local.Origin();
    const math::Vec3& d = local.Direction();

    const double t = IntersectQuad(O, d, m_p1, m_p2, m_p3, m_p4);
    if (t >= 0.0)
        return std::make_shared<HitPoint>(self, m_geometries.front(), ray, 1, t);

    // At 50 pixels per metre the five pixels become 0.1 m. A scale of zero would divide by zero,
    // so a fixed 0.125 m is used instead.
    const double tolerance = pixelsPerMeter == 0.0 ? 0.125 : kEdgePixels / pixelsPerMeter;
    const math::Vec3* edges[4][2] = {{&m_p1, &m_p2}, {&m_p2, &m_p3}, {&m_p3, &m_p4}, {&m_p4, &m_p1}};
    for (const auto& edge : edges) {
        const math::Vec3& a = *edge[0];
        const math::Vec3& b = *edge[1];
        // Makes the ray a segment that reaches well past the edge: with ends 3 m and 4 m away and
        // a unit direction it is 40 m long.
        const double length = 10.0 * std::max(LengthOrZero(a - O), LengthOrZero(b - O));
        double distance = 0.0;
        double along = 0.0;
        SegmentDistance(a, b, O, d * length, distance, along);
        // The first edge within tolerance wins, in the order of the table, even if a later one is
        // closer. Its distance from the ray origin takes the place of t.
        if (distance <= tolerance)
            return std::make_shared<HitPoint>(self, m_geometries.front(), ray, 1, along);
    }
    return nullptr;
}

math::BBox QuadEntity::boundingBox() const
{
    // Each corner is transformed before the bounds are taken, since turning a finished local box
    // would give a looser fit.
    const math::Mat4& m = transform();
    return BoundsOf({m.TransformPoint(m_p1), m.TransformPoint(m_p2), m.TransformPoint(m_p3),
                     m.TransformPoint(m_p4)});
}

void QuadEntity::setTransparentFillAlpha(double alpha)
{
    m_transparentFillAlpha = alpha;
    MarkDirty();
}

} // namespace orvale::view
