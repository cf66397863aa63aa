#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"

#include <QComboBox>
#include <QStringList>

namespace orvale {

// Bound editor of a choice among option texts; the bound value is the selected text.
// Reports a pick when the text changes and again once the list has closed, and each
// option highlighted in the open list as an Action, so a listener can preview options.
// A value the program puts in (setBoundValue without notify, a refill, a reset while
// disabled) is never reported, not even by the report after the list closes.
// The box takes the keyboard focus by a click or Tab, never by the wheel, and turns
// its options by the wheel only while it has the focus: otherwise the wheel goes on to
// what is around it (a panel that scrolls). With the focus, every arrow key, with or
// without Ctrl, steps to the previous (left, up) or next (right, down) option.
// UI thread only.
class ComboBoxPropertyImpl : public QComboBox, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_has_focus WRITE squish_set_has_focus)

public:
    // An empty name is logged and thrown (logic error).
    explicit ComboBoxPropertyImpl(const QString& name);

    // Replaces the options and selects the first, reporting nothing.
    void setSelectableOptions(const QStringList& options);

    bool onSetBoundValue(const QVariant& value) override;
    QVariant boundValue() const override;
    void setBoundPropertyFocus(bool focus) override;
    bool boundPropertyFocus() const override;
    void setBoundPropertyEnabled(bool enabled, bool clear) override;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    QWidget* getWidget() const override;
    void squish_set_display_value(const QVariant& value) override;
    QVariant squish_display_value() const override;

    void showPopup() override;
    void hidePopup() override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    Qt::FocusPolicy m_savedFocusPolicy;
    bool m_lightTheme;
    // True from showPopup until the next hidePopup.
    bool m_listShown = false;
    // Counts the values the program put in (model values, refills, resets).
    unsigned long long m_programValues = 0;
};

} // namespace orvale
