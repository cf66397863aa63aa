/*
 * Represents a four-cornered surface that can be edited while other code tests rays against it.
 * Edits change the plain members, and Publish then copies corners, transform and inverse into a
 * new snapshot that replaces the old one under a mutex. hitTest works from that snapshot alone,
 * whereas HitTest reads the live corners and takes its matrices from the caller. Joining or
 * leaving the tree also registers the surface with the acoustic engine or removes it there.
 */
#include "src/data/Nodes/QuadNode.h"

#include "src/data/App/OrvaleApp.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <QString>

#include <cmath>
#include <stdexcept>
#include <utility>

namespace orvale {

namespace {

const char* const kP1Key = "P1";
const char* const kP2Key = "P2";
const char* const kP3Key = "P3";
const char* const kP4Key = "P4";
const char* const kColorKey = "Color";
const char* const kListenerHeightKey = "ListenerHeight";
const char* const kListenerHeightEnabledKey = "ListenerHeightEnabled";
const char* const kRotationKey = "RotationZ";
const char* const kLockedKey = "Locked";
const char* const kVisibleKey = "Visible";
const char* const kTransparentKey = "Transparent";

// Written in place of a listener height that is not finite: the default ear height
// of a new project.
constexpr double kFallbackListenerHeight = 1.0;

// Hits closer than this along the ray are the ray's own start, not a surface.
constexpr double kMinimumHitDistance = 1e-6;

// Moller-Trumbore test of one triangle; t is set only on a hit.
bool IntersectTriangle(const math::Vec3& a, const math::Vec3& b, const math::Vec3& c, const math::Ray& ray,
                       double& t)
{
    const math::Vec3& o = ray.Origin();
    const math::Vec3& d = ray.Direction();
    const math::Vec3 e1 = b - a;
    const math::Vec3 e2 = c - a;
    // For corners (0,0,0), (1,0,0), (0,1,0) and a ray from (0.25,0.25,1) along (0,0,-1), p is
    // (1,0,0), det 1, u 0.25, v 0.25 and the hit distance 1. Since det may have either sign, both
    // faces of the triangle can be hit.
    const math::Vec3 p = d.Cross(e2);
    const double det = e1.Dot(p);
    // The ray runs parallel to the plane or the triangle has no area; dividing by det would be
    // meaningless.
    if (math::IsZero(det))
        return false;
    const math::Vec3 s = o - a;
    const double u = s.Dot(p) / det;
    // Written as a negated range so that a NaN is rejected too; the two tests below do the same.
    if (!(u >= 0.0 && u <= 1.0))
        return false;
    const math::Vec3 q = s.Cross(e1);
    const double v = d.Dot(q) / det;
    if (!(v >= 0.0 && u + v <= 1.0))
        return false;
    const double hit = e2.Dot(q) / det;
    if (!(hit >= kMinimumHitDistance))
        return false;
    t = hit;
    return true;
}

} // namespace

QuadNode::QuadNode(const std::string& name, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3,
                   const math::Vec3& p4, const QColor& color, double listenerHeight, double rotation)
    : m_color(color)
    , m_listenerHeight(listenerHeight)
    , m_corners{p1, p2, p3, p4}
    , m_rotation(rotation)
{
    setName(name);
    // Readers use the snapshot without a null check, so one must exist before the constructor
    // ends. The rotation is only recorded here, not applied to the transform.
    Publish();
}

QuadNode::~QuadNode() = default;

void QuadNode::OnAdded(const std::shared_ptr<Node>& self)
{
    SurfaceNode::OnAdded(self);
    OrvaleApp* app = OrvaleApp::Get();
    // The engine is handed a weak pointer, so this call gives it no ownership of the node. Without
    // an app or engine the node joins the tree unregistered.
    if (app && app->engine)
        app->engine->AddSurface(std::weak_ptr<acoustics::ISurface>(std::dynamic_pointer_cast<acoustics::ISurface>(self)));
}

void QuadNode::OnRemoving(const std::shared_ptr<Node>& self)
{
    // Mirrors OnAdded in reverse: the engine drops the surface before the base class does its
    // part.
    OrvaleApp* app = OrvaleApp::Get();
    if (app && app->engine)
        app->engine->RemoveSurface(
            std::weak_ptr<acoustics::ISurface>(std::dynamic_pointer_cast<acoustics::ISurface>(self)));
    SurfaceNode::OnRemoving(self);
}

std::string QuadNode::TypeName() const
{
    return "QuadNode";
}

void QuadNode::ToPropertyMap(PropertyMap& map) const
{
    PhysicalNode::ToPropertyMap(map);
    // A corner that is not finite is written as the origin (logged), so that a saved
    // file always loads.
    const char* const cornerKeys[] = {kP1Key, kP2Key, kP3Key, kP4Key};
    for (std::size_t i = 0; i < m_corners.size(); ++i) {
        math::Vec3 corner = m_corners[i];
        if (!corner.IsFinite()) {
            DuskwingLogger::instance()->log(
                LogLevel::Error, QStringLiteral("Property %1 is not a finite number").arg(QString::fromLatin1(cornerKeys[i])));
            // Only the local copy is replaced; the node keeps its own corner.
            corner = math::Vec3();
        }
        map[cornerKeys[i]] = VectorToText(corner);
    }
    AddToPropertyMap(map, kColorKey, m_color);
    map[kListenerHeightKey] = NumberToText(kListenerHeightKey, m_listenerHeight, kFallbackListenerHeight);
    AddToPropertyMap(map, kListenerHeightEnabledKey, m_listenerHeightEnabled);
    map[kRotationKey] = NumberToText(kRotationKey, m_rotation, 0.0);
    AddToPropertyMap(map, kLockedKey, m_locked);
    AddToPropertyMap(map, kVisibleKey, m_visible);
    AddToPropertyMap(map, kTransparentKey, m_transparent);
}

// Reads and checks its own keys before building a node, so a bad map costs no half-filled object.
// Every key read here is required; the initial values of the locals never stand in for a missing
// one.
std::shared_ptr<Node> QuadNode::FromPropertyMap(const PropertyMap& map)
{
    const auto readVector = [&map](const char* key, math::Vec3& out) {
        std::string text;
        return ReadFromPropertyMap(map, key, text) && VectorFromText(text, out);
    };
    const auto readDouble = [&map](const char* key, double& out) {
        std::string text;
        return ReadFromPropertyMap(map, key, text) && DoubleFromText(text, out);
    };
    const auto readBool = [&map](const char* key, bool& out) { return ReadFromPropertyMap(map, key, out); };

    std::array<math::Vec3, 4> corners;
    QColor color;
    double listenerHeight = 0.0;
    bool listenerHeightEnabled = true;
    double rotation = 0.0;
    bool locked = false;
    bool visible = true;
    bool transparent = false;

    // The chain stops at the first failure, so one key is logged even when several are bad.
    const char* failed = nullptr;
    if (!readVector(kP1Key, corners[0]))
        failed = kP1Key;
    else if (!readVector(kP2Key, corners[1]))
        failed = kP2Key;
    else if (!readVector(kP3Key, corners[2]))
        failed = kP3Key;
    else if (!readVector(kP4Key, corners[3]))
        failed = kP4Key;
    else if (!ReadFromPropertyMap(map, kColorKey, color))
        failed = kColorKey;
    else if (!readDouble(kListenerHeightKey, listenerHeight))
        failed = kListenerHeightKey;
    else if (!readBool(kListenerHeightEnabledKey, listenerHeightEnabled))
        failed = kListenerHeightEnabledKey;
    else if (!readDouble(kRotationKey, rotation))
        failed = kRotationKey;
    else if (!readBool(kLockedKey, locked))
        failed = kLockedKey;
    else if (!readBool(kVisibleKey, visible))
        failed = kVisibleKey;
    else if (!readBool(kTransparentKey, transparent))
        failed = kTransparentKey;
    if (failed) {
        LogUnreadableProperty(failed);
        return nullptr;
    }

    auto node = std::make_shared<QuadNode>(std::string(), corners[0], corners[1], corners[2], corners[3], color,
                                           listenerHeight, rotation);
    // Brings in the name and the transform. The transform arrives through setTransform below,
    // which publishes it together with the corners. The saved transform already contains the
    // rotation, so the angle is not applied again.
    if (!node->UpdateFromPropertyMap(map))
        return nullptr;
    node->setLocked(locked);
    node->setVisible(visible);
    node->setTransparent(transparent);
    node->setListenerHeightEnabled(listenerHeightEnabled);
    return node;
}

void QuadNode::setTransform(const math::Mat4& transform)
{
    // The base class ignores such a transform silently, so without this test an unchanged snapshot
    // would be published.
    if (!transform.IsFinite())
        return;
    PhysicalNode::setTransform(transform);
    Publish();
}

std::shared_ptr<HitPoint> QuadNode::HitTest(const math::Ray& ray, const math::Mat4& pointToLocal,
                                            const math::Mat4& rayToLocal)
{
    double t = 0.0;
    if (!IntersectQuad(m_corners, ray.Transformed(rayToLocal), t))
        return nullptr;
    // The t found on the local ray is applied to the world ray, which relies on Transformed
    // keeping the scale of the direction.
    const math::Vec3 point = ray.PointAt(t);
    // Gives a null node pointer, where shared_from_this would throw, if no shared pointer owns the
    // quad.
    return std::make_shared<HitPoint>(weak_from_this().lock(), point, pointToLocal.TransformPoint(point), t);
}

bool QuadNode::hitTest(const math::Ray& ray, double maxDistance) const
{
    if (math::IsZero(maxDistance))
        return false;
    // Fetched once, so corners and inverse belong to the same edit even if a new snapshot is
    // published meanwhile.
    const std::shared_ptr<const Geometry> g = geometry();
    if (!g->invertible)
        return false;
    double t = 0.0;
    // The limit is exclusive: with maxDistance 5, a hit at exactly 5 does not count.
    return IntersectQuad(g->corners, ray.Transformed(g->inverse), t) && t < maxDistance;
}

std::shared_ptr<const QuadNode::Geometry> QuadNode::geometry() const
{
    // The lock covers only the pointer copy; the returned pointer keeps the snapshot alive after a
    // later swap.
    std::lock_guard<std::mutex> guard(m_geometryMutex);
    return m_geometry;
}

void QuadNode::setRotation(double angle)
{
    if (!std::isfinite(angle))
        return;
    // Only the difference is applied: going from 0.5 to 0.75 multiplies by a turn of 0.25.
    // m_rotation must change afterwards, since the difference needs the old angle.
    setTransform(transform() * math::Mat4::RotationZ(angle - m_rotation));
    m_rotation = angle;
}

// Moves the quad by the offset along its unturned axes, relative to where it stands: two calls
// with (1,0,0) move it by 2.
void QuadNode::setPosition(const math::Vec3& offset)
{
    if (!offset.IsFinite())
        return;
    // The same as turning back to 0, moving and turning again, but published once so
    // that no reader sees the unturned quad in between.
    setTransform(transform() * math::Mat4::RotationZ(-m_rotation) * math::Mat4::Translation(offset)
                 * math::Mat4::RotationZ(m_rotation));
}

std::string QuadNode::VectorToText(const math::Vec3& v)
{
    return '(' + DoubleToText(v.x) + ',' + DoubleToText(v.y) + ',' + DoubleToText(v.z) + ')';
}

bool QuadNode::VectorFromText(const std::string& text, math::Vec3& out)
{
    TextCursor in(text);
    char open = 0;
    char comma1 = 0;
    char comma2 = 0;
    char close = 0;
    math::Vec3 v;
    // Separators are read as any character and compared afterwards, so "(1;2;3)" reads through and
    // is then refused. Text after the closing bracket is not looked at.
    const bool read = in.Read(open) && in.Read(v.x) && in.Read(comma1) && in.Read(v.y) && in.Read(comma2)
                      && in.Read(v.z) && in.Read(close);
    if (!read || open != '(' || comma1 != ',' || comma2 != ',' || close != ')')
        return false;
    out = v;
    return true;
}

bool QuadNode::IntersectQuad(const std::array<math::Vec3, 4>& corners, const math::Ray& localRay, double& t)
{
    // The quad is split along the diagonal from corner 0 to corner 2, so the corners must follow
    // the outline in order. The second triangle is tried only when the first is missed.
    return IntersectTriangle(corners[0], corners[1], corners[2], localRay, t)
        || IntersectTriangle(corners[2], corners[3], corners[0], localRay, t);
}

void QuadNode::setListenerHeight(double height)
{
    // No Publish is needed, as the snapshot holds no listener height.
    if (std::isfinite(height))
        m_listenerHeight = height;
}

void QuadNode::setCorner(std::size_t index, const math::Vec3& p)
{
    if (!p.IsFinite())
        return;
    // The index must be 0 to 3; array access does not check it.
    m_corners[index] = p;
    Publish();
}

void QuadNode::Publish()
{
    // Built completely before the lock is taken, so readers wait only for the swap.
    auto g = std::make_shared<Geometry>();
    g->corners = m_corners;
    g->transform = transform();
    math::Mat4 inverse;
    try {
        inverse = g->transform.Inverted();
        g->invertible = g->transform.IsFinite() && inverse.IsFinite();
    } catch (const std::domain_error&) {
        // A singular transform is still published, but flagged, and hitTest then reports no hit.
        g->invertible = false;
    }
    if (g->invertible)
        g->inverse = inverse;
    std::shared_ptr<const Geometry> published(std::move(g));
    // Declared after published, so the mutex is released before the old snapshot can be destroyed.
    std::lock_guard<std::mutex> guard(m_geometryMutex);
    m_geometry.swap(published);
    // The old snapshot is released here, or by the last reader still holding it.
}

} // namespace orvale
