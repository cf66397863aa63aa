#include "src/data/Settings/UiTypes.h"

#include <utility>

namespace orvale {

namespace {

const std::pair<UiTypes::ToolbarPosition, const char*> ToolbarPositionTexts[] = {
    {UiTypes::Right, "Right"},
    {UiTypes::Top, "Top"},
};

const std::pair<UiTypes::UiTheme, const char*> ThemeTexts[] = {
    {UiTypes::Night, "Night"},
    {UiTypes::Day, "Day"},
};

template <typename Enum, size_t N>
QString toText(const std::pair<Enum, const char*> (&table)[N], Enum value)
{
    for (const auto& entry : table)
    {
        if (entry.first == value)
            return QString::fromLatin1(entry.second);
    }
    return QString("");
}

template <typename Enum, size_t N>
bool fromText(const std::pair<Enum, const char*> (&table)[N], const QString& text, Enum* value)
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

} // namespace

QString UiTypes::toolbarPositionToString(ToolbarPosition position)
{
    return toText(ToolbarPositionTexts, position);
}

QString UiTypes::themeToString(UiTheme theme)
{
    return toText(ThemeTexts, theme);
}

bool UiTypes::toolbarPositionFromString(const QString& text, ToolbarPosition* position)
{
    return fromText(ToolbarPositionTexts, text, position);
}

bool UiTypes::themeFromString(const QString& text, UiTheme* theme)
{
    return fromText(ThemeTexts, text, theme);
}

} // namespace orvale
