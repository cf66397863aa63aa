#pragma once

#include "src/views/Render/AdornerEntity.h"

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

// The throw lines of a loudspeaker that is not selected, in the plan view while the
// project shows throw lines; its pick quad reports the loudspeaker.
//
// Created by the loudspeaker adapter for one loudspeaker and one view. UI thread only.
class SpeakerLinesAdornerEntity : public AdornerEntity
{
    Q_OBJECT

public:
    SpeakerLinesAdornerEntity(Viewport& viewport, EntityPtr owner, bool sideView, double liftDistance)
        : AdornerEntity(NameFor("SpeakerLinesAdornerEntity", owner), viewport, owner, liftDistance)
        , m_sideView(sideView)
    {
    }

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    bool RebuildGeometry() override;

    void SetColor(const QColor& color);
    QColor color() const { return m_color; }
    bool sideView() const { return m_sideView; }
    const std::array<math::Vec3, 4>& corners() const { return m_corners; }

    // Slab clipping of p0 + t (p1 - p0), t in [0, 1], to the box. A direction without
    // a component along an axis keeps the segment when it lies within that slab.
    static bool ClipLineToViewBBox(math::Vec3& p0, math::Vec3& p1, math::BBox& box);
    // Appends the aim line (width) and the two side lines (half width), 30 m long and
    // 40 degrees either side, each clipped to box, dashed and lifted by lift.
    static void DrawSpeakerLines(std::shared_ptr<opengl::GeometryGL> geometry, std::shared_ptr<SpeakerEntity> speaker,
                                 const QColor& color, const math::Vec3& lift, math::BBox& box, double width,
                                 double margin);

private:
    bool m_sideView;
    QColor m_color{64, 64, 64};
    std::array<math::Vec3, 4> m_corners{};
};

// The hit of the ray on the quad (a, b, c), (c, d, a), reported on owner as its body.
std::shared_ptr<HitPoint> HitPickQuad(const math::Ray& ray, const std::array<math::Vec3, 4>& quad,
                                      const EntityPtr& owner, const std::shared_ptr<Geometry>& geometry);

} // namespace orvale::view
