/*
 * Builds mouse action values and registers their type with Qt's meta-type system.
 */
#include "src/views/Render/MouseAction.h"

#include "src/views/Render/HitPoint.h"

namespace orvale::view {

// The entity member must be initialised before hitPoint, whose initialiser moves from the
// parameter that entity reads.
MouseAction::MouseAction(const QPoint& moveDelta, std::shared_ptr<HitPoint> hitPoint, const QPoint& position,
                         MouseActionType type, std::uint64_t viewId)
    : moveDelta(moveDelta)
    , entity(hitPoint ? hitPoint->entity : nullptr)
    , hitPoint(std::move(hitPoint))
    , position(position)
    , type(type)
    , viewId(viewId)
{
}

void RegisterMouseActionMetaType()
{
    qRegisterMetaType<MouseAction>("orvale::view::MouseAction");
}

} // namespace orvale::view
