#pragma once

#include <QLineEdit>

namespace orvale {

// A line edit that announces focus changes after Qt's own focus handling. The key
// handlers are public so that the test-tool typing can hand key events to it directly.
// The undo and redo keys act on the field's own typing only while typing since the last
// commit is there to take back or redo; otherwise the field lets them pass to the
// window's shortcuts, which act on the project's undo stack.
class MyLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit MyLineEdit(QWidget* parent = nullptr);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    // Forgets the typing history and keeps the text, the cursor and the selection. The
    // editor calls it when it commits the text; setting the text forgets it as well.
    void clearTypingHistory();

signals:
    void focusGained();
    void focusLost();

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace orvale
