#pragma once

#include "acoustics/core/ISurface.h"
#include "acoustics/math/Geometry.h"
#include "src/data/Nodes/SurfaceNode.h"

#include <QColor>

#include <array>
#include <memory>
#include <mutex>
#include <string>

namespace orvale {

// A flat four-cornered venue surface: corners P1..P4 in the node's own frame (taken
// as the triangles P1-P2-P3 and P3-P4-P1), its display settings, and the listener
// height above it. It is also the engine's view of the surface for the occlusion
// test (acoustics::ISurface).
//
// Threads: every operation but hitTest and geometry runs on the UI thread. The
// engine calls hitTest from its worker threads while the UI thread edits the node,
// so the corners and the transform the engine reads are published together as one
// immutable snapshot whenever either changes; a reader always sees a whole snapshot,
// never a corner or matrix that is half written or a mix of two edits.
class QuadNode : public SurfaceNode, public acoustics::ISurface
{
public:
    // The corners and transform as published for other threads, with the inverse of
    // the transform (when it has a finite one).
    struct Geometry
    {
        std::array<math::Vec3, 4> corners;
        math::Mat4 transform;
        math::Mat4 inverse;
        bool invertible = true;
    };

    // Identity transform; locked false, visible true, transparent false, listener
    // height enabled. The rotation is stored as given; the transform is not touched.
    QuadNode(const std::string& name, const math::Vec3& p1, const math::Vec3& p2, const math::Vec3& p3,
             const math::Vec3& p4, const QColor& color, double listenerHeight, double rotation);
    ~QuadNode() override;

    // While the node is in the project tree it is registered as a surface with the
    // application's engine; without application object or engine nothing happens.
    void OnAdded(const std::shared_ptr<Node>& self) override;
    void OnRemoving(const std::shared_ptr<Node>& self) override;

    // "QuadNode".
    std::string TypeName() const override;

    // PhysicalNode's keys, then "P1".."P4", "Color", "ListenerHeight",
    // "ListenerHeightEnabled", "RotationZ", "Locked", "Visible", "Transparent". A
    // number that is not finite is written as its default (the origin, a listener
    // height of 1, rotation 0) and logged.
    void ToPropertyMap(PropertyMap& map) const override;

    // A new surface read from the map; null (logged) when a key is missing or unreadable.
    static std::shared_ptr<Node> FromPropertyMap(const PropertyMap& map);

    // Stores the transform and publishes it to the engine's readers; a transform that
    // is not finite is ignored.
    void setTransform(const math::Mat4& transform) override;

    // The hit of the ray (brought into the node's frame by rayToLocal) on the quad.
    std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, const math::Mat4& pointToLocal,
                                      const math::Mat4& rayToLocal) override;

    // The engine's occlusion test: whether the quad, placed by the node's own
    // transform, crosses the ray strictly before maxDistance. Any thread; never
    // throws; false when maxDistance is 0 or the transform has no inverse.
    bool hitTest(const math::Ray& ray, double maxDistance) const override;

    // The published corners and transform. Any thread.
    std::shared_ptr<const Geometry> geometry() const;

    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent) { m_transparent = transparent; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; }
    double listenerHeight() const { return m_listenerHeight; }
    // A height that is not finite is ignored.
    void setListenerHeight(double height);
    bool listenerHeightEnabled() const { return m_listenerHeightEnabled; }
    void setListenerHeightEnabled(bool enabled) { m_listenerHeightEnabled = enabled; }
    double rotation() const { return m_rotation; }

    // The corners in the node's frame. Each setter publishes the change; a corner that
    // is not finite is ignored.
    math::Vec3 p1() const { return m_corners[0]; }
    math::Vec3 p2() const { return m_corners[1]; }
    math::Vec3 p3() const { return m_corners[2]; }
    math::Vec3 p4() const { return m_corners[3]; }
    void setP1(const math::Vec3& p) { setCorner(0, p); }
    void setP2(const math::Vec3& p) { setCorner(1, p); }
    void setP3(const math::Vec3& p) { setCorner(2, p); }
    void setP4(const math::Vec3& p) { setCorner(3, p); }

    // Turns the quad about its local z axis to the angle (radians): the transform
    // becomes transform * Rz(angle - rotation). A non-finite angle is ignored.
    void setRotation(double angle);
    // Moves the quad by the offset along the unrotated axes of its frame: the
    // transform becomes transform * Rz(-rotation) * T(offset) * Rz(rotation), applied
    // as one change. A non-finite offset is ignored.
    void setPosition(const math::Vec3& offset);

    // The text form of the surface's corners: "(x,y,z)". Reading skips white space
    // around the parts; false (out untouched) when the text does not read.
    static std::string VectorToText(const math::Vec3& v);
    static bool VectorFromText(const std::string& text, math::Vec3& out);

    // The quad test of a ray given in the quad's frame: the parameter of the hit on
    // triangle (c0, c1, c2), else on (c2, c3, c0), ahead of 1e-6 along the ray.
    static bool IntersectQuad(const std::array<math::Vec3, 4>& corners, const math::Ray& localRay, double& t);

private:
    void setCorner(std::size_t index, const math::Vec3& p);
    // Publishes the present corners and transform as the new snapshot.
    void Publish();

    bool m_locked = false;
    bool m_visible = true;
    bool m_transparent = false;
    QColor m_color;
    double m_listenerHeight;
    bool m_listenerHeightEnabled = true;
    std::array<math::Vec3, 4> m_corners;
    double m_rotation;

    mutable std::mutex m_geometryMutex;
    std::shared_ptr<const Geometry> m_geometry;
};

} // namespace orvale
