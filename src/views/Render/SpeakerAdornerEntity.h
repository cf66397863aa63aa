#pragma once

#include "src/views/Render/SpeakerLinesAdornerEntity.h"

#include <QColor>

#include <array>
#include <memory>

namespace orvale {
namespace opengl {
class GeometryGL;
}
} // namespace orvale

namespace orvale::view {

class SpeakerEntity;

// The decoration of a selected loudspeaker: a rectangle around its outline as the
// view sees it and, in the plan view, its aim and coverage ("throw") lines. A pick
// quad around the loudspeaker reports the loudspeaker itself.
//
// Created by the loudspeaker adapter for one loudspeaker and one view. UI thread only.
class SpeakerAdornerEntity : public AdornerEntity
{
    Q_OBJECT

public:
    SpeakerAdornerEntity(Viewport& viewport, EntityPtr owner, bool sideView, double liftDistance)
        : AdornerEntity(NameFor("SpeakerAdornerEntity", owner), viewport, owner, liftDistance)
        , m_sideView(sideView)
    {
    }

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    bool RebuildGeometry() override;

    // Stores the colour and marks dirty, changed or not.
    void SetColor(const QColor& color);
    QColor color() const { return m_color; }
    bool sideView() const { return m_sideView; }
    const std::array<math::Vec3, 4>& corners() const { return m_corners; }

    // Clips the segment to the visible world box; false (points unchanged) when no
    // part of it is inside.
    bool ClipLineToViewBBox(math::Vec3& p0, math::Vec3& p1) const;

protected:
    bool m_sideView;
    QColor m_color{128, 128, 128};
    // The pick quad, world coordinates, lifted.
    std::array<math::Vec3, 4> m_corners{};
};

} // namespace orvale::view
