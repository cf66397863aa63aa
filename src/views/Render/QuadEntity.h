#pragma once

#include "src/views/Render/Entity.h"

#include <QColor>

#include <array>

namespace orvale::view {

// The drawn form of one venue surface: a flat four-cornered polygon with a neutral grey
// fill (half transparent while the entity is transparent) and an outline in the
// surface's colour, placed by the entity transform and turned about the local vertical
// axis through the midpoint of the p1-p4 edge. Hit on its two triangles, or within five
// pixels of an edge.
//
// Created by the editing adapters from a surface node, which stays the owner of the
// values, and shared with the draw lists. UI thread only.
class QuadEntity : public Entity
{
    Q_OBJECT
    Q_PROPERTY(orvale::math::Vec3 p1 READ p1 WRITE setP1 NOTIFY p1Changed)
    Q_PROPERTY(orvale::math::Vec3 p2 READ p2 WRITE setP2 NOTIFY p2Changed)
    Q_PROPERTY(orvale::math::Vec3 p3 READ p3 WRITE setP3 NOTIFY p3Changed)
    Q_PROPERTY(orvale::math::Vec3 p4 READ p4 WRITE setP4 NOTIFY p4Changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    static constexpr double outlineThickness_ = 0.9;

    QuadEntity(const std::string& name, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3,
               const math::Vec3& p4, double listenerHeight, double rotation, QColor color);

    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter) override;
    math::BBox boundingBox() const override;
    void HandleSelectionChanged() override;
    bool RebuildGeometry() override;

    math::Vec3 p1() const { return m_p1; }
    math::Vec3 p2() const { return m_p2; }
    math::Vec3 p3() const { return m_p3; }
    math::Vec3 p4() const { return m_p4; }
    QColor color() const { return m_color; }
    void setP1(math::Vec3 point);
    void setP2(math::Vec3 point);
    void setP3(math::Vec3 point);
    void setP4(math::Vec3 point);
    void setColor(QColor color);
    // Stores newPoint in corner and marks the entity dirty unless they are within
    // 25 * 2^-52 of each other; true when the corner changed. Emits nothing.
    bool setPointIfChanged(const math::Vec3& newPoint, math::Vec3& corner);

    double listenerHeight() const { return m_listenerHeight; }
    void setListenerHeight(double height);
    bool listenerHeightEnabled() const { return m_listenerHeightEnabled; }
    void setListenerHeightEnabled(bool enabled);

    double rotation() const { return m_rotation; }
    // Turns to angle (radians) relative to the current angle; always rebuilds the
    // transform and marks the entity dirty.
    void setRotation(double angle);
    // Moves the surface by a world offset without disturbing its turn.
    void setPosition(const math::Vec3& offset);
    // Puts corners, turn and transform back exactly as given, as an undo must: the
    // setters above compare with a tolerance and build the transform from the turn.
    // Marks the entity dirty and emits the change of each corner that differs.
    void restoreShape(const std::array<math::Vec3, 4>& corners, double rotation, const math::Mat4& transform);

    // The fill opacity while the entity is transparent (0.5 unless set); the setter
    // stores it and marks the entity dirty.
    double transparentFillAlpha() const { return m_transparentFillAlpha; }
    void setTransparentFillAlpha(double alpha);

signals:
    void p1Changed();
    void p2Changed();
    void p3Changed();
    void p4Changed();
    void colorChanged(QColor color);

private:
    double m_transparentFillAlpha = 0.5;
    math::Vec3 m_p1, m_p2, m_p3, m_p4;
    QColor m_color;
    double m_rotation = 0.0;
    double m_listenerHeight = 1.0;
    bool m_listenerHeightEnabled = true;
};

// The ray parameter t of a hit on triangle (a, b, c) by the Moller-Trumbore test, or a
// negative value for a miss (parallel ray, outside the triangle, or t < 1e-6).
double IntersectTriangle(const math::Vec3& origin, const math::Vec3& direction, const math::Vec3& a,
                         const math::Vec3& b, const math::Vec3& c);

// The ray parameter of a hit on the quad split into triangles (a, b, c) and (c, d, a),
// the first tested first, or a negative value for a miss.
double IntersectQuad(const math::Vec3& origin, const math::Vec3& direction, const math::Vec3& a,
                     const math::Vec3& b, const math::Vec3& c, const math::Vec3& d);

} // namespace orvale::view
