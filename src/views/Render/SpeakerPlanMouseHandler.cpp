/*
 * Limits the plan view's mouse handling to loudspeakers and picks the hover cursor for them,
 * leaving hidden or locked ones with the reset cursor.
 */
#include "src/views/Render/SpeakerPlanMouseHandler.h"

#include "src/views/Render/HitPoint.h"
#include "src/views/Render/SpeakerEntity.h"

namespace orvale::view {

bool SpeakerPlanMouseHandler::AcceptsEntity(std::shared_ptr<Entity> entity)
{
    return std::dynamic_pointer_cast<SpeakerEntity>(entity) != nullptr;
}

void SpeakerPlanMouseHandler::ProcessHoverCursor(std::shared_ptr<HitPoint> hitPoint,
                                                 MouseEvent::ModifierFlags modifiers)
{
    int request = Reset;
    // A missing hit and a hit on another kind of entity both give null, and so the reset cursor.
    auto speaker = hitPoint ? std::dynamic_pointer_cast<SpeakerEntity>(hitPoint->entity) : nullptr;
    if (speaker && speaker->visible() && !speaker->locked())
        request = ControlOnly(modifiers) ? Qt::PointingHandCursor : Qt::SizeAllCursor;
    SetCursor(request);
}

} // namespace orvale::view
