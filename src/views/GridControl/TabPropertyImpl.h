#pragma once

#include "src/views/GridControl/IconPropertyImpl.h"

namespace orvale {

// A tab header of the main window's tab bar: a checkable text button whose style sheet
// shows the active tab bold and underlined. Configured with icons for both themes it is
// a plain (non-checkable) icon button instead. Reports a click twice as ValueChanged:
// once as an icon button, once as a tab. UI thread only.
class TabPropertyImpl : public IconPropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_has_focus WRITE squish_set_has_focus)

public:
    explicit TabPropertyImpl(const QString& name);

    void configure(const QString& label, const IconRenderer& renderer);
    void setActiveTab(bool active);

    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    bool onSetBoundValue(const QVariant& value) override;
    // The bool value itself; writing any text clicks the tab.
    void squish_set_display_value(const QVariant& value) override;
    QVariant squish_display_value() const override;

private:
    bool m_light = true;
};

} // namespace orvale
