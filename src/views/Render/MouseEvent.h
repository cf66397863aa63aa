#pragma once

#include <QMetaType>
#include <QPointF>

#include <cstdint>

class QMouseEvent;
class QWheelEvent;

namespace orvale::view {

// One mouse or wheel event of a 3D view, as the view hands it to its mouse handler:
// the Qt event type (2 press, 3 release, 4 double click, 5 move, 31 wheel), the
// keyboard modifiers as bits, positions in widget and screen pixels, the held buttons,
// the timestamp, the wheel's rotation in eighths of a degree along its dominant axis
// (120 for one notch) and the button that caused a mouse event. A plain value.
struct MouseEvent
{
    enum ModifierFlag
    {
        None = 0,
        Shift = 1,
        Control = 4,
        Alt = 8
    };
    using ModifierFlags = int;

    // The modifier bits of the Qt keyboard modifiers; Meta, Keypad and GroupSwitch are
    // dropped.
    static ModifierFlags GrabModifier(Qt::KeyboardModifiers modifiers);
    // The record of a Qt mouse event of the given type; wheel delta 0.
    static MouseEvent FromMouse(int type, const QMouseEvent& event);
    // The record of a Qt wheel event; window position (0, 0), no button.
    static MouseEvent FromWheel(const QWheelEvent& event);

    int type = 0;
    ModifierFlags modifiers = None;
    QPointF position;
    QPointF globalPosition;
    int buttons = 0;
    std::uint64_t timestamp = 0;
    int wheelDelta = 0;
    QPointF windowPosition;
    int button = 0;
};

} // namespace orvale::view

Q_DECLARE_METATYPE(orvale::view::MouseEvent)
