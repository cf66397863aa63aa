/*
 * The keyboard and the mouse both end in click(), so the clicked handlers need not tell them
 * apart. Focus signals leave before QPushButton handles the event, so a slot runs while Qt's own
 * focus work is still to come.
 */
#include "src/views/GridControl/MyPropertyButton.h"

#include <QKeyEvent>

namespace orvale {

MyPropertyButton::MyPropertyButton(QWidget* parent) : QPushButton(parent)
{
    setMinimumHeight(30);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void MyPropertyButton::keyPressEvent(QKeyEvent* event)
{
    if (event == nullptr)
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The click happens on the key press, not on release as Space normally does.
        click();
        break;
    default:
        QPushButton::keyPressEvent(event);
        break;
    }
}

void MyPropertyButton::focusInEvent(QFocusEvent* event)
{
    if (event == nullptr)
        return;
    emit focusGained();
    QPushButton::focusInEvent(event);
}

void MyPropertyButton::focusOutEvent(QFocusEvent* event)
{
    if (event == nullptr)
        return;
    emit focusLost();
    QPushButton::focusOutEvent(event);
}

} // namespace orvale
