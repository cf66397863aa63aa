/*
 * Formats a line from a quoted name and a list of polymorphic values. The static factories copy
 * plain fields into shared value objects, the constructor takes the list, and text() asks each
 * value for its own string.
 */
#include "src/export/EaseLine.h"

#include <utility>

namespace orvale {

namespace {
const char* const kLineEnd = "\r\n";
constexpr unsigned kIndent = 3;
} // namespace

EaseLine::EaseLine(std::string name, Values values) : m_name(std::move(name)), m_values(std::move(values)) {}

std::string EaseLine::text() const
{
    std::string out = '"' + m_name + '"';
    for (const auto& value : m_values)
    {
        // The separator is written for a null value too, so later values keep their position: a,
        // null, b gives "Name", a, , b.
        out += ", ";
        if (value)
            out += value->toString();
    }
    return out;
}

std::string EaseLine::text(unsigned level) const
{
    return std::string(kIndent * level, ' ') + text() + kLineEnd;
}

std::string EaseLine::emptyLine()
{
    return kLineEnd;
}

std::shared_ptr<const stringable> EaseLine::value(const stringVal& value)
{
    return std::make_shared<stringVal>(value);
}

std::shared_ptr<const stringable> EaseLine::value(const floatN& value)
{
    return std::make_shared<floatN>(value);
}

std::shared_ptr<const stringable> EaseLine::textValue(const std::string& text)
{
    return std::make_shared<stringVal>(text);
}

std::shared_ptr<const stringable> EaseLine::flagValue(bool set)
{
    return std::make_shared<stringVal>(set ? "Yes" : "No");
}

std::shared_ptr<const stringable> EaseLine::countValue(std::size_t count)
{
    // A float is exact for whole numbers up to 16777216; larger counts may be rounded.
    return std::make_shared<floatN>(static_cast<float>(count), 0);
}

} // namespace orvale
