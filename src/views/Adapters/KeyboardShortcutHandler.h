#pragma once

#include "src/views/Adapters/AdapterBase.h"

#include <QKeySequence>
#include <QList>

#include <functional>

class QShortcut;
class QWidget;

namespace orvale {

// Binds key sequences to tasks on one widget (its Qt parent): each added sequence
// becomes a QShortcut on the widget whose activation runs the task. The shortcuts are
// children of the widget; destroying the handler only cuts their connections, so they
// stay on the widget, inert. While a text field or a list box inside the widget has the
// keyboard focus, the keys such an editor uses itself (arrows, with or without Ctrl,
// Backspace, Delete, select all, cut, copy, paste) are its own: no shortcut of the
// widget or of a button inside it runs on them. UI thread only.
class KeyboardShortcutHandler : public AdapterBase
{
    Q_OBJECT

public:
    // A null widget is logged and refused with a plain std::exception.
    explicit KeyboardShortcutHandler(QWidget* widget);
    ~KeyboardShortcutHandler() override;

    // False, logged, for an empty key sequence or task and for a sequence already added.
    bool add(const QKeySequence& shortcutKey, std::function<void()> task);

protected:
    // Hands a shortcut key to the focused editor (see the class comment).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QShortcut*> m_shortcuts;
};

} // namespace orvale
