#pragma once

#include <QPushButton>

namespace orvale {

// The push button of the panels and editors: expanding, at least 30 pixels high, a
// pointing-hand cursor, tab focus; Return, Enter and Space click it. Announces focus
// changes before Qt's own focus handling.
class MyPropertyButton : public QPushButton
{
    Q_OBJECT

public:
    explicit MyPropertyButton(QWidget* parent = nullptr);

signals:
    void focusGained();
    void focusLost();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace orvale
