/*
 * Copies what the views need from Qt's mouse and wheel events into plain MouseEvent records. Both
 * factories pass the modifiers through GrabModifier, so a later check can compare the bits for
 * equality.
 */
#include "src/views/Render/MouseEvent.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <cstdlib>

namespace orvale::view {

MouseEvent::ModifierFlags MouseEvent::GrabModifier(Qt::KeyboardModifiers modifiers)
{
    // The bits combine: Control with Shift gives 4 | 1 = 5, which no longer equals Control alone.
    ModifierFlags flags = None;
    if (modifiers & Qt::ShiftModifier)
        flags |= Shift;
    if (modifiers & Qt::ControlModifier)
        flags |= Control;
    if (modifiers & Qt::AltModifier)
        flags |= Alt;
    return flags;
}

MouseEvent MouseEvent::FromMouse(int type, const QMouseEvent& event)
{
    MouseEvent me;
    me.type = type;
    me.modifiers = GrabModifier(event.modifiers());
    me.position = event.localPos();
    me.globalPosition = event.screenPos();
    me.buttons = static_cast<int>(event.buttons());
    me.timestamp = event.timestamp();
    me.windowPosition = event.windowPos();
    me.button = static_cast<int>(event.button());
    return me;
}

MouseEvent MouseEvent::FromWheel(const QWheelEvent& event)
{
    MouseEvent me;
    me.type = QEvent::Wheel;
    me.modifiers = GrabModifier(event.modifiers());
    me.position = event.position();
    me.globalPosition = event.globalPosition();
    me.buttons = static_cast<int>(event.buttons());
    me.timestamp = event.timestamp();
    // The rotation along the dominant axis: a horizontal wheel counts as well.
    const QPoint angle = event.angleDelta();
    // Angles (120, -30) give 120 and (-30, -120) give -120; the sign survives, and equal
    // magnitudes take the vertical value.
    me.wheelDelta = std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y();
    return me;
}

} // namespace orvale::view
