/*
 * Finds lines by a linear search on equality; append and remove feed the other list's lines one by
 * one through addItem and removeItem, so each line costs one search and at most one count step.
 */
#include "acoustics/core/BOM.h"

#include <algorithm>

namespace orvale::acoustics {

void BOM::addItem(const BOMInfo& line)
{
    auto it = std::find(m_items.begin(), m_items.end(), line);
    if (it != m_items.end())
        it->setCount(it->getCount() + 1);
    else
        m_items.push_back(line);
}

void BOM::removeItem(const BOMInfo& line)
{
    auto it = std::find(m_items.begin(), m_items.end(), line);
    if (it == m_items.end())
        return;
    // A count of 0 is erased too, so the subtraction below never wraps.
    if (it->getCount() < 2)
        m_items.erase(it);
    else
        it->setCount(it->getCount() - 1);
}

void BOM::append(const BOM& other)
{
    if (&other == this)
        return;
    for (std::uint32_t i = 0; i < other.getNumItems(); ++i)
        addItem(other.getItemRef(i));
}

void BOM::remove(const BOM& other)
{
    // Erasing from the list being walked would shift lines past the index.
    if (&other == this)
        return;
    for (std::uint32_t i = 0; i < other.getNumItems(); ++i)
        removeItem(other.getItemRef(i));
}

const BOMInfo& BOM::getItemRef(std::uint32_t index) const
{
    // Static, so the returned reference outlives the call.
    static const BOMInfo empty;
    if (index >= m_items.size())
        return empty;
    return m_items[index];
}

BOMInfo BOM::getItem(std::uint32_t index) const
{
    if (index >= m_items.size())
        return BOMInfo();
    return m_items[index];
}

} // namespace orvale::acoustics
