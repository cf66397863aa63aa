#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"

#include <QWidget>

namespace orvale {

class MyPropertyButton;
class MySlider;

// Bound editor of an integer in a fixed range: a horizontal slider between a "-" and a
// "+" button that step the value by one. Every change of the value made outside a model
// update is reported at once (while dragging too); the focus of the three children is
// reported as the editor's own. Owns its children. UI thread only.
class SliderPropertyImpl : public QWidget, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_has_focus WRITE squish_set_has_focus)

public:
    // An empty name is logged and thrown (logic error).
    explicit SliderPropertyImpl(QString const& name);
    ~SliderPropertyImpl() override;

    // The range; min not below max is logged and thrown as std::logic_error.
    void configure(int min, int max);

    bool onSetBoundValue(QVariant const& value) override;
    QVariant boundValue() const override;
    void setBoundPropertyFocus(bool focus) override;
    bool boundPropertyFocus() const override;
    void setBoundPropertyEnabled(bool enabled, bool clear) override;
    QWidget* getWidget() const override;
    void onAppThemeChanged(UiTypes::UiTheme const& theme) override;
    // Steps the value by the given integer through the "+" or "-" button.
    void squish_set_display_value(QVariant const& value) override;
    QVariant squish_display_value() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    MyPropertyButton* m_subtractButton = nullptr;
    MySlider* m_slider = nullptr;
    MyPropertyButton* m_addButton = nullptr;
    Qt::FocusPolicy m_savedFocusPolicy = Qt::TabFocus;
};

} // namespace orvale
