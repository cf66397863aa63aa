/*
 * Saves a window's position when it is hidden and restores it when it is shown. Hiding writes a
 * record under the object name; showing reads it back, compares the screen's number and geometry,
 * and either places the window or falls back. Windows that share an object name share one record.
 */
#include "src/views/WindowLocationUtil.h"

#include "src/data/Settings/AppSettings.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace orvale {

void WindowLocationUtil::onSetVisible(QWidget* widget, bool visible)
{
    if (widget == nullptr)
        return;
    // Runs once the change of visibility has taken effect, so both steps see the window
    // as it now is.
    QTimer::singleShot(0, widget, [widget, visible] {
        if (visible)
            showStep(widget);
        else
            onHideEvent(widget);
    });
}

void WindowLocationUtil::onHideEvent(QWidget* widget)
{
    if (widget == nullptr)
        return;
    const QRect window = widget->geometry();
    QScreen* screen = widget->screen();
    if (screen == nullptr)
        return;
    const int screenNumber = QGuiApplication::screens().indexOf(screen);
    const QRect screenRect = screen->geometry();
    // A 400 pixel wide window at x = 1800 on a 1920 pixel wide screen is not recorded. A maximised
    // one passes even if its edges overhang the screen.
    if (!screenRect.contains(window) && !widget->isMaximized())
        return;

    WindowSettings record;
    record.setObjectName(widget->objectName());
    record.setScreenNumber(screenNumber);
    record.setScreenConfig(getScreenConfig(screenRect));
    record.setX(window.left());
    record.setY(window.top());
    record.setIsMaximized(widget->isMaximized());
    AppSettings::Instance()->SetWindowSettings(record);
}

// Other widget types leave settings untouched; after that it is overwritten even when the result
// is false.
bool WindowLocationUtil::isValidScreen(QWidget* widget, WindowSettings& settings)
{
    if (qobject_cast<QDialog*>(widget) == nullptr && qobject_cast<QMainWindow*>(widget) == nullptr)
        return false;
    settings = AppSettings::Instance()->GetWindowSettings(widget->objectName());
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int number = settings.screenNumber();
    if (number < 0 || number >= screens.size())
        return false;
    // The number is only a list index, which may name another screen after a change of monitors,
    // so the geometry must match too.
    return getScreenConfig(screens.at(number)->geometry()) == settings.screenConfig();
}

void WindowLocationUtil::onShowEvent(QWidget* widget, const WindowSettings& settings)
{
    if (widget == nullptr)
        return;
    const QSize size = widget->sizeHint();
    widget->setGeometry(settings.x(), settings.y(), size.width(), size.height());
    if (settings.isMaximized())
    {
        // Set after the position, so the window maximises on the recorded screen; the OR keeps its
        // other state flags.
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
        return;
    }
    // A window without a minimum size keeps its size hint rather than collapsing.
    QTimer::singleShot(0, widget, [widget] {
        // QSize counts as empty when either side is zero, so a minimum width alone does not
        // trigger the resize.
        if (!widget->minimumSize().isEmpty())
            widget->resize(widget->minimumSize());
    });
}

QString WindowLocationUtil::getScreenConfig(const QRect& rect)
{
    return QString("%1;%2;%3;%4").arg(rect.left()).arg(rect.top()).arg(rect.width()).arg(rect.height());
}

void WindowLocationUtil::showStep(QWidget* widget)
{
    WindowSettings record;
    if (isValidScreen(widget, record))
    {
        onShowEvent(widget, record);
        return;
    }
    if (qobject_cast<QMainWindow*>(widget) != nullptr)
        widget->setWindowState(widget->windowState() | Qt::WindowMaximized);
}

} // namespace orvale
