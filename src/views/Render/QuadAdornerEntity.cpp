/*
 * Builds and hit-tests the editing overlay of a quad: a lifted outline, handles at corners and
 * edge middles, a rotation handle and a coordinate tooltip. RebuildGeometry writes m_corners,
 * m_pickHandles and m_geometries, and HitTest reads all three, so picking reflects the last
 * rebuild. Choosing a highlight or a tooltip point just stores it and marks the adorner dirty; the
 * geometry changes when RebuildGeometry next runs.
 */
#include "src/views/Render/QuadAdornerEntity.h"

#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/UiSettings.h"
#include "src/views/Render/GeometryGL.h"
#include "src/views/Render/HitPoint.h"
#include "src/views/Render/QuadEntity.h"
#include "src/views/Render/TooltipQP.h"

#include <algorithm>
#include <cmath>

namespace orvale::view {

using Field = PropertyFieldId;
using Point = QuadAdornerEntity::PointId;

// One edited property can concern several handles: the back width highlights P2 and P3. PointP0 is
// the middle of the edge P4-P1 and PointP2P3 the middle of the edge P2-P3. A field without a row
// highlights nothing.
const std::map<PropertyFieldId::FieldId, std::vector<QuadAdornerEntity::PointId>>
    QuadAdornerEntity::PROP_TO_POINT_MAP = {
        {Field::Quad_P0X, {Point::PointP0}},
        {Field::Quad_P0Y, {Point::PointP0}},
        {Field::Quad_P0Z, {Point::PointP0}},
        {Field::Quad_FrontWidth, {Point::PointP1, Point::PointP4}},
        {Field::Quad_BackWidth, {Point::PointP2, Point::PointP3}},
        {Field::Quad_BackDepth, {Point::PointP2, Point::PointP3, Point::PointP2P3}},
        {Field::Quad_BackHeight, {Point::PointP2, Point::PointP3, Point::PointP2P3}},
        {Field::Quad_Rotation, {Point::PointRotation}},
        {Field::Quad_P1X, {Point::PointP1}},
        {Field::Quad_P1Y, {Point::PointP1}},
        {Field::Quad_P1Z, {Point::PointP1}},
        {Field::Quad_P2X, {Point::PointP2}},
        {Field::Quad_P2Y, {Point::PointP2}},
        {Field::Quad_P2Z, {Point::PointP2}},
        {Field::Quad_P3X, {Point::PointP3}},
        {Field::Quad_P3Y, {Point::PointP3}},
        {Field::Quad_P3Z, {Point::PointP3}},
        {Field::Quad_P4X, {Point::PointP4}},
        {Field::Quad_P4Y, {Point::PointP4}},
        {Field::Quad_P4Z, {Point::PointP4}},
};

QString TooltipFormat(const math::Vec3& position, bool metric)
{
    // Positions are in metres; without metric they are shown in feet, so 3.048 is printed as
    // 10.00.
    const double f = metric ? 1.0 : 1.0 / 0.3048;
    return QString::asprintf("X: %.2f\nY: %.2f\nZ: %.2f", position.x * f, position.y * f, position.z * f);
}

QPoint TooltipPosition(const QPoint& point, const QSize& tooltip, const QSize& view)
{
    // In a view 800 wide, a tooltip 100 wide for x = 700 goes to min(720, 695) = 695. The lower
    // bound is applied last, so a tooltip too big for the view starts at 5 and runs off the far
    // side.
    int x = std::min(point.x() + 20, view.width() - tooltip.width() - 5);
    int y = std::min(point.y() + 20, view.height() - tooltip.height() - 5);
    if (x < 6)
        x = 5;
    if (y < 6)
        y = 5;
    return {x, y};
}

QuadAdornerEntity::QuadAdornerEntity(Viewport& viewport, EntityPtr owner, bool sideView, double liftDistance)
    : AdornerEntity(NameFor("QuadAdornerEntity", owner), viewport, owner, liftDistance)
    , m_tooltip(std::make_shared<qpainter::TooltipQP>())
    , m_sideView(sideView)
{
    m_tooltip->KeepMaxWidth(true, 0);
}

QuadAdornerEntity::~QuadAdornerEntity() = default;

bool QuadAdornerEntity::PointIsHighlighted(PointId point) const
{
    const auto row = PROP_TO_POINT_MAP.find(m_highlightField);
    return row != PROP_TO_POINT_MAP.end()
        && std::find(row->second.begin(), row->second.end(), point) != row->second.end();
}

void QuadAdornerEntity::setHighlight(PropertyFieldId::FieldId field)
{
    m_highlightField = field;
    MarkDirty();
}

void QuadAdornerEntity::ShowTooltip(bool show, bool metric, int point)
{
    if (!show) {
        if (m_tooltipPoint != -1) {
            m_tooltipPoint = -1;
            MarkDirty();
        }
    } else if (point >= 0 && point <= 4 && point != m_tooltipPoint) {
        m_tooltipPoint = point;
        MarkDirty();
    }
    m_metric = metric;
}

void QuadAdornerEntity::SetTooltipTheme(const QString& fontFamily, int pointSize, QColor text, QColor background)
{
    if (m_tooltip)
        m_tooltip->SetTheme(fontFamily, pointSize, text, background);
}

void QuadAdornerEntity::AddHandle(const std::shared_ptr<opengl::GeometryGL>& geometry, const math::Vec3& position,
                                  const math::Vec3& offset, double radius, const QColor& color,
                                  AdornerDetail detail, PointId point)
{
    const math::Vec3 centre = position + offset;
    if (geometry)
        DrawHandle(*geometry, centre, radius, color, PointIsHighlighted(point));
    // The pick sphere has twice the drawn radius, which makes small handles easier to catch.
    if (detail != NotPickable)
        m_pickHandles.push_back({centre, 2.0 * radius, detail});
}

bool QuadAdornerEntity::RebuildGeometry()
{
    auto surface = std::dynamic_pointer_cast<QuadEntity>(m_owner);
    // Nothing is cleared yet, so on failure the previous geometry and handles stay in use.
    if (!surface || !m_viewport)
        return false;
    const math::Mat4& M = surface->transform();
    m_geometries.clear();
    m_pickHandles.clear();

    QColor outlineColor = surface->color();
    outlineColor.setAlphaF(1.0);
    const math::Vec3 L = LiftVector(m_liftDistance);
    const math::Vec3 local[4] = {surface->p1(), surface->p2(), surface->p3(), surface->p4()};
    for (int i = 0; i < 4; ++i)
        m_corners[i] = M.TransformPoint(local[i]) + L;
    const auto& c = m_corners;

    auto outline = std::make_shared<opengl::GeometryGL>();
    const double width = QuadEntity::outlineThickness_ * 1.25;
    for (int i = 0; i < 4; ++i)
        outline->addLine(c[i], c[(i + 1) % 4], outlineColor, width, math::Vec3());
    // HitTest reports the first geometry with its hits, so the outline has to stay at the front of
    // the list.
    m_geometries.push_back(outline);

    // A locked surface gets no handles, which leaves only its body to hit.
    if (!surface->locked()) {
        // This equals 1 / m_scale: at scale 2, px is 0.5 and a corner handle's radius 2.5. m_scale
        // must not be 0.
        const double px = 50.0 / m_scale * 0.02;
        const QColor handleColor = surface->color();
        // The corners already contain L, so handle centres lie 2.01 L from the surface, beyond the
        // outline.
        const math::Vec3 H = L * 1.01;
        auto G = std::make_shared<opengl::GeometryGL>();
        AddHandle(G, c[0], H, 5 * px, handleColor, CornerP1, PointP1);
        AddHandle(G, c[1], H, 5 * px, handleColor, CornerP2, PointP2);
        AddHandle(G, c[2], H, 5 * px, handleColor, CornerP3, PointP3);
        AddHandle(G, c[3], H, 5 * px, handleColor, CornerP4, PointP4);
        if (!m_sideView) {
            const math::Vec3 m12 = (c[0] + c[1]) * 0.5;
            const math::Vec3 m23 = (c[1] + c[2]) * 0.5;
            const math::Vec3 m34 = (c[2] + c[3]) * 0.5;
            const math::Vec3 m41 = (c[0] + c[3]) * 0.5;
            AddHandle(G, m12, H, 3 * px, handleColor, EdgeP1P2, NoPoint);
            AddHandle(G, m23, H, 3 * px, handleColor, EdgeP2P3, PointP2P3);
            AddHandle(G, m34, H, 3 * px, handleColor, EdgeP3P4, NoPoint);
            AddHandle(G, m41, H, 5 * px, handleColor, EdgeP4P1, PointP0);
            const bool light = AppSettings::Instance()->GetUiSettings()->getTheme() == UiTypes::UiTheme(1);
            const QColor dotColor(light ? "#FFFFFF" : "#000000");
            // The dot is not pickable, so a click on it reaches the EdgeP4P1 handle it decorates.
            AddHandle(G, m41, H * 1.01, 3 * px, dotColor, NotPickable, NoPoint);
            const double r = surface->rotation();
            // The handle sits 9 px from the middle of the edge P2-P3 at the angle rotation(), in
            // radians: at 0 it is shifted along +x.
            const math::Vec3 rotationCentre(m23.x + 9 * px * std::cos(r), m23.y + 9 * px * std::sin(r), m23.z);
            AddHandle(G, rotationCentre, H, 3 * px, handleColor, RotationHandle, PointRotation);
        }
        m_geometries.push_back(G);
        MarkDirty();
    }

    if (surface->visible() != visible())
        setVisible(surface->visible());

    if (m_tooltipPoint != -1 && m_tooltip) {
        // Index 0 is the middle of the edge P4-P1, 1 to 4 are the corners. The unlifted point is
        // used, so the text shows the surface's own coordinates.
        const math::Vec3 q = m_tooltipPoint == 0 ? (local[0] + local[3]) * 0.5 : local[m_tooltipPoint - 1];
        const math::Vec3 w = M.TransformPoint(q);
        m_tooltip->SetText(TooltipFormat(w, m_metric));
        // size() is read after SetText so that the placement follows the current text.
        const QPoint at = TooltipPosition(m_viewport->WorldToScreen(w), m_tooltip->size(),
                                          QSize(m_viewport->width(), m_viewport->height()));
        m_tooltip->SetPos(at.x(), at.y());
        m_geometries.push_back(m_tooltip);
        MarkDirty();
    }
    return true;
}

std::shared_ptr<HitPoint> QuadAdornerEntity::HitTest(const math::Ray& ray, EntityPtr self, double)
{
    math::Mat4 inverse = transform();
    inverse.Invert();
    const math::Ray local = ray.Transformed(inverse);
    auto first = m_geometries.empty() ? nullptr : m_geometries.front();
    // The first handle hit wins, not the nearest, so the order of the AddHandle calls is the
    // priority: corners before edges.
    for (const PickHandle& handle : m_pickHandles) {
        const double t = IntersectSphere(local, handle.centre, handle.radius);
        if (t >= 0.0)
            return std::make_shared<HitPoint>(self, first, local, handle.detail, t);
    }
    if (!std::dynamic_pointer_cast<QuadEntity>(m_owner))
        return nullptr;
    const auto& c = m_corners;
    const double t = IntersectQuad(local.Origin(), local.Direction(), c[0], c[1], c[2], c[3]);
    if (t < 0.0)
        return nullptr;
    // The hit names the owner instead of this adorner, so a press inside the quad concerns the
    // surface and not a handle.
    return std::make_shared<HitPoint>(m_owner, first, ray, Body, t);
}

} // namespace orvale::view
