#pragma once

#include <QObject>
#include <QString>

namespace orvale {

// Units part of the application settings: lengths in metres or feet, temperatures
// in Celsius or Fahrenheit. A setter that changes the value emits the value's
// signal, then settingsChanged.
class UnitSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(orvale::UnitSettings::MeasurementType measurementUnits READ getMeasurementUnits
                   WRITE setMeasurementUnits NOTIFY measurementUnitsChanged)
    Q_PROPERTY(orvale::UnitSettings::TemperatureType temperatureUnits READ getTemperatureUnits
                   WRITE setTemperatureUnits NOTIFY temperatureUnitsChanged)

public:
    enum MeasurementType : int
    {
        Metric = 0,
        Imperial = 1
    };
    Q_ENUM(MeasurementType)

    enum TemperatureType : int
    {
        Celsius = 0,
        Fahrenheit = 1
    };
    Q_ENUM(TemperatureType)

    explicit UnitSettings(QObject* parent = nullptr);

    // Texts stored in "Settings.xml"; the empty text for a value not in the table.
    static QString measurementUnitsToString(MeasurementType units);
    static QString temperatureUnitsToString(TemperatureType units);
    // True, storing the value, when the text names one (ignoring case); false and
    // the output unchanged otherwise or when the output is null.
    static bool measurementUnitsFromString(const QString& text, MeasurementType* units);
    static bool temperatureUnitsFromString(const QString& text, TemperatureType* units);

public slots:
    MeasurementType getMeasurementUnits() const { return m_measurement; }
    void setMeasurementUnits(MeasurementType units);

    TemperatureType getTemperatureUnits() const { return m_temperature; }
    void setTemperatureUnits(TemperatureType units);

signals:
    void measurementUnitsChanged();
    void temperatureUnitsChanged();
    void settingsChanged();

private:
    MeasurementType m_measurement = Metric;
    TemperatureType m_temperature = Celsius;
};

} // namespace orvale
