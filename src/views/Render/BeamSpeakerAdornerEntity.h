#pragma once

#include "src/views/GridControl/PropertyFieldId.h"
#include "src/views/Render/SpeakerAdornerEntity.h"

#include <map>
#include <vector>

namespace orvale::view {

// The decoration of the one selected beam-steering array. In the plan view it is the
// selection adorner; in the side view it adds each beam's aiming lines, the line
// between automatic aiming points, the steering line or (for the selected beam on a
// raked floor) the floor's bounding outline, and, unless the array is locked, drag
// handles on the selected beam's aiming points. The handles that the focused panel
// field moves are ringed. A click on a beam's lines reports that beam.
//
// Created by the loudspeaker adapter for the selected array and one view. UI thread only.
class BeamSpeakerAdornerEntity : public SpeakerAdornerEntity
{
    Q_OBJECT

public:
    enum PointId : int
    {
        TopRear1 = 1,
        BottomFront1 = 2,
        TopRear2 = 3,
        BottomFront2 = 4
    };

    // The aiming handles each beam panel field moves.
    static const std::map<PropertyFieldId::FieldId, std::vector<PointId>> PROP_TO_POINT_MAP;

    BeamSpeakerAdornerEntity(Viewport& viewport, EntityPtr owner, bool sideView, double liftDistance);

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr entity, double pixelsPerMeter) override;
    bool RebuildGeometry() override;

    // Draws a disc of radius size at point + lift and records a pick sphere 1.2 times
    // as large, unless detail is NotPickable.
    void AddHandle(std::shared_ptr<opengl::GeometryGL> geometry, const math::Vec3& point, const math::Vec3& lift,
                   double size, const QColor& color, AdornerDetail detail, PointId pointId);
    bool PointIsHighlighted(PointId pointId) const;

    // The aiming points of beam 0 or 1 (world, lifted); zero when absent or for another index.
    math::Vec3 topRearPt(unsigned beam) const;
    math::Vec3 bottomFrontPt(unsigned beam) const;
    math::Vec3 steeringPt(unsigned beam) const;
    // Where the top/rear and the bottom/front aim lines start (world, lifted), as of
    // the last geometry rebuild.
    const math::Vec3& topRearAnchor() const { return m_topCentre; }
    const math::Vec3& bottomFrontAnchor() const { return m_bottomCentre; }

    void setBoundingQuadColor(QColor color);
    void setUnselectedBeamColor(QColor color);
    // Marks dirty even when unchanged.
    void setHighlight(PropertyFieldId::FieldId field);

    const std::vector<PickHandle>& handleHits() const { return m_handleHits; }

private:
    std::vector<PickHandle> m_handleHits;
    math::Vec3 m_topRearPoints[2];
    math::Vec3 m_bottomFrontPoints[2];
    math::Vec3 m_steeringPoints[2];
    math::Vec3 m_topCentre;
    math::Vec3 m_centre;
    math::Vec3 m_bottomCentre;
    QColor m_boundingQuadColor;
    QColor m_unselectedBeamColor;
    PropertyFieldId::FieldId m_highlight = PropertyFieldId::None;
};

// The point of segment p0 + s d1 closest to segment q0 + t d2 (s, t in [0, 1]), and
// their distance.
math::Vec3 ClosestPointOfSegments(const math::Vec3& p0, const math::Vec3& d1, const math::Vec3& q0,
                                  const math::Vec3& d2, double& distance);

} // namespace orvale::view
