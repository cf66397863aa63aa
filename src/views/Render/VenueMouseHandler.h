#pragma once

#include "src/views/Render/AdornerEntity.h"
#include "src/views/Render/MouseHandler.h"

namespace orvale::view {

class QuadAdornerEntity;
class QuadEntity;

// The mouse handler of the venue tab's plan and side views: surfaces and the handles
// of a selected surface are draggable, and a Control-press on a handle edits it.
class VenueMouseHandler : public MouseHandler
{
    Q_OBJECT

public:
    bool AcceptsEntity(std::shared_ptr<Entity> entity) override;
    bool AcceptsAdorner(std::shared_ptr<AdornerEntity> adorner) override;
    bool IsOverControlDraggablePoint(std::shared_ptr<HitPoint> hitPoint) override;
    void ProcessHoverCursor(std::shared_ptr<HitPoint> hitPoint, MouseEvent::ModifierFlags modifiers) override;

    // The cursor of a surface handle: the size arrow across the handle's direction of
    // movement as the surface is turned, the rotate cursor for the rotation handle, the
    // vertical arrow for every handle in a side view.
    int GetCursorShape(std::shared_ptr<QuadAdornerEntity> adorner, std::shared_ptr<QuadEntity> surface,
                       AdornerDetail detail) const;
};

} // namespace orvale::view
