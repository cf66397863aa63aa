#pragma once

#include "src/views/Render/MouseHandler.h"

namespace orvale::view {

// The mouse handler of the speaker tab's side view: loudspeakers are dragged
// vertically and the selected array's beam handles can be dragged. A Control-press
// always pans here, also over a beam handle.
class SpeakerSideMouseHandler : public MouseHandler
{
    Q_OBJECT

public:
    void mousePressEvent(const MouseEvent& event) override;
    bool AcceptsEntity(std::shared_ptr<Entity> entity) override;
    void ProcessHoverCursor(std::shared_ptr<HitPoint> hitPoint, MouseEvent::ModifierFlags modifiers) override;
};

} // namespace orvale::view
