#pragma once

#include <bitset>
#include <mutex>
#include <unordered_set>

namespace orvale::acoustics {

class PropChangeListener;

/// Base of every engine object whose settings affect the predicted levels. A change
/// records its type in a set of 32 bits and is passed at once, on the calling thread,
/// to every registered listener.
class PropChange
{
public:
    /// Kinds of change. No source fires 0 or 9.
    enum ChangeType : int
    {
        ClusterAdded = 1,
        ClusterRemoved = 2,
        SurfaceAdded = 3,
        SurfaceRemoved = 4,
        ComponentAdded = 5,
        ComponentRemoved = 6,
        MuteChanged = 7,
        GainChanged = 8,
        DelayChanged = 10,
        BeamChanged = 11,
        TransformChanged = 12,
        EnvironmentChanged = 13,
        FieldPointsAdded = 14,
    };

    PropChange() = default;
    virtual ~PropChange() = default;

    // The listener set and change bits belong to one object; copies start with neither.
    PropChange(const PropChange&) {}
    PropChange& operator=(const PropChange&) { return *this; }

    /// Records t and notifies every listener, holding this source's lock throughout.
    /// Throws std::out_of_range("bitset set argument out of range") when t is outside
    /// 0 to 31; nothing is then recorded and nobody notified.
    void onPropChange(ChangeType t);

    /// Registers or unregisters a listener (not owned); null is ignored.
    void addListener(PropChangeListener* listener);
    void removeListener(PropChangeListener* listener);

    /// Clears all change bits.
    void resetChanges();

    /// Whether any change bit is set.
    bool hasAnythingChanged() const;

    /// A copy of the change bits (bit t set when a change of type t occurred since the last reset).
    std::bitset<32> getChangeBits() const;

    /// The lock that guards the change bits and the listeners.
    std::recursive_timed_mutex& getPropChangeLock() const { return m_mutex; }

private:
    std::bitset<32> m_changes;
    std::unordered_set<PropChangeListener*> m_listeners;
    mutable std::recursive_timed_mutex m_mutex;
};

} // namespace orvale::acoustics

#include "acoustics/core/PropChangeListener.h"
