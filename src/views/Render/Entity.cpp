/*
 * Base state of everything drawn: name, flags, transform, geometries and the set of views that
 * have drawn it. A change to the transform or a flag calls MarkDirty, which empties that set, and
 * setDirty(false) has the derived class rebuild before the entity counts as up to date. Setters
 * ignore an unchanged value, so their signals report real changes only. Two free functions at the
 * end compute a tilted rectangle around a projected box and the bounds of a point list.
 */
#include "src/views/Render/Entity.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/Render/Geometry.h"
#include "src/views/Render/HitPoint.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace orvale::view {

Entity::Entity(const std::string& name)
{
    setName(name);
}

Entity::~Entity()
{
    // The derived part is gone already, so only the base implementation can run.
    Entity::FreeGLResources();
}

std::shared_ptr<HitPoint> Entity::HitTest(const math::Ray&, EntityPtr, double)
{
    return nullptr;
}

math::BBox Entity::boundingBox() const
{
    return math::BBox();
}

void Entity::HandleSelectionChanged()
{
}

bool Entity::RebuildGeometry()
{
    return true;
}

void Entity::FreeGLResources()
{
    for (const auto& geometry : m_geometries) {
        if (geometry)
            geometry->FreeGLResources();
    }
}

void Entity::ClearGeometries()
{
    // The geometries release their GL resources before the list lets go of them. The qualified
    // call runs the base version even if a derived class overrides it.
    Entity::FreeGLResources();
    m_geometries.clear();
}

// Announces only the step from up to date to dirty; repeated calls emit nothing until a rebuild
// has succeeded.
void Entity::MarkDirty()
{
    if (m_dirty)
        return;
    m_drawnInViews.clear();
    m_dirty = true;
    emit dirtyChanged(true);
}

void Entity::setDirty(bool dirty)
{
    if (dirty == m_dirty)
        return;
    if (!dirty) {
        // The flag is still set while the geometry is rebuilt, so a MarkDirty call made from there
        // returns at once. If the rebuild fails, the entity stays dirty, no signal is sent and
        // every view is due to draw it again.
        if (!RebuildGeometry()) {
            m_drawnInViews.clear();
            return;
        }
    } else {
        m_drawnInViews.clear();
    }
    m_dirty = dirty;
    emit dirtyChanged(dirty);
}

namespace {

// Hit tests and picking invert the transform: one that cannot be inverted into finite
// numbers would make them throw on every hover.
bool IsInvertible(const math::Mat4& transform)
{
    const auto finite = [](const math::Mat4& m) {
        return std::all_of(m.Data(), m.Data() + 16, [](double x) { return std::isfinite(x); });
    };
    if (!finite(transform))
        return false;
    // Both failures count: an inversion that throws, and one that yields infinite or NaN elements.
    try {
        return finite(transform.Inverted());
    } catch (const std::domain_error&) {
        return false;
    }
}

} // namespace

void Entity::setTransform(const math::Mat4& transform)
{
    // A refused transform leaves the old one in place and sends no signal.
    if (!IsInvertible(transform)) {
        DuskwingLogger::instance()->log(
            LogLevel::Error,
            QStringLiteral("Refused a transform that cannot be inverted for %1").arg(QString::fromStdString(m_name)));
        return;
    }
    // Exact comparison: the smallest change of one element is a change.
    bool same = true;
    for (std::size_t r = 0; r < 4 && same; ++r)
        for (std::size_t c = 0; c < 4 && same; ++c)
            same = transform(r, c) == m_transform(r, c);
    if (same)
        return;
    MarkDirty();
    m_transform = transform;
    emit transformChanged(transform);
}

void Entity::setTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    MarkDirty();
    emit transparentChanged(transparent);
}

void Entity::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    MarkDirty();
    emit visibleChanged(visible);
}

void Entity::setLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    MarkDirty();
    emit lockedChanged(locked);
}

void Entity::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    MarkDirty();
    emit selectedChanged(selected);
    // Runs last, so an override finds the new selection stored and the entity already marked
    // dirty.
    HandleSelectionChanged();
}

void Entity::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    MarkDirty();
    emit mutedChanged(muted);
}

// The name is no part of the geometry, so a change does not mark the entity dirty.
void Entity::setName(const std::string& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(name);
}

bool Entity::needsRedraw(std::uint64_t viewId) const
{
    // A view id is missing from the set until redrawOnView adds it, and again after the set is
    // emptied.
    return m_drawnInViews.count(viewId) == 0;
}

void Entity::redrawOnView(std::uint64_t viewId)
{
    m_drawnInViews.insert(viewId);
}

namespace {

// Maps p by m with the homogeneous divide.
math::Vec3 Map(const math::Mat4& m, const math::Vec3& p)
{
    return m.TransformPoint(p);
}

} // namespace

// Flattens the box's twelve edges onto the x-y plane, turns them so that the longest lies along x,
// takes the upright bounds there, widens them by the margin and turns the rectangle back. A 4 by 2
// box turned 30 degrees about z gives, with margin 0.5, a 5 by 3 rectangle with the same tilt. If
// all edges project to nearly nothing, it logs an error and returns the value-initialised array.
std::array<math::Vec3, 4> Compute2DUnalignedBoundingBox(const math::Mat4& transform, const math::BBox& box,
                                                        double margin)
{
    const math::Vec3& lo = box.Min();
    const math::Vec3& hi = box.Max();
    const std::array<math::Vec3, 8> c = {
        math::Vec3(lo.x, lo.y, lo.z), math::Vec3(lo.x, hi.y, lo.z), math::Vec3(hi.x, hi.y, lo.z),
        math::Vec3(hi.x, lo.y, lo.z), math::Vec3(lo.x, lo.y, hi.z), math::Vec3(lo.x, hi.y, hi.z),
        math::Vec3(hi.x, hi.y, hi.z), math::Vec3(hi.x, lo.y, hi.z)};
    // Index pairs into the corners above: the loop at low z, the loop at high z, then the four
    // edges that join them. Reordering the corners would break these pairs.
    static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                          {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

    // Drop z after the transform.
    const math::Mat4 dropZ = math::Mat4::Scale(1.0, 1.0, 0.0);
    const math::Mat4 flatten = dropZ * transform;

    std::array<math::Vec3, 24> ends;
    int longest = 0;
    double longestSq = -1.0;
    for (int e = 0; e < 12; ++e) {
        ends[2 * e] = Map(flatten, c[kEdges[e][0]]);
        ends[2 * e + 1] = Map(flatten, c[kEdges[e][1]]);
        const double sq = (ends[2 * e] - ends[2 * e + 1]).LengthSquared();
        if (sq > longestSq) {
            longestSq = sq;
            longest = e;
        }
    }
    const math::Vec3 u = ends[2 * longest] - ends[2 * longest + 1];
    if (u.Length() < 1e-8) {
        DuskwingLogger::instance()->log(LogLevel::Error,
                                        "All segments zero length in Compute2DUnalignedBoundingBox");
        return {};
    }

    const double theta = std::atan2(u.y, u.x);
    const math::Mat4 rotate = math::Mat4::RotationZ(-theta);
    math::BBox bounds;
    bool first = true;
    for (const auto& end : ends) {
        const math::Vec3 p = Map(rotate, end);
        // The first end starts the box, so whatever a default box holds does not enter the bounds.
        bounds = first ? math::BBox(p, p) : bounds.Extend(p);
        first = false;
    }
    const double xmin = bounds.Min().x - margin;
    const double ymin = bounds.Min().y - margin;
    const double xmax = bounds.Max().x + margin;
    const double ymax = bounds.Max().y + margin;
    const double zmin = bounds.Min().z;

    std::array<math::Vec3, 4> q = {math::Vec3(xmin, ymin, zmin), math::Vec3(xmax, ymin, zmin),
                                   math::Vec3(xmax, ymax, zmin), math::Vec3(xmin, ymax, zmin)};
    // A negative margin can turn one axis inside out, which reverses the corner order; the swap
    // restores it. A 4 by 2 rectangle with margin -1.5 gets sides 1 and -1, a product of -1.
    if ((xmax - xmin) * (ymax - ymin) <= 0.0)
        std::swap(q[1], q[3]);

    const math::Mat4 back = dropZ * math::Mat4::RotationZ(theta);
    for (auto& p : q)
        p = Map(back, p);
    return q;
}

math::BBox BoundsOf(const std::vector<math::Vec3>& points)
{
    if (points.empty())
        return math::BBox();
    // Starting from the first point and not from zero keeps the origin out of the bounds: a single
    // point gives a box whose corners both equal that point.
    math::Vec3 lo = points.front();
    math::Vec3 hi = points.front();
    for (const math::Vec3& p : points) {
        for (std::size_t a = 0; a < 3; ++a) {
            lo[a] = std::min(lo[a], p[a]);
            hi[a] = std::max(hi[a], p[a]);
        }
    }
    return math::BBox(lo, hi);
}

} // namespace orvale::view
