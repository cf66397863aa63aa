#pragma once

#include "src/data/Settings/WindowSettings.h"

#include <QRect>
#include <QString>

class QWidget;

namespace orvale {

// Remembers where a top-level window was when it was last hidden and puts it back
// there when it is shown again, as long as the screen it lay on still has the same
// geometry; a main window that cannot be put back is maximised, a dialog is left where
// the platform puts it. Records are kept in the application settings ("ScreenConfig"),
// one per window object name. Windows call onSetVisible from their setVisible, after
// the base class's. Static operations only; UI thread only.
class WindowLocationUtil
{
public:
    // Defers the hide or show step to the event loop; the deferred call is dropped
    // when the widget is destroyed first.
    static void onSetVisible(QWidget* widget, bool visible);

    // Records the placement, but only when the window lies wholly on its screen or is
    // maximised; otherwise the previous record stays.
    static void onHideEvent(QWidget* widget);

    // Loads the stored record of the widget (main windows and dialogs only) into
    // settings; true when its screen still exists with the same geometry.
    static bool isValidScreen(QWidget* widget, WindowSettings& settings);

    // Moves the widget to the record's position at its size hint and maximises it when
    // the record says so; otherwise shrinks it to its minimum size one turn later.
    static void onShowEvent(QWidget* widget, const WindowSettings& settings);

    // "left;top;width;height" of a screen rectangle.
    static QString getScreenConfig(const QRect& rect);

private:
    static void showStep(QWidget* widget);
};

} // namespace orvale
