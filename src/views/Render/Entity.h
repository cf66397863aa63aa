#pragma once

#include "acoustics/math/Geometry.h"
#include "src/data/Nodes/HasUniqueId.h"
#include "src/views/Render/RenderMetaTypes.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvale::view {

class Geometry;
struct HitPoint;
class Entity;

using EntityPtr = std::shared_ptr<Entity>;

// Base of everything a 3D view draws: a name, a unique id, a world transform, display
// flags and an ordered list of drawable pieces.
//
// Entities never paint themselves. Every change marks the entity dirty, which empties
// its set of views that have drawn it; each view repaints while it finds the entity
// undrawn, and the renderer rebuilds the geometry of dirty entities at the start of a
// paint and records the view in the entity. An entity becomes clean only through a
// successful RebuildGeometry; a failed rebuild leaves it dirty for the next paint.
//
// Created with std::make_shared and shared by draw lists, adapters, adorners and hit
// points; no Qt parent. UI thread only.
class Entity : public QObject, public HasUniqueId
{
    Q_OBJECT
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(orvale::math::Mat4 transform READ transform WRITE setTransform NOTIFY transformChanged)
    Q_PROPERTY(bool transparent READ transparent WRITE setTransparent NOTIFY transparentChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool locked READ locked WRITE setLocked NOTIFY lockedChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(std::string name READ name WRITE setName NOTIFY nameChanged)

public:
    static constexpr const char* kUnnamed = "<Unnamed Entity>";

    explicit Entity(const std::string& name);
    ~Entity() override;

    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // The hit of a world ray on this entity, or null. self is the pointer that owns
    // this entity (it goes into the hit point); pixelsPerMeter is the view's scale.
    virtual std::shared_ptr<HitPoint> HitTest(const math::Ray& ray, EntityPtr self, double pixelsPerMeter);
    // World box of the entity; the all-zero (empty) box by default.
    virtual math::BBox boundingBox() const;
    // Called by setSelected after selectedChanged.
    virtual void HandleSelectionChanged();
    // Rebuilds the geometry list from the properties; false when it could not be built.
    virtual bool RebuildGeometry();
    // Frees the GPU objects of every geometry, in list order.
    virtual void FreeGLResources();

    bool dirty() const { return m_dirty; }
    const math::Mat4& transform() const { return m_transform; }
    bool transparent() const { return m_transparent; }
    bool visible() const { return m_visible; }
    bool locked() const { return m_locked; }
    bool selected() const { return m_selected; }
    bool muted() const { return m_muted; }
    std::string name() const { return m_name; }

    void setDirty(bool dirty);
    // A transform that is not finite or cannot be inverted is refused (logged, nothing
    // changes): hit tests work in the entity's frame through its inverse.
    void setTransform(const math::Mat4& transform);
    void setTransparent(bool transparent);
    void setVisible(bool visible);
    void setLocked(bool locked);
    void setSelected(bool selected);
    void setMuted(bool muted);
    void setName(const std::string& name);

    // True when the view has not drawn the entity since it was last marked dirty.
    bool needsRedraw(std::uint64_t viewId) const;
    // Records that the view has drawn the entity.
    void redrawOnView(std::uint64_t viewId);

    const std::vector<std::shared_ptr<Geometry>>& geometries() const { return m_geometries; }

signals:
    void nameChanged(std::string name);
    void dirtyChanged(bool dirty);
    void transformChanged(orvale::math::Mat4 transform);
    void transparentChanged(bool transparent);
    void visibleChanged(bool visible);
    void lockedChanged(bool locked);
    void selectedChanged(bool selected);
    void mutedChanged(bool muted);

protected:
    // Marks the entity dirty: a clean entity empties its redraw set and emits
    // dirtyChanged(true); an entity that is already dirty is left alone.
    void MarkDirty();
    // Frees the GPU objects of the listed geometries (this class's own free, not an
    // override's) and empties the list; called by rebuilds before they refill it.
    void ClearGeometries();

    // The drawable pieces, in drawing order; filled by RebuildGeometry or the constructor.
    std::vector<std::shared_ptr<Geometry>> m_geometries;

private:
    std::string m_name = kUnnamed;
    std::set<std::uint64_t> m_drawnInViews;
    bool m_dirty = true;
    math::Mat4 m_transform;
    bool m_transparent = true;
    bool m_visible = true;
    bool m_locked = false;
    bool m_selected = false;
    bool m_muted = false;
};

// The rectangle in the plane z = 0 that encloses the box, mapped by the transform and
// seen from above, aligned with its longest projected edge and grown by margin on every
// side; corners counter-clockwise. A box whose mapped edges all have no length logs an
// error and gives four zero points.
std::array<math::Vec3, 4> Compute2DUnalignedBoundingBox(const math::Mat4& transform, const math::BBox& box,
                                                        double margin);

// The smallest box holding every point (all zero for none). Unlike growing an all-zero
// box with Extend, a point at the origin is kept.
math::BBox BoundsOf(const std::vector<math::Vec3>& points);

} // namespace orvale::view
