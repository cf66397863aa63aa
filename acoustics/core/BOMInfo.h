#pragma once

#include <cstdint>
#include <string>

namespace orvale::acoustics {

/// One bill-of-materials line: name, SKU, description and a count. Two lines are equal
/// when the three texts are equal byte for byte; the count takes no part.
class BOMInfo
{
public:
    BOMInfo() = default;
    BOMInfo(std::string name, std::string sku, std::string description, std::uint32_t count = 1);
    virtual ~BOMInfo() = default;
    BOMInfo(const BOMInfo&) = default;
    BOMInfo(BOMInfo&&) = default;
    BOMInfo& operator=(const BOMInfo&) = default;
    BOMInfo& operator=(BOMInfo&&) = default;

    const std::string& getName() const { return m_name; }
    const std::string& getSKU() const { return m_sku; }
    const std::string& getDescription() const { return m_description; }
    std::uint32_t getCount() const { return m_count; }
    void setCount(std::uint32_t count) { m_count = count; }

    bool operator==(const BOMInfo& other) const;
    bool operator!=(const BOMInfo& other) const { return !(*this == other); }

private:
    std::string m_name;
    std::string m_sku;
    std::string m_description;
    std::uint32_t m_count = 1;
};

} // namespace orvale::acoustics
