/*
 * Converts the toolbar position and theme to and from text through one table per enumeration, so
 * writing and reading share the same spelling.
 */
#include "src/data/Settings/UiTypes.h"

#include "src/data/Settings/EnumTexts.h"

#include <utility>

namespace orvale {

namespace {

// An enumerator without a row here would be written as the empty text and could not be read back.
const std::pair<UiTypes::ToolbarPosition, const char*> ToolbarPositionTexts[] = {
    {UiTypes::Right, "Right"},
    {UiTypes::Top, "Top"},
};

const std::pair<UiTypes::UiTheme, const char*> ThemeTexts[] = {
    {UiTypes::Night, "Night"},
    {UiTypes::Day, "Day"},
};

} // namespace

QString UiTypes::toolbarPositionToString(ToolbarPosition position)
{
    return enumToText(ToolbarPositionTexts, position);
}

QString UiTypes::themeToString(UiTheme theme)
{
    return enumToText(ThemeTexts, theme);
}

bool UiTypes::toolbarPositionFromString(const QString& text, ToolbarPosition* position)
{
    return enumFromText(ToolbarPositionTexts, text, position);
}

bool UiTypes::themeFromString(const QString& text, UiTheme* theme)
{
    return enumFromText(ThemeTexts, text, theme);
}

} // namespace orvale
