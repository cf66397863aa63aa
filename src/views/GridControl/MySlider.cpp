/*
 * Each focus event goes to QSlider first, so slots of the signals find the slider's own handling
 * done.
 */
#include "src/views/GridControl/MySlider.h"

namespace orvale {

MySlider::MySlider(QWidget* parent) : QSlider(parent)
{
}

void MySlider::focusInEvent(QFocusEvent* event)
{
    QSlider::focusInEvent(event);
    emit focusGained();
}

void MySlider::focusOutEvent(QFocusEvent* event)
{
    QSlider::focusOutEvent(event);
    emit focusLost();
}

} // namespace orvale
