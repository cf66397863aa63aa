#pragma once

#include "src/views/GridControl/IBindablePropertyImpl.h"
#include "src/views/GridControl/LineEditUnitType.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace orvale {

class MyLineEdit;

// Bound editor of a single-line value: free text, or a number shown in the units of
// the unit settings (metres or feet, degrees, Celsius or Fahrenheit, kilograms or
// pounds) with a unit suffix, a display precision and limits. The model side speaks
// stored units; the value is committed when the field loses focus or on Return, then
// clamped and formatted; text that does not read as a number, or a focus that comes and
// goes without typing, commits nothing and gives way to the value in force. The value in
// force is held in stored units: a unit switch changes only what is shown. Owns its edit
// and label. UI thread only.
class LineEditPropertyImpl : public QWidget, public IBindablePropertyImpl
{
    Q_OBJECT
    Q_PROPERTY(QVariant squish_display_value READ squish_display_value WRITE squish_set_display_value)
    Q_PROPERTY(QVariant squish_bound_value READ squish_bound_value WRITE squish_set_bound_value)
    Q_PROPERTY(bool squish_has_focus READ squish_has_focus WRITE squish_set_has_focus)

public:
    // An empty name is logged and refused with a plain std::exception.
    explicit LineEditPropertyImpl(QString const& name);
    ~LineEditPropertyImpl() override;

    // Set once, right after construction.
    void setUnitType(LineEditUnitType const& unitType);
    LineEditUnitType unitType() const { return m_unitType; }

    // Limits in stored units; std::logic_error when min is not below max.
    void setMin(double min);
    double min() const { return m_min; }
    void setMax(double max);
    double max() const { return m_max; }
    // Decimals shown; std::logic_error when negative.
    void setDisplayPrecision(int precision);
    int displayPrecision() const { return m_precision; }
    // std::logic_error when not above zero.
    void setMaxLength(int maxLength);
    int maxLength() const;

    MyLineEdit* getLineEditRef() const { return m_edit; }
    // The number at the display precision in the widget's locale, never "-0.00".
    QString formatDisplayDouble(double value) const;

    bool onSetBoundValue(QVariant const& value) override;
    QVariant boundValue() const override;
    void setBoundPropertyFocus(bool focus) override;
    bool boundPropertyFocus() const override;
    void setBoundPropertyEnabled(bool enabled, bool clear) override;
    QWidget* getWidget() const override;
    void onAppThemeChanged(UiTypes::UiTheme const& theme) override;
    // Types the text into the field as key events; nothing is committed.
    void squish_set_display_value(QVariant const& value) override;
    QVariant squish_display_value() const override;

protected:
    // Also called without an event when the inner edit gains or loses focus.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The arrow keys that the field leaves unused (up and down) end here: they move
    // nothing around the field, not even the panel that holds it.
    void keyPressEvent(QKeyEvent* event) override;
    // Return on text that the validator does not accept commits as well.
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void handleUnitsChanged();
    int indexOfEventEnumeration() const;
    bool doesRequireConversion() const;

private:
    void onReturnPressed();
    void reformatForEditing();
    // The text as a number in the widget's locale; empty when it does not parse.
    std::optional<double> parseDisplayed(const QString& text) const;
    // Stored units to shown units and back, as the unit settings are now.
    double toShown(double stored) const;
    double toStored(double shown) const;

    MyLineEdit* m_edit = nullptr;
    QLabel* m_unitLabel = nullptr;
    LineEditUnitType m_unitType = LineEditUnitType::Text;
    int m_precision = 2;
    double m_min;
    double m_max;
    // The value in force: committed by the user or set by the model, in stored units
    // at full precision. Unit switches change only what is shown.
    double m_value = 0.0;
    Qt::FocusPolicy m_savedFocusPolicy;
    bool m_edited = false;
    // A commit of Return is on its way.
    bool m_returnPending = false;
};

} // namespace orvale
