/*
 * Keeps one selected flag per id in an ordered map, so that selection can only apply to ids added
 * before. Queries walk or search the map afresh; no separate count or list of selected ids has to
 * be kept in step.
 */
#include "src/data/Selection/SelectionManager.h"

namespace orvale {

void SelectionManager::addEntity(unsigned long long id)
{
    m_entities[id] = false;
}

void SelectionManager::removeEntity(unsigned long long id)
{
    m_entities.erase(id);
}

void SelectionManager::selectEntity(unsigned long long id, bool selected)
{
    const auto it = m_entities.find(id);
    if (it != m_entities.end())
        it->second = selected;
}

void SelectionManager::selectNone()
{
    for (auto& entry : m_entities)
        entry.second = false;
}

void SelectionManager::selectAll()
{
    // Reaches only the ids now in the map; one added later starts unselected.
    for (auto& entry : m_entities)
        entry.second = true;
}

void SelectionManager::invertSelection()
{
    for (auto& entry : m_entities)
        entry.second = !entry.second;
}

std::vector<std::uint64_t> SelectionManager::getSetSelected() const
{
    std::vector<std::uint64_t> selected;
    // The map iterates by ascending key, which gives the result its order without sorting.
    for (const auto& entry : m_entities)
    {
        if (entry.second)
            selected.push_back(entry.first);
    }
    return selected;
}

int SelectionManager::countSelected() const
{
    int count = 0;
    for (const auto& entry : m_entities)
        count += entry.second ? 1 : 0;
    return count;
}

void SelectionManager::getEntityState(unsigned long long id, bool& exists, bool& selected) const
{
    const auto it = m_entities.find(id);
    exists = it != m_entities.end();
    // The test of exists comes first, so the end iterator is not dereferenced for an absent id,
    // which reports false for both.
    selected = exists && it->second;
}

} // namespace orvale
