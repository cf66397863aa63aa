#include "src/views/Adapters/KeyboardShortcutHandler.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QWidget>

#include <exception>
#include <stdexcept>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/views/Adapters/KeyboardShortcutHandler";

// Checks the widget before the QObject base takes it as parent.
QWidget* CheckedWidget(QWidget* widget)
{
    try {
        CheckAlloc(widget);
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, SourceFile, "KeyboardShortcutHandler", __LINE__);
        throw std::exception();
    }
    return widget;
}

// A widget that edits its own text or choice with the keyboard.
bool IsEditor(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QPlainTextEdit*>(widget) != nullptr
           || qobject_cast<const QTextEdit*>(widget) != nullptr || qobject_cast<const QComboBox*>(widget) != nullptr
           || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

// A key that an editor uses itself: a move of the cursor or the choice (arrows, with or
// without Ctrl or Shift), a deletion, or a standard edit of the text. Undo and redo are
// not among them: the editors let those pass to the window while they have no typing of
// their own to take back.
bool IsEditorKey(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return (key.modifiers() & ~(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
    default:
        break;
    }
    return key.matches(QKeySequence::SelectAll) || key.matches(QKeySequence::Cut) || key.matches(QKeySequence::Copy)
           || key.matches(QKeySequence::Paste);
}

} // namespace

KeyboardShortcutHandler::KeyboardShortcutHandler(QWidget* widget) : AdapterBase(CheckedWidget(widget))
{
    // Qt offers a key to the focus widget and then to its parents before it runs a
    // shortcut: a key that no editor on the way took reaches the widget unclaimed.
    widget->installEventFilter(this);
}

KeyboardShortcutHandler::~KeyboardShortcutHandler() = default;

bool KeyboardShortcutHandler::add(const QKeySequence& shortcutKey, std::function<void()> task)
{
    if (shortcutKey.isEmpty() || !task) {
        DuskwingLogger::instance()->logStdEx(std::logic_error("shortcutKey or task was not specified"), SourceFile,
                                             "add", __LINE__);
        return false;
    }
    for (const QShortcut* shortcut : qAsConst(m_shortcuts)) {
        if (shortcut->key() == shortcutKey) {
            DuskwingLogger::instance()->logStdEx(std::logic_error("QShortcut has already been assigned"), SourceFile,
                                                 "add", __LINE__);
            return false;
        }
    }
    auto* shortcut = new QShortcut(static_cast<QWidget*>(parent()));
    shortcut->setKey(shortcutKey);
    connect(shortcut, &QShortcut::activated, this, std::move(task));
    m_shortcuts.append(shortcut);
    return true;
}

bool KeyboardShortcutHandler::eventFilter(QObject* watched, QEvent* event)
{
    // Also the shortcuts of buttons inside the widget (the toolbars' Delete) give way.
    if (event->type() == QEvent::ShortcutOverride && watched == parent()) {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = QApplication::focusWidget();
        if (IsEditorKey(*key) && IsEditor(focus) && static_cast<QWidget*>(parent())->isAncestorOf(focus)) {
            key->accept();
            return true;
        }
    }
    return AdapterBase::eventFilter(watched, event);
}

} // namespace orvale
