#include "acoustics/core/PropChange.h"

#include <stdexcept>
#include <vector>

namespace orvale::acoustics {

void PropChange::onPropChange(ChangeType t)
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    const int bit = static_cast<int>(t);
    if (bit < 0 || bit > 31)
        throw std::out_of_range("bitset set argument out of range");
    m_changes.set(static_cast<std::size_t>(bit));
    // A listener may add or remove listeners from inside its call, so walk a copy, and
    // skip one that has been removed meanwhile: a call may end up destroying another
    // listener (a cancelled calculation releasing the last hold on a cluster and its
    // beams), which unregisters itself as it goes.
    const std::vector<PropChangeListener*> listeners(m_listeners.begin(), m_listeners.end());
    for (PropChangeListener* listener : listeners) {
        if (listener && m_listeners.count(listener) != 0)
            listener->onPropChange(t);
    }
}

void PropChange::addListener(PropChangeListener* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    m_listeners.insert(listener);
}

void PropChange::removeListener(PropChangeListener* listener)
{
    if (!listener)
        return;
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    m_listeners.erase(listener);
}

void PropChange::resetChanges()
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    m_changes.reset();
}

bool PropChange::hasAnythingChanged() const
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    return m_changes.any();
}

std::bitset<32> PropChange::getChangeBits() const
{
    std::lock_guard<std::recursive_timed_mutex> lock(m_mutex);
    return m_changes;
}

} // namespace orvale::acoustics
