#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "acoustics/engine/FieldPoints.h"

namespace orvale::acoustics {

/// The engine's store of point sets by id. Callers add and remove sets while
/// calculation jobs read them.
class EnginePoints
{
public:
    /// The stored set of the id, or fpNone, the process-wide empty set (target all
    /// clusters). The set stays valid while the caller holds it, even if the id is
    /// removed meanwhile.
    std::shared_ptr<const FieldPoints> getPoints(std::uint64_t id) const;
    /// Copies the set into the id's entry (made if needed); a set without points is
    /// ignored.
    void addPoints(std::uint64_t id, const FieldPoints& points);
    void removePoints(std::uint64_t id);

    /// The number of stored sets.
    std::size_t getNumSets() const;
    /// The ids of the stored sets, in no particular order.
    std::vector<std::uint64_t> getIds() const;

    static const std::shared_ptr<const FieldPoints>& fpNone();

private:
    mutable std::recursive_timed_mutex mutex;
    std::unordered_map<std::uint64_t, std::shared_ptr<FieldPoints>> sets;
};

} // namespace orvale::acoustics
