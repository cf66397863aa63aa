#include "src/data/Settings/UnitSettings.h"

#include <utility>

namespace orvale {

namespace {

const std::pair<UnitSettings::MeasurementType, const char*> MeasurementTexts[] = {
    {UnitSettings::Imperial, "Imperial"},
    {UnitSettings::Metric, "Metric"},
};

const std::pair<UnitSettings::TemperatureType, const char*> TemperatureTexts[] = {
    {UnitSettings::Celsius, "C"},
    {UnitSettings::Fahrenheit, "F"},
};

template <typename Enum, size_t N>
QString toText(const std::pair<Enum, const char*> (&table)[N], Enum value)
{
    for (const auto& entry : table)
    {
        if (entry.first == value)
            return QString::fromLatin1(entry.second);
    }
    return QString("");
}

template <typename Enum, size_t N>
bool fromText(const std::pair<Enum, const char*> (&table)[N], const QString& text, Enum* value)
{
    if (value == nullptr)
        return false;
    for (const auto& entry : table)
    {
        if (text.compare(QLatin1String(entry.second), Qt::CaseInsensitive) == 0)
        {
            *value = entry.first;
            return true;
        }
    }
    return false;
}

} // namespace

UnitSettings::UnitSettings(QObject* parent) : QObject(parent)
{
}

QString UnitSettings::measurementUnitsToString(MeasurementType units)
{
    return toText(MeasurementTexts, units);
}

QString UnitSettings::temperatureUnitsToString(TemperatureType units)
{
    return toText(TemperatureTexts, units);
}

bool UnitSettings::measurementUnitsFromString(const QString& text, MeasurementType* units)
{
    return fromText(MeasurementTexts, text, units);
}

bool UnitSettings::temperatureUnitsFromString(const QString& text, TemperatureType* units)
{
    return fromText(TemperatureTexts, text, units);
}

void UnitSettings::setMeasurementUnits(MeasurementType units)
{
    if (units == m_measurement)
        return;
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
