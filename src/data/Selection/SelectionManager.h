#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace orvale {

// The entities a tab shows, by unique id, each with a selected flag. UI thread only.
class SelectionManager
{
public:
    // Puts the id in the set, unselected (also when it was there and selected).
    void addEntity(unsigned long long id);
    // Removes the id; an absent id is ignored.
    void removeEntity(unsigned long long id);
    // Sets the flag of an id in the set; an absent id is ignored, not added.
    void selectEntity(unsigned long long id, bool selected);

    void selectNone();
    void selectAll();
    void invertSelection();

    // The selected ids in ascending order.
    std::vector<std::uint64_t> getSetSelected() const;
    int countSelected() const;
    // Whether the id is in the set and, if so, whether it is selected.
    void getEntityState(unsigned long long id, bool& exists, bool& selected) const;

private:
    std::map<std::uint64_t, bool> m_entities;
};

} // namespace orvale
