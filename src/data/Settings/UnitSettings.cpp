/*
 * Converts the measurement and temperature units to and from their stored texts and holds the
 * current choice. Each setter compares, stores, then emits, so a slot that writes the same value
 * back ends there instead of recursing.
 */
#include "src/data/Settings/UnitSettings.h"

#include "src/data/Settings/EnumTexts.h"

#include <utility>

namespace orvale {

namespace {

const std::pair<UnitSettings::MeasurementType, const char*> MeasurementTexts[] = {
    {UnitSettings::Imperial, "Imperial"},
    {UnitSettings::Metric, "Metric"},
};

// The texts are single letters: "c" reads as Celsius, but "Celsius" matches no row and is refused.
const std::pair<UnitSettings::TemperatureType, const char*> TemperatureTexts[] = {
    {UnitSettings::Celsius, "C"},
    {UnitSettings::Fahrenheit, "F"},
};

} // namespace

UnitSettings::UnitSettings(QObject* parent) : QObject(parent)
{
}

QString UnitSettings::measurementUnitsToString(MeasurementType units)
{
    return enumToText(MeasurementTexts, units);
}

QString UnitSettings::temperatureUnitsToString(TemperatureType units)
{
    return enumToText(TemperatureTexts, units);
}

bool UnitSettings::measurementUnitsFromString(const QString& text, MeasurementType* units)
{
    return enumFromText(MeasurementTexts, text, units);
}

bool UnitSettings::temperatureUnitsFromString(const QString& text, TemperatureType* units)
{
    return enumFromText(TemperatureTexts, text, units);
}

void UnitSettings::setMeasurementUnits(MeasurementType units)
{
    if (units == m_measurement)
        return;
    // The member changes before the two signals, so directly connected slots, such as one that
    // saves, read the new unit.
    m_measurement = units;
    emit measurementUnitsChanged();
    emit settingsChanged();
}

void UnitSettings::setTemperatureUnits(TemperatureType units)
{
    if (units == m_temperature)
        return;
    m_temperature = units;
    emit temperatureUnitsChanged();
    emit settingsChanged();
}

} // namespace orvale
