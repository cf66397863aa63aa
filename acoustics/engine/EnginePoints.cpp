/*
 * Keeps one shared set per id in a mutex-guarded map. A lookup shares ownership with the map, so a
 * removal drops just the map's reference, and an unknown id yields a common empty set instead of
 * null.
 */
#include "acoustics/engine/EnginePoints.h"

namespace orvale::acoustics {

namespace {
using Lock = std::lock_guard<std::recursive_timed_mutex>;
}

const std::shared_ptr<const FieldPoints>& EnginePoints::fpNone()
{
    // Built once, on first use, even with several threads; every miss returns this same object.
    static const std::shared_ptr<const FieldPoints> none = std::make_shared<const FieldPoints>();
    return none;
}

std::shared_ptr<const FieldPoints> EnginePoints::getPoints(std::uint64_t id) const
{
    Lock lock(mutex);
    auto it = sets.find(id);
    if (it == sets.end())
        return fpNone();
    return it->second;
}

void EnginePoints::addPoints(std::uint64_t id, const FieldPoints& points)
{
    // An earlier set of the id stays in place; removePoints drops it.
    if (points.isEmpty())
        return;
    Lock lock(mutex);
    auto& entry = sets[id];
    // Null means that the lookup above has just created the entry.
    if (entry == nullptr)
        entry = std::make_shared<FieldPoints>(points);
    else
        *entry = points;
}

void EnginePoints::removePoints(std::uint64_t id)
{
    Lock lock(mutex);
    sets.erase(id);
}

std::size_t EnginePoints::getNumSets() const
{
    Lock lock(mutex);
    return sets.size();
}

std::vector<std::uint64_t> EnginePoints::getIds() const
{
    Lock lock(mutex);
    std::vector<std::uint64_t> ids;
    ids.reserve(sets.size());
    for (const auto& entry : sets)
        ids.push_back(entry.first);
    return ids;
}

} // namespace orvale::acoustics
