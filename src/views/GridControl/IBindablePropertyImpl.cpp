/*
 * Carries values between the program and a bound editor. Program values enter through
 * setBoundValue, which has the concrete editor apply them under the being-set guard; reports leave
 * through firePropertyEventListener, which drops them while the guard is up or no listener is set.
 */
#include "src/views/GridControl/IBindablePropertyImpl.h"

#include <QKeyEvent>

namespace orvale {

IBindablePropertyImpl::IBindablePropertyImpl(BindablePropertyType type) : m_type(type)
{
}

IBindablePropertyImpl::~IBindablePropertyImpl() = default;

void IBindablePropertyImpl::squish_set_bound_value(const QVariant& value)
{
    setBoundValue(value, true);
}

QVariant IBindablePropertyImpl::squish_bound_value() const
{
    return boundValue();
}

void IBindablePropertyImpl::squish_set_has_focus(bool focus)
{
    setBoundPropertyFocus(focus);
}

bool IBindablePropertyImpl::squish_has_focus() const
{
    return boundPropertyFocus();
}

BindablePropertyType IBindablePropertyImpl::boundType() const
{
    return m_type;
}

void IBindablePropertyImpl::setBoundName(const QString& name)
{
    m_boundName = name;
}

QString IBindablePropertyImpl::boundName() const
{
    return m_boundName;
}

void IBindablePropertyImpl::setBoundValue(const QVariant& value, bool notify)
{
    m_isBeingSet = true;
    const bool accepted = onSetBoundValue(value);
    // The guard must be down before the report below, or it would be dropped too. It is a plain
    // flag, not a count, so guarded sections must not be nested: the inner one would end the
    // outer.
    m_isBeingSet = false;
    if (notify && accepted)
        firePropertyEventListener(BoundPropertyEvent::ValueChanged, QVariant());
}

void IBindablePropertyImpl::setIsPropertyBeingSet(bool beingSet)
{
    m_isBeingSet = beingSet;
}

void IBindablePropertyImpl::firePropertyEventListener(const BoundPropertyEvent& event, const QVariant& value)
{
    if (m_listener == nullptr || m_isBeingSet)
        return;
    switch (event) {
    case BoundPropertyEvent::FocusGained:
    case BoundPropertyEvent::FocusLost:
        m_listener->onBoundPropertyChanged(event, m_boundName, QVariant());
        break;
    case BoundPropertyEvent::ValueChanged:
        // The value argument is ignored here and the editor's current value is sent, so callers
        // may pass an empty QVariant.
        m_listener->onBoundPropertyChanged(event, m_boundName, boundValue());
        break;
    case BoundPropertyEvent::Action:
        m_listener->onBoundPropertyChanged(event, m_boundName, value);
        break;
    }
}

void IBindablePropertyImpl::setPropertyEventListener(IBindablePropertyEventListener* listener)
{
    // Replaces the earlier listener; null turns reports off. The listener must stay alive while it
    // is set.
    m_listener = listener;
}

bool IBindablePropertyImpl::keepArrowKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        return true;
    default:
        return false;
    }
}

} // namespace orvale
