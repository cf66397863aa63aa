#pragma once

#include "acoustics/core/PropChange.h"
#include "acoustics/core/PropChangeListener.h"
#include "acoustics/core/PropsChangedListener.h"

#include <cstdint>
#include <mutex>
#include <unordered_set>

namespace orvale::acoustics {

/// Gathers the changes of every registered change source: stamps the time of the latest
/// change, remembers which change types occurred since the last reset, and tells its
/// listeners synchronously on the thread that made the change.
class PropChangeCollection : public PropChangeListener
{
public:
    /// The change stamp starts at the construction time.
    PropChangeCollection();
    /// Unregisters the collection from every source still registered with it.
    ~PropChangeCollection() override;

    PropChangeCollection(const PropChangeCollection&) = delete;
    PropChangeCollection& operator=(const PropChangeCollection&) = delete;

    /// Stamps the current time, records t and calls every listener's onPropsChanged,
    /// holding the collection's lock throughout.
    void onPropChange(PropChange::ChangeType t) override;

    /// Stamp 0, every source's change bits cleared, no change type recorded.
    void resetChanges();

    /// Whether any change type was recorded since the last reset.
    bool hasAnythingChanged() const;

    /// Steady-clock time in milliseconds of the latest change (0 after a reset).
    std::uint64_t getChangeStamp() const;

    /// The change types recorded since the last reset.
    std::unordered_set<PropChange::ChangeType> getChangeTypes() const;

    /// Registers or unregisters a listener (not owned); null is ignored.
    void addListener(PropsChangedListener* listener);
    void removeListener(PropsChangedListener* listener);

    /// Registers a change source (not owned) and adds the collection to its listeners;
    /// null is ignored.
    void addProp(PropChange* source);
    /// Unregisters a change source and removes the collection from its listeners; null is ignored.
    void removeProp(PropChange* source);

    /// The current steady-clock time in milliseconds, as used for the change stamp.
    static std::uint64_t nowMilliseconds();

private:
    mutable std::recursive_timed_mutex m_mutex;
    std::uint64_t m_changeStamp = 0;
    std::unordered_set<PropChange*> m_sources;
    std::unordered_set<PropChange::ChangeType> m_changeTypes;
    std::unordered_set<PropsChangedListener*> m_listeners;
};

} // namespace orvale::acoustics
