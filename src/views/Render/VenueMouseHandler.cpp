/*
 * Decides which entities and adorners of a view react to the mouse and which cursor they show
 * while hovered. Types are told apart by dynamic casts, and a hit on an adorner also needs a
 * handle id in the surface handle range. ProcessHoverCursor resolves the hit to one cursor
 * request, using GetCursorShape for handles.
 */
#include "src/views/Render/VenueMouseHandler.h"

#include "src/views/Render/HitPoint.h"
#include "src/views/Render/QuadAdornerEntity.h"
#include "src/views/Render/QuadEntity.h"

#include "acoustics/math/MathUtil.h"

#include <cmath>

namespace orvale::view {

namespace {

bool IsSurfaceHandle(int detail)
{
    // Relies on the enumerators from CornerP1 to RotationHandle being contiguous; a detail placed
    // between them becomes a draggable handle.
    return detail >= CornerP1 && detail <= RotationHandle;
}

} // namespace

bool VenueMouseHandler::AcceptsEntity(std::shared_ptr<Entity> entity)
{
    return std::dynamic_pointer_cast<QuadEntity>(entity) != nullptr;
}

bool VenueMouseHandler::AcceptsAdorner(std::shared_ptr<AdornerEntity> adorner)
{
    return std::dynamic_pointer_cast<QuadAdornerEntity>(adorner) != nullptr;
}

bool VenueMouseHandler::IsOverControlDraggablePoint(std::shared_ptr<HitPoint> hitPoint)
{
    return hitPoint && std::dynamic_pointer_cast<QuadAdornerEntity>(hitPoint->entity)
        && IsSurfaceHandle(hitPoint->handleId);
}

void VenueMouseHandler::ProcessHoverCursor(std::shared_ptr<HitPoint> hitPoint, MouseEvent::ModifierFlags modifiers)
{
    if (!hitPoint) {
        SetCursor(Reset);
        return;
    }
    // Reset stays in force for hidden or locked surfaces, so they show no sign of being draggable.
    int request = Reset;
    if (auto adorner = std::dynamic_pointer_cast<QuadAdornerEntity>(hitPoint->entity)) {
        auto surface = std::dynamic_pointer_cast<QuadEntity>(adorner->owner());
        if (IsSurfaceHandle(hitPoint->handleId) && surface && surface->visible() && !surface->locked())
            request = GetCursorShape(adorner, surface, static_cast<AdornerDetail>(hitPoint->handleId));
    }
    if (auto surface = std::dynamic_pointer_cast<QuadEntity>(hitPoint->entity)) {
        if (surface->visible() && !surface->locked())
            request = ControlOnly(modifiers) ? Qt::PointingHandCursor : Qt::SizeAllCursor;
    }
    SetCursor(request);
}

int VenueMouseHandler::GetCursorShape(std::shared_ptr<QuadAdornerEntity> adorner,
                                      std::shared_ptr<QuadEntity> surface, AdornerDetail detail) const
{
    if (!adorner || !surface)
        return NoChange;
    // Tested before the handle range, so in a side view even a detail outside the range gets the
    // vertical arrow.
    if (adorner->sideView())
        return Qt::SizeVerCursor;
    if (!IsSurfaceHandle(detail))
        return NoChange;
    if (detail == RotationHandle)
        return RotateCursor;
    const double offset = detail == EdgeP2P3 || detail == EdgeP4P1 ? 0.0 : 90.0;
    // The double fmod brings negative rotations into 0 to 360: -30 degrees becomes 330.
    const double angle = std::fmod(std::fmod(surface->rotation() * math::kRadToDeg + offset, 360.0) + 360.0, 360.0);
    // Rounds to the nearest 45 degrees; opposite directions share an arrow, hence the modulo 4.
    // With offset 0, 30 degrees gives 52 / 45 = 1, the SizeBDiag arrow, and 330 gives 352 / 45 =
    // 7, then 3, the SizeFDiag arrow.
    const int bucket = (static_cast<int>(angle + 22.5) / 45) % 4;
    static const int shapes[4] = {Qt::SizeHorCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor};
    return shapes[bucket];
}

} // namespace orvale::view
