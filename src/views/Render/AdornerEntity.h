#pragma once

#include "src/views/Render/Entity.h"
#include "src/views/Render/Viewport.h"

#include <QColor>
#include <QPointer>

namespace orvale::opengl {
class GeometryGL;
}

namespace orvale::view {

// The role of one adorner handle, reported as the handleId of a HitPoint; the mouse
// handlers and the editing adapters choose cursor and edit by it.
enum AdornerDetail : int
{
    NotPickable = 0,
    Body = 1,
    CornerP1 = 2,
    CornerP2 = 3,
    CornerP3 = 4,
    CornerP4 = 5,
    EdgeP1P2 = 6,
    EdgeP2P3 = 7,
    EdgeP3P4 = 8,
    EdgeP4P1 = 9,
    RotationHandle = 10,
    Beam1TopRear = 11,
    Beam1BottomFront = 12,
    Beam2TopRear = 13,
    Beam2BottomFront = 14,
    Beam1Lines = 15,
    Beam2Lines = 16
};

// Base of the editing decorations a view draws around one entity, its owner. The
// decoration keeps its size on screen: it follows the view's pixels per metre and its
// visible world box and is rebuilt whenever they or the owner change. Its geometry is
// lifted toward the viewer by liftDistance along the camera's reverse forward axis.
//
// Created with std::make_shared by an editing adapter for one view. Does not own the
// viewport, which it watches through a guarded pointer: once the view is gone the
// adorner no longer rebuilds. Holds its owner. UI thread only.
class AdornerEntity : public Entity
{
    Q_OBJECT

public:
    // A drag handle as the pick test sees it: a sphere about the handle's centre.
    struct PickHandle
    {
        math::Vec3 centre;
        double radius = 0.0;
        AdornerDetail detail = NotPickable;
    };

    AdornerEntity(const std::string& name, Viewport& viewport, EntityPtr owner, double liftDistance);
    ~AdornerEntity() override;

    // Connected to the viewport's pixelsPerMeterChanged; stores at least 0.1.
    void setScale(double pixelsPerMeter);
    // Connected to the viewport's boundingBoxChanged.
    void setBoundingBox(const math::BBox& box);

    double scale() const { return m_scale; }
    const EntityPtr& owner() const { return m_owner; }
    double liftDistance() const { return m_liftDistance; }
    const math::BBox& viewBoundingBox() const { return m_viewBoundingBox; }
    // Null once the view that showed the adorner is gone.
    Viewport* viewport() const { return m_viewport.data(); }

protected:
    // -liftDistance times the camera's world forward axis (zero without viewport).
    math::Vec3 LiftVector(double distance) const;
    // The "name<owner>" text of the subclasses; "nullptr" stands for a missing owner.
    static std::string NameFor(const char* kind, const EntityPtr& owner);
    // Draws a handle disc of the radius about centre, facing the viewer, with a ring
    // around it when ringed.
    void DrawHandle(opengl::GeometryGL& geometry, const math::Vec3& centre, double radius, const QColor& color,
                    bool ringed) const;

    double m_scale = 1.0;
    QPointer<Viewport> m_viewport;
    EntityPtr m_owner;
    double m_liftDistance;
    math::BBox m_viewBoundingBox;
};

// The two semi-axes, of length radius, of a disc that faces along facing.
void DiscAxes(const math::Vec3& facing, double radius, math::Vec3& axis1, math::Vec3& axis2);

// Ray parameter of the hit on a pick sphere, or a negative value for a miss.
double IntersectSphere(const math::Ray& ray, const math::Vec3& centre, double radius);

} // namespace orvale::view
