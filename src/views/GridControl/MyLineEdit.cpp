#include "src/views/GridControl/MyLineEdit.h"

#include <QKeyEvent>

namespace orvale {

MyLineEdit::MyLineEdit(QWidget* parent) : QLineEdit(parent)
{
}

void MyLineEdit::keyPressEvent(QKeyEvent* event)
{
    QLineEdit::keyPressEvent(event);
}

void MyLineEdit::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
}

void MyLineEdit::clearTypingHistory()
{
    if (!isUndoAvailable() && !isRedoAvailable())
        return;
    const int cursor = cursorPosition();
    const int start = selectionStart();
    const int length = selectionLength();
    // Setting the text is the only public way to empty a line edit's undo history.
    setText(text());
    if (length == 0)
        setCursorPosition(cursor);
    else if (cursor == start)
        setSelection(start + length, -length);
    else
        setSelection(start, length);
}

bool MyLineEdit::event(QEvent* event)
{
    // A line edit claims the undo and redo keys even with nothing of its own to undo, so
    // the window's shortcuts would never see them while it has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        const bool redo = key->matches(QKeySequence::Redo);
        if ((undo || redo) && !isUndoAvailable() && !(redo && isRedoAvailable())) {
            // Typing taken back is not redone after the project's own steps.
            clearTypingHistory();
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void MyLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit focusGained();
}

void MyLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}

} // namespace orvale
