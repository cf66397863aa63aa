#pragma once

#include "acoustics/core/BOMInfo.h"

#include <cstdint>
#include <vector>

namespace orvale::acoustics {

/// A counted list of parts, in the order lines were first added; no two lines are equal.
class BOM
{
public:
    BOM() = default;
    virtual ~BOM() = default;
    BOM(const BOM&) = default;
    BOM(BOM&&) = default;
    BOM& operator=(const BOM&) = default;
    BOM& operator=(BOM&&) = default;

    /// Adds 1 to the count of an equal line, or appends a copy of the line with its own count.
    void addItem(const BOMInfo& line);

    /// Takes 1 from the count of the equal line, erasing it when its count is below 2;
    /// nothing when there is no equal line.
    void removeItem(const BOMInfo& line);

    /// addItem of each line of other, in its order; nothing when other is this BOM.
    void append(const BOM& other);

    /// removeItem of each line of other, in its order; nothing when other is this BOM.
    void remove(const BOM& other);

    /// The line at index; for an index out of range one shared empty line (count 1).
    const BOMInfo& getItemRef(std::uint32_t index) const;

    /// A copy of the line at index; for an index out of range an empty line with count 1.
    BOMInfo getItem(std::uint32_t index) const;

    /// The number of lines.
    std::uint32_t getNumItems() const { return static_cast<std::uint32_t>(m_items.size()); }

private:
    std::vector<BOMInfo> m_items;
};

} // namespace orvale::acoustics
