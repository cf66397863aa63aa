#include "src/views/Adapters/KeyboardShortcutHandler.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <QShortcut>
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

} // namespace

KeyboardShortcutHandler::KeyboardShortcutHandler(QWidget* widget) : AdapterBase(CheckedWidget(widget))
{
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

} // namespace orvale
