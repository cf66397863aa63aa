#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"

#include <QColor>
#include <QWidget>

#include <memory>

class QColorDialog;
class QLabel;

namespace orvale {

class IconPropertyImpl;

// Bound editor of a colour: a narrow swatch beside an icon button that opens a
// (non-native) colour dialog. The bound value is the QColor; closing the dialog reports
// ValueChanged, accepted or not (a cancel keeps the colour it had). Owns the dialog, the
// swatch and the button. UI thread only.
class ColorPickerPropertyImpl : public QWidget, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_has_focus WRITE squish_set_has_focus)

public:
    // An empty name is logged and thrown (logic error).
    explicit ColorPickerPropertyImpl(const QString& name);
    ~ColorPickerPropertyImpl() override;

    // Shows the colour in the swatch (without alpha); an invalid colour is ignored.
    void setPickedColor(QColor colour);
    void setSelected(bool selected);

    IconPropertyImpl* button() const { return m_button; }
    QLabel* swatch() const { return m_swatch; }

    bool onSetBoundValue(const QVariant& value) override;
    QVariant boundValue() const override;
    void setBoundPropertyFocus(bool focus) override;
    bool boundPropertyFocus() const override;
    void setBoundPropertyEnabled(bool enabled, bool clear) override;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    QWidget* getWidget() const override;
    void squish_set_display_value(const QVariant& value) override;
    QVariant squish_display_value() const override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick();

    QColor m_colour{QStringLiteral("#ff8632")};
    std::unique_ptr<QColorDialog> m_dialog;
    QLabel* m_swatch = nullptr;
    IconPropertyImpl* m_button = nullptr;
    Qt::FocusPolicy m_savedFocusPolicy = Qt::TabFocus;
};

} // namespace orvale
