/*
 * Turns a view's mouse events into cursor changes and MouseAction signals. ProcessMouseEvent first
 * refreshes the hit and the pointer positions, then calls the virtual handler for the event type.
 * A press picks the gesture, moves continue it and a release ends it, each passing its next step
 * to DoChange. The handlers read shared members, so they depend on ProcessMouseEvent having run
 * first.
 */
#include "src/views/Render/MouseHandler.h"

#include "src/data/Logging/DuskwingLogger.h"
#include "src/views/Render/AdornerEntity.h"
#include "src/views/Render/HitPoint.h"

#include <QEvent>

#include <cstdlib>

namespace orvale::view {

MouseHandler::MouseHandler()
{
    RegisterMouseActionMetaType();
}

MouseHandler::~MouseHandler() = default;

void MouseHandler::ProcessMouseEvent(const MouseEvent& event)
{
    const QPoint at(qRound(event.position.x()), qRound(event.position.y()));
    // The hit is looked up anew for each event, so during a drag it describes what lies under the
    // pointer now, not what was pressed. Without a helper or a hit test it is null, which a press
    // treats as empty space.
    m_hitPoint = m_mouseHelper && m_mouseHelper->hitTest ? m_mouseHelper->hitTest(at.x(), at.y()) : nullptr;
    m_hitEntity = m_hitPoint ? m_hitPoint->entity : nullptr;
    switch (event.type) {
    case QEvent::MouseButtonPress:
        m_pressPosition = m_lastPosition = at;
        m_moveDelta = QPoint();
        mousePressEvent(event);
        break;
    case QEvent::MouseButtonRelease:
        // m_moveDelta is left alone here, so a release action still carries the displacement of
        // the last move.
        m_lastPosition = at;
        mouseReleaseEvent(event);
        break;
    case QEvent::MouseButtonDblClick:
        m_pressPosition = m_lastPosition = at;
        m_moveDelta = QPoint();
        mouseDoubleClickEvent(event);
        break;
    case QEvent::MouseMove:
        // The delta needs the old m_lastPosition, so it comes first: from (100, 50) to (103, 48)
        // it is (3, -2).
        m_moveDelta = at - m_lastPosition;
        m_lastPosition = at;
        mouseMoveEvent(event);
        break;
    case QEvent::Wheel:
        wheelEvent(event);
        break;
    default:
        break;
    }
}

void MouseHandler::mouseDoubleClickEvent(const MouseEvent&) {}

void MouseHandler::mousePressEvent(const MouseEvent& event)
{
    const Entity* e = m_hitEntity.get();
    const bool adorner = dynamic_cast<const AdornerEntity*>(e) != nullptr;
    const bool plain = e && !adorner;
    const bool visible = e && e->visible();
    const bool locked = e && e->locked();
    const bool ctrl = ControlOnly(event.modifiers);
    const bool over = IsOverControlDraggablePoint(m_hitPoint);

    if (plain && visible && !ctrl) {
        DoChange(DraggingEntity, locked ? int(LockedEntity) : int(Qt::SizeAllCursor), locked ? NoAction : EntityPress, ctrl);
    } else if (!visible && !ctrl) {
        // No entity, or an invisible one of either kind, starts a rubber band.
        DoChange(RubberBand, NoChange, RubberBandPress, ctrl);
    } else if (!ctrl || over) {
        // Without Control only a visible adorner gets this far. With Control over a draggable
        // point, an adorner starts a handle drag, while another hit keeps the state and emits
        // nothing.
        DoChange(adorner ? DraggingAdorner : m_state, NoChange, adorner ? AdornerPress : NoAction, ctrl);
    } else {
        // The press may still turn out to be a Control-click, so over an ordinary entity the
        // closed hand waits for the first move.
        const int request = plain ? (locked ? LockedEntity : Reset) : int(Qt::ClosedHandCursor);
        DoChange(Panning, request, PanPress, ctrl);
    }
}

void MouseHandler::mouseMoveEvent(const MouseEvent& event)
{
    const bool ctrl = ControlOnly(event.modifiers);
    switch (m_state) {
    case Idle:
        ProcessHoverCursor(m_hitPoint, event.modifiers);
        DoChange(Idle, NoChange, NoAction, ctrl);
        break;
    case DraggingEntity:
        DoChange(DraggingEntity, m_hitEntity && m_hitEntity->locked() ? LockedEntity : NoChange, EntityDrag, ctrl);
        break;
    case RubberBand:
        DoChange(RubberBand, NoChange, RubberBandDrag, ctrl);
        break;
    case Panning:
        DoChange(Panning, Qt::ClosedHandCursor, PanDrag, ctrl);
        break;
    case DraggingAdorner:
        DoChange(DraggingAdorner, NoChange, AdornerDrag, ctrl);
        break;
    default:
        DoChange(m_state, NoChange, NoAction, ctrl);
        break;
    }
}

void MouseHandler::mouseReleaseEvent(const MouseEvent& event)
{
    const bool ctrl = ControlOnly(event.modifiers);
    switch (m_state) {
    case DraggingEntity:
        DoChange(Idle, Reset, EntityRelease, ctrl);
        break;
    case RubberBand:
        DoChange(Idle, Reset, RubberBandRelease, ctrl);
        break;
    case DraggingAdorner:
        DoChange(Idle, Reset, AdornerRelease, ctrl);
        break;
    case Panning: {
        const Entity* e = m_hitEntity.get();
        // Only the end points count: press (100, 100) and release (103, 98) is still, (104, 100)
        // is a pan. A click sends EntityPress in place of PanRelease, after the PanPress already
        // sent.
        const bool still = std::abs(m_pressPosition.x() - m_lastPosition.x()) <= kClickSlop
            && std::abs(m_pressPosition.y() - m_lastPosition.y()) <= kClickSlop;
        const bool click = still && ctrl && e && !dynamic_cast<const AdornerEntity*>(e) && e->visible()
            && !e->locked();
        DoChange(Idle, Reset, click ? EntityPress : PanRelease, ctrl);
        break;
    }
    default:
        DoChange(m_state, Reset, NoAction, ctrl);
        break;
    }
}

void MouseHandler::wheelEvent(const MouseEvent& event)
{
    if (!m_mouseHelper)
        return;
    const double level = m_mouseHelper->zoomLevel ? m_mouseHelper->zoomLevel() : 50.0;
    // One notch of 120 adds 4 levels, so 50 becomes 54.
    if (m_mouseHelper->zoomAtPoint)
        m_mouseHelper->zoomAtPoint(level + event.wheelDelta / 30.0, event.position);
}

bool MouseHandler::AcceptsEntity(std::shared_ptr<Entity>)
{
    return false;
}

bool MouseHandler::AcceptsAdorner(std::shared_ptr<AdornerEntity>)
{
    return false;
}

bool MouseHandler::IsOverControlDraggablePoint(std::shared_ptr<HitPoint>)
{
    return false;
}

void MouseHandler::ProcessHoverCursor(std::shared_ptr<HitPoint>, MouseEvent::ModifierFlags) {}

void MouseHandler::DoChange(State newState, int request, MouseActionType type, bool controlDown)
{
    // The state is set before the signal, so a directly connected slot already reads the new one.
    m_state = newState;
    SetCursor(request);
    if (type == NoAction)
        return;
    // Inside this class MouseAction names the signal, so the record type needs its namespace.
    view::MouseAction action(m_moveDelta, m_hitPoint, m_lastPosition, type, m_viewId);
    action.controlDown = controlDown;
    emit MouseAction(action);
}

void MouseHandler::SetCursor(int request)
{
    if (request == m_cursorRequest || request == NoChange)
        return;
    switch (request) {
    case Qt::SizeVerCursor:
    case Qt::SizeHorCursor:
    case Qt::SizeBDiagCursor:
    case Qt::SizeFDiagCursor:
    case Qt::SizeAllCursor:
    case Qt::PointingHandCursor:
    case Qt::ClosedHandCursor:
        m_cursorManager.SetCursor(static_cast<Qt::CursorShape>(request));
        break;
    case Reset:
        m_cursorManager.ResetCursor();
        break;
    case RotateCursor:
        m_cursorManager.SetRotateCursor();
        break;
    case LockedEntity:
        break;
    default:
        DuskwingLogger::instance()->log(LogLevel::Error, "Unknown cursor request");
        break;
    }
    // Requests that leave the shape alone are remembered too: after LockedEntity an earlier shape
    // can be applied again, and an unknown value is logged once while it repeats.
    m_cursorRequest = request;
}

} // namespace orvale::view
