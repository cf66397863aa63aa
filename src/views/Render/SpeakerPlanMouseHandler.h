#pragma once

#include "src/views/Render/MouseHandler.h"

namespace orvale::view {

// The mouse handler of the speaker tab's plan view: loudspeakers are draggable.
class SpeakerPlanMouseHandler : public MouseHandler
{
    Q_OBJECT

public:
    bool AcceptsEntity(std::shared_ptr<Entity> entity) override;
    void ProcessHoverCursor(std::shared_ptr<HitPoint> hitPoint, MouseEvent::ModifierFlags modifiers) override;
};

} // namespace orvale::view
