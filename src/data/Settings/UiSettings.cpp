/*
 * Stores the toolbar position and theme and stays silent when a setter receives the current value.
 */
#include "src/data/Settings/UiSettings.h"

namespace orvale {

UiSettings::UiSettings(QObject* parent) : QObject(parent)
{
}

void UiSettings::setToolbarPosition(UiTypes::ToolbarPosition position)
{
    if (position == m_toolbarPosition)
        return;
    // Stored before the signals, so directly connected slots already read the new value.
    m_toolbarPosition = position;
    emit toolbarPositionChanged();
    emit settingsChanged();
}

void UiSettings::setTheme(UiTypes::UiTheme theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    emit themeChanged();
    emit settingsChanged();
}

} // namespace orvale
