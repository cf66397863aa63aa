/*
 * Turns the toolbarPositionChanged signal of the UI settings into plain calls on registered
 * listener objects, with the settings object as the one source of the value, both for position()
 * and for each notification.
 */
#include "src/views/Adapters/ToolbarPositionAdapter.h"

#include "src/data/Settings/AppSettings.h"

#include <algorithm>

namespace orvale {

ToolbarPositionAdapter* ToolbarPositionAdapter::instance()
{
    // Created on the first call, and the signal connection with it, so a change before that call
    // is not relayed.
    static ToolbarPositionAdapter adapter;
    return &adapter;
}

ToolbarPositionAdapter::ToolbarPositionAdapter()
{
    connect(AppSettings::Instance()->GetUiSettings(), &UiSettings::toolbarPositionChanged, this,
            &ToolbarPositionAdapter::handlePositionChanged);
}

ToolbarPositionAdapter::~ToolbarPositionAdapter() = default;

UiTypes::ToolbarPosition ToolbarPositionAdapter::position() const
{
    return AppSettings::Instance()->GetUiSettings()->getToolbarPosition();
}

void ToolbarPositionAdapter::addListener(IToolbarPositionListener* listener)
{
    if (listener == nullptr || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
        return;
    m_listeners.push_back(listener);
}

void ToolbarPositionAdapter::removeListener(IToolbarPositionListener* listener)
{
    if (listener == nullptr)
        return;
    // std::remove keeps the remaining listeners in their order, so the order of notification
    // survives a removal; an unknown pointer changes nothing.
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void ToolbarPositionAdapter::handlePositionChanged()
{
    // A copy, so that a listener may register or remove listeners while it is told.
    const std::vector<IToolbarPositionListener*> listeners = m_listeners;
    for (IToolbarPositionListener* listener : listeners)
        listener->onToolbarPositionChanged(AppSettings::Instance()->GetUiSettings()->getToolbarPosition());
}

} // namespace orvale
