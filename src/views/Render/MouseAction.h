#pragma once

#include <QMetaType>
#include <QPoint>

#include <cstdint>
#include <memory>

namespace orvale::view {

class Entity;
struct HitPoint;

// What one step of a mouse gesture means to the editing adapters.
enum MouseActionType : int
{
    NoAction = 0,
    EntityPress = 1,
    AdornerPress = 2,
    AdornerDrag = 3,
    AdornerRelease = 4,
    PanPress = 5,
    PanDrag = 6,
    PanRelease = 7,
    EntityDrag = 8,
    EntityRelease = 9,
    RubberBandPress = 10,
    RubberBandDrag = 11,
    RubberBandRelease = 12
};

// The gesture record that a view's mouse handler reports to the editing adapters
// (press, drag step, release of an entity, handle, pan or rubber band). The views
// fill it in; undoable drag edits receive it by const reference. A plain value:
// copies keep every field.
class MouseAction
{
public:
    MouseAction() = default;
    // entity is taken from the hit point (null without one); controlDown is false.
    MouseAction(const QPoint& moveDelta, std::shared_ptr<HitPoint> hitPoint, const QPoint& position,
                MouseActionType type, std::uint64_t viewId);

    // Displacement in widget pixels of the last move; (0, 0) after a press.
    QPoint moveDelta;
    std::shared_ptr<Entity> entity;
    std::shared_ptr<HitPoint> hitPoint;
    // Widget position of the event, rounded.
    QPoint position;
    MouseActionType type = NoAction;
    std::uint64_t viewId = 0;
    // Control alone was held.
    bool controlDown = false;
};

// Registers the record with Qt's meta-type system under "orvale::view::MouseAction", so
// that it can travel in queued signals; safe to call more than once.
void RegisterMouseActionMetaType();

} // namespace orvale::view

Q_DECLARE_METATYPE(orvale::view::MouseAction)
