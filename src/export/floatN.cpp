#include "src/export/floatN.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace orvale {

floatN::floatN(float value, std::int8_t precision) : m_value(value), m_precision(precision) {}

std::string floatN::toString() const
{
    // std::to_chars formats as printf does in the C locale, independent of the
    // locale the application runs in. The largest float has 39 integer digits and
    // the precision is at most 127, so the buffer always suffices.
    std::array<char, 192> buffer{};
    const int precision = std::max<int>(0, m_precision);
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), static_cast<double>(m_value),
                                      std::chars_format::fixed, precision);
    return std::string(buffer.data(), result.ptr);
}

} // namespace orvale
