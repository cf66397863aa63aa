#pragma once

#include <QObject>
#include <QString>

namespace orvale {

// Enumerations of the user-interface settings and the texts "Settings.xml" stores.
class UiTypes
{
    Q_GADGET

public:
    enum ToolbarPosition : int
    {
        Top = 0,  // tab toolbars docked at the top
        Right = 1 // tab toolbars docked at the right
    };
    Q_ENUM(ToolbarPosition)

    enum UiTheme : int
    {
        Night = 0, // dark theme
        Day = 1    // light theme
    };
    Q_ENUM(UiTheme)

    // Texts of the values; the empty text for a value not in the table.
    static QString toolbarPositionToString(ToolbarPosition position);
    static QString themeToString(UiTheme theme);

    // True, storing the value, when the text names one (ignoring case); false and
    // the output unchanged otherwise or when the output is null.
    static bool toolbarPositionFromString(const QString& text, ToolbarPosition* position);
    static bool themeFromString(const QString& text, UiTheme* theme);
};

} // namespace orvale
