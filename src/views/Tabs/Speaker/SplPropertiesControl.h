#pragma once

#include "src/data/Spl/SplTypes.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace orvale {

class MyPropertyButton;
class SPLVerticalRangeSliderWidget;

// The SPL MODE / SPL RANGE panel of the speakers/analysis tab: bandwidth, frequency and
// resolution combo boxes, the upper and lower SPL fields, an "Adjust range to data"
// button and the automatic-adjustment switch. It translates between the texts shown and
// the values the SPL adapter stores (a SplTypes::Mode, a frequency in Hz, a grid step in
// metres), keeps the lower SPL below the upper SPL, and drives the SPL colour bar beside
// it. A bandwidth change keeps the chosen frequency where the new bandwidth has it.
//
// Created by the speakers/analysis tab, which places the frame (getWidget()); does not
// own the colour bar. UI thread only. Construction failures are logged and rethrown as
// a plain std::exception.
class SplPropertiesControl : public BoundPropertiesGrid
{
public:
    SplPropertiesControl();
    ~SplPropertiesControl() override;

    void onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value) override;
    void onAppThemeChanged(const UiTypes::UiTheme& theme) override;
    void updateBoundPropertyValue(const QString& name, const QVariant& value) override;

    // From the colour bar's handles: shown and reported to the listener as an edit.
    void updateMinBoundProperties(double value);
    void updateMaxBoundProperties(double value);
    // Shows the range (the lower end kept below the upper) without reporting it.
    void updateMinMaxBoundProperties(double minimum, double maximum);

    void setColorbarFirstValue(double value);
    void setColorbarSecondValue(double value);
    void setColorbarRange(double low, double high);
    // Replaces the colour bar's colour function; the bar is not repainted here.
    void setColorFunction(std::function<QColor(double)> colorFunction);
    // Not owned.
    void setColorWidget(SPLVerticalRangeSliderWidget* colorWidget);

    // The text of the frequency last chosen or shown; the SPL adapter empties it when it
    // cleans its pairings.
    QVariant lastFrequency() const { return m_lastFrequency; }
    void setLastFrequency(const QVariant& text) { m_lastFrequency = text; }
    double lowerSpl() const { return m_lowerSpl; }
    double upperSpl() const { return m_upperSpl; }
    SplTypes::Mode mode() const { return m_mode; }

protected:
    void bindProperties() override;
    void setupUi() override;

private:
    QWidget* editorWidget(int fieldId) const;
    QVariant editorValue(int fieldId) const;
    void showValue(int fieldId, const QVariant& value, bool notify);

    double m_lowerSpl = 36.0;
    double m_upperSpl = 132.0;
    SplTypes::Mode m_mode = SplTypes::VocalBands;
    QPointer<SPLVerticalRangeSliderWidget> m_colorWidget;
    QVariant m_lastFrequency;
    QString m_modeText;
    QPointer<QWidget> m_modeLine;
    QPointer<QWidget> m_rangeLine;
    MyPropertyButton* m_adjustButton = nullptr;
};

} // namespace orvale
