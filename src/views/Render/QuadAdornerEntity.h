#pragma once

#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Render/AdornerEntity.h"

#include <QColor>
#include <QString>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace orvale {
namespace opengl {
class GeometryGL;
}
namespace qpainter {
class TooltipQP;
}
} // namespace orvale

namespace orvale::view {

// The decoration of a selected surface (a QuadEntity): its outline and, unless the
// surface is locked, drag handles on the corners and, in a plan view, on the edge
// midpoints and a rotation handle. The handles that the focused panel field moves are
// ringed, and a coordinate tooltip can follow one point during a drag. A click inside
// the outline reports the surface itself.
//
// Created by the venue adapter for one selected surface and one view. UI thread only.
class QuadAdornerEntity : public AdornerEntity
{
    Q_OBJECT

public:
    enum PointId : int
    {
        NoPoint = 0,
        PointP0 = 1,
        PointP1 = 2,
        PointP2 = 3,
        PointP3 = 4,
        PointP4 = 5,
        PointP2P3 = 7,
        PointRotation = 9
    };

    // The handles each surface panel field moves.
    static const std::map<PropertyFieldId::FieldId, std::vector<PointId>> PROP_TO_POINT_MAP;

    QuadAdornerEntity(Viewport& viewport, EntityPtr owner, bool sideView, double liftDistance);
    ~QuadAdornerEntity() override;

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    bool RebuildGeometry() override;
    virtual PropertyFieldId::FieldId highlight() const { return m_highlightField; }

    // Draws one handle disc into geometry (when given) and records it for picking
    // within twice its radius, unless detail is NotPickable.
    void AddHandle(const std::shared_ptr<opengl::GeometryGL>& geometry, const math::Vec3& position,
                   const math::Vec3& offset, double radius, const QColor& color, AdornerDetail detail,
                   PointId point);
    bool PointIsHighlighted(PointId point) const;
    // Marks dirty even when the field is unchanged.
    void setHighlight(PropertyFieldId::FieldId field);
    // point: 0 the P4-P1 midpoint (P0), 1 to 4 the corners; -1 after hiding.
    void ShowTooltip(bool show, bool metric, int point);
    void SetTooltipTheme(const QString& fontFamily, int pointSize, QColor text, QColor background);

    bool sideView() const { return m_sideView; }
    int tooltipPoint() const { return m_tooltipPoint; }
    bool metric() const { return m_metric; }
    const std::shared_ptr<qpainter::TooltipQP>& tooltip() const { return m_tooltip; }
    const std::vector<PickHandle>& pickHandles() const { return m_pickHandles; }
    const std::array<math::Vec3, 4>& corners() const { return m_corners; }

private:
    int m_tooltipPoint = -1;
    std::shared_ptr<qpainter::TooltipQP> m_tooltip;
    bool m_metric = true;
    std::vector<PickHandle> m_pickHandles;
    bool m_sideView;
    std::array<math::Vec3, 4> m_corners{};
    PropertyFieldId::FieldId m_highlightField = PropertyFieldId::None;
};

// Three lines "X: ", "Y: ", "Z: " with two decimals, in metres or (metric false) feet.
QString TooltipFormat(const math::Vec3& position, bool metric);

// Places a tooltip of the given size 20 pixels right of and below the screen point,
// kept 5 pixels inside the view on every side.
QPoint TooltipPosition(const QPoint& point, const QSize& tooltip, const QSize& view);

} // namespace orvale::view
