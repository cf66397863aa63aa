/*
 * Starts vertical loudspeaker drags in the side view and shows in advance, through the hover
 * cursor, what a press would do. A press is handled here only for a visible, unlocked loudspeaker
 * without Control alone; the base handler gets the others. The hover code applies the same
 * visibility and lock conditions, so changes to one belong in the other too.
 */
#include "src/views/Render/SpeakerSideMouseHandler.h"

#include "src/views/Render/BeamSpeakerAdornerEntity.h"
#include "src/views/Render/BeamSpeakerEntity.h"
#include "src/views/Render/HitPoint.h"

namespace orvale::view {

void SpeakerSideMouseHandler::mousePressEvent(const MouseEvent& event)
{
    auto speaker = std::dynamic_pointer_cast<SpeakerEntity>(m_hitEntity);
    if (speaker && !ControlOnly(event.modifiers) && speaker->visible() && !speaker->locked())
        DoChange(DraggingEntity, Qt::SizeVerCursor, EntityPress, false);
    else
        MouseHandler::mousePressEvent(event);
}

bool SpeakerSideMouseHandler::AcceptsEntity(std::shared_ptr<Entity> entity)
{
    return std::dynamic_pointer_cast<SpeakerEntity>(entity) != nullptr;
}

void SpeakerSideMouseHandler::ProcessHoverCursor(std::shared_ptr<HitPoint> hitPoint,
                                                 MouseEvent::ModifierFlags modifiers)
{
    if (!hitPoint) {
        SetCursor(Reset);
        return;
    }
    int request = Reset;
    if (auto adorner = std::dynamic_pointer_cast<BeamSpeakerAdornerEntity>(hitPoint->entity)) {
        // The adorner is what was hit, but visibility and lock state are those of the array that
        // owns it.
        auto array = std::dynamic_pointer_cast<BeamSpeakerEntity>(adorner->owner());
        // The range test relies on the beam handle ids being consecutive from Beam1TopRear to
        // Beam2BottomFront.
        const bool handle = hitPoint->handleId >= Beam1TopRear && hitPoint->handleId <= Beam2BottomFront;
        if (handle && array && array->visible() && !array->locked())
            request = Qt::SizeAllCursor;
    }
    if (auto speaker = std::dynamic_pointer_cast<SpeakerEntity>(hitPoint->entity)) {
        if (speaker->visible() && !speaker->locked())
            request = ControlOnly(modifiers) ? Qt::PointingHandCursor : Qt::SizeVerCursor;
    }
    SetCursor(request);
}

} // namespace orvale::view
