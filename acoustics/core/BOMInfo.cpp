/*
 * Moves the by-value texts into the line and compares lines by text alone, so a search finds the
 * same part whatever its count.
 */
#include "acoustics/core/BOMInfo.h"

#include <utility>

namespace orvale::acoustics {

BOMInfo::BOMInfo(std::string name, std::string sku, std::string description, std::uint32_t count)
    : m_name(std::move(name)), m_sku(std::move(sku)), m_description(std::move(description)), m_count(count)
{
}

bool BOMInfo::operator==(const BOMInfo& other) const
{
    return m_name == other.m_name && m_sku == other.m_sku && m_description == other.m_description;
}

} // namespace orvale::acoustics
