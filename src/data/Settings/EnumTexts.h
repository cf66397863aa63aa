#pragma once

#include <QString>

#include <cstddef>
#include <utility>

namespace orvale {

/// The stored texts of a settings enumeration: a fixed table of value and text pairs,
/// converted in both directions (texts are read ignoring case).
template <typename Enum, std::size_t N>
QString enumToText(const std::pair<Enum, const char*> (&table)[N], Enum value)
{
    for (const auto& entry : table)
    {
        if (entry.first == value)
            return QString::fromLatin1(entry.second);
    }
    return QString("");
}

template <typename Enum, std::size_t N>
bool enumFromText(const std::pair<Enum, const char*> (&table)[N], const QString& text, Enum* value)
{
    if (value == nullptr)
        return false;
    for (const auto& entry : table)
    {
        if (text.compare(QLatin1String(entry.second), Qt::CaseInsensitive) == 0)
        {
            *value = entry.first;
            return true;
        }
    }
    return false;
}

} // namespace orvale
