#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/GridControl/MyPropertyButton.h"

class QPropertyAnimation;

namespace orvale {

// Bound editor of a bool, painted by hand. With the labels "OFF" and "ON" it is a small
// switch whose knob slides in 120 ms; with any other pair (two units, two themes) it is
// a full-width bar of two labelled halves, the selected half highlighted.
// UI thread only.
class ToggleSwitchPropertyImpl : public MyPropertyButton, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_has_focus WRITE squish_set_has_focus)
    Q_PROPERTY(int offset READ offset WRITE setOffset)

public:
    // An empty name is logged and thrown (logic error).
    explicit ToggleSwitchPropertyImpl(const QString& name);
    ~ToggleSwitchPropertyImpl() override;

    // Empty labels raise logic errors ("OFF label was empty", "ON label was empty").
    void configureToggleSwitch(const QString& offLabel, const QString& onLabel);
    bool isOffOnToggle() const;

    int offset() const { return m_offset; }
    void setOffset(int offset);

    bool onSetBoundValue(const QVariant& value) override;
    QVariant boundValue() const override;
    void setBoundPropertyFocus(bool focus) override;
    bool boundPropertyFocus() const override;
    void setBoundPropertyEnabled(bool enabled, bool clear) override;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    QWidget* getWidget() const override;
    // Sets the switch by label, ignoring letter case, as a user click would.
    void squish_set_display_value(const QVariant& value) override;
    QVariant squish_display_value() const override;

    void doAnimation(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintOffOnToggle();
    void paintLabeledToggle();

    bool m_lightTheme = true;
    Qt::FocusPolicy m_savedFocusPolicy = Qt::TabFocus;
    QString m_offLabel = QStringLiteral("OFF");
    QString m_onLabel = QStringLiteral("ON");
    int m_knobSize = 14;
    int m_offset = 0;
    int m_knobHeight = 0;
    QPropertyAnimation* m_animation = nullptr; // child of this widget
};

} // namespace orvale
