#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"

#include <QPlainTextEdit>

namespace orvale {

// Bound editor of longer free text: a word-wrapping plain-text field with a maximum
// length (280 code units unless set). Every loss of focus commits the text; Tab and
// Backtab move on instead of inserting. The undo and redo keys act on the typing since
// the last commit, and on the project's undo stack when there is none. UI thread only.
class MultiLineEditPropertyImpl : public QPlainTextEdit, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_has_focus WRITE squish_set_has_focus)

public:
    // An empty name is logged and thrown (logic error).
    explicit MultiLineEditPropertyImpl(QString const& name);
    ~MultiLineEditPropertyImpl() override;

    // std::logic_error when not above zero.
    void setMaxLength(int maxLength);
    int maxLength() const { return m_maxLength; }

    bool onSetBoundValue(QVariant const& value) override;
    QVariant boundValue() const override;
    void setBoundPropertyFocus(bool focus) override;
    bool boundPropertyFocus() const override;
    void setBoundPropertyEnabled(bool enabled, bool clear) override;
    QWidget* getWidget() const override;
    void onAppThemeChanged(UiTypes::UiTheme const& theme) override;
    // Types the text at the cursor as key events; nothing is committed.
    void squish_set_display_value(QVariant const& value) override;
    QVariant squish_display_value() const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void trimExcess();

    int m_maxLength = 280;
    Qt::FocusPolicy m_savedFocusPolicy;
};

} // namespace orvale
