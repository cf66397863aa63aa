#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/GridControl/IconRenderer.h"
#include "src/views/GridControl/MyPropertyButton.h"

namespace orvale {

// Bound editor of a bool shown as a themed icon button: a checkable toggle (the list's
// lock, visibility, transparency and mute buttons) or a plain action button whose value
// is always false. The image follows the value (On or Off) and the look of the moment:
// selected wins over disabled, disabled over hovered. Reports a click as ValueChanged,
// and focus changes. Made by BindableProperty, which calls configure. UI thread only.
class IconPropertyImpl : public MyPropertyButton, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_has_focus WRITE squish_set_has_focus)

public:
    // An empty name is logged and thrown (logic error).
    explicit IconPropertyImpl(const QString& name);

    // Takes a copy of the renderer's images and theme; draws nothing yet.
    void configure(const IconRenderer& renderer, bool checkable);
    void setSelected(bool selected);
    void updateIconState(bool on);
    // Stores the hovered look without redrawing.
    void setActive(bool hovered);
    bool hasIconDefinitions() const;

    void setBoundPropertyFocus(bool focus) override;
    bool boundPropertyFocus() const override;
    QVariant boundValue() const override;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    void setBoundPropertyEnabled(bool enabled, bool clear) override;
    QWidget* getWidget() const override;
    bool onSetBoundValue(const QVariant& value) override;
    // "ON" or "OFF"; writing either clicks the button as a user would (a toggle only
    // when its state differs).
    QVariant squish_display_value() const override;
    void squish_set_display_value(const QVariant& text) override;

protected:
    // For an editor built on the icon button that reports a kind of its own.
    IconPropertyImpl(const QString& name, BindablePropertyType type);

    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void onClicked(bool checked);

    IconRenderer m_renderer;
    Qt::FocusPolicy m_enabledFocusPolicy;
    bool m_selected = false;
    bool m_hovered = false;
};

} // namespace orvale
