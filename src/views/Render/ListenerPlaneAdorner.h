#pragma once

#include "src/views/Render/AdornerEntity.h"

#include <QColor>

namespace orvale::view {

// The listener plane of a surface seen edge-on: a dashed line at listener height from
// the surface's leftmost to its rightmost corner on screen. From any other direction,
// or with the listener height switched off or the surface hidden, nothing is drawn.
// Never hit.
//
// Created by the editing adapters, one per surface and view. UI thread only.
class ListenerPlaneAdorner : public AdornerEntity
{
    Q_OBJECT

public:
    ListenerPlaneAdorner(Viewport& viewport, EntityPtr owner, double liftDistance);

    math::BBox boundingBox() const override;
    bool RebuildGeometry() override;

    // Marks dirty when the colour differs.
    void SetColor(QColor color);
    QColor color() const { return m_color; }
    // Ends of the last line drawn, at listener height and without the lift; zero when
    // nothing was drawn.
    const math::Vec3& lineStart() const { return m_lineStart; }
    const math::Vec3& lineEnd() const { return m_lineEnd; }

    // The unit normal of the plane through the first three distinct corners; zero when
    // they lie on one line or fewer than three are distinct.
    static math::Vec3 PlaneNormal(const math::Vec3 (&corners)[4]);

private:
    QColor m_color;
    math::Vec3 m_lineStart;
    math::Vec3 m_lineEnd;
};

} // namespace orvale::view
