/*
 * Keeps four on/off properties of a grid in step with the stored unit and interface settings. A
 * settings change arrives as a signal and is pushed to the grid as a boolean; an edit in the grid
 * arrives through onBoundPropertyChanged and is written to the settings. The property names link
 * the two directions, so a name has to be changed in both places.
 */
#include "src/views/Adapters/AppSettingsAdapter.h"

#include "src/Utility/ApiChecker.h"
#include "src/data/Settings/AppSettings.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"

namespace orvale {

namespace {

UnitSettings* Units()
{
    return AppSettings::Instance()->GetUnitSettings();
}

UiSettings* Ui()
{
    return AppSettings::Instance()->GetUiSettings();
}

} // namespace

AppSettingsAdapter::AppSettingsAdapter(BoundPropertiesGrid* grid, QObject* parent) : AdapterBase(parent), m_grid(grid)
{
    CheckAlloc(grid);
    m_grid->setPropertyEventListener(this);
    connect(Units(), &UnitSettings::temperatureUnitsChanged, this, &AppSettingsAdapter::handleTempUnitsChanged);
    connect(Units(), &UnitSettings::measurementUnitsChanged, this, &AppSettingsAdapter::handleMeasurementUnitsChanged);
    connect(Ui(), &UiSettings::themeChanged, this, &AppSettingsAdapter::handleAppThemeChanged);
    connect(Ui(), &UiSettings::toolbarPositionChanged, this, &AppSettingsAdapter::handleToolbarLocationChanged);
    // Signals report only later changes, so the handlers are called once by hand to give the grid
    // its starting values.
    handleTempUnitsChanged();
    handleMeasurementUnitsChanged();
    handleAppThemeChanged();
    handleToolbarLocationChanged();
}

void AppSettingsAdapter::handleTempUnitsChanged()
{
    // The grid holds a boolean here: a stored 0 shows as off, any other value as on.
    m_grid->updateBoundPropertyValue(QStringLiteral("TemperatureUnits"), Units()->getTemperatureUnits() != 0);
}

void AppSettingsAdapter::handleMeasurementUnitsChanged()
{
    m_grid->updateBoundPropertyValue(QStringLiteral("MeasurementUnits"), Units()->getMeasurementUnits() != 0);
}

void AppSettingsAdapter::handleAppThemeChanged()
{
    m_grid->updateBoundPropertyValue(QStringLiteral("ColorTheme"), Ui()->getTheme() != 0);
}

void AppSettingsAdapter::handleToolbarLocationChanged()
{
    m_grid->updateBoundPropertyValue(QStringLiteral("ToolbarLocation"), Ui()->getToolbarPosition() != 0);
}

void AppSettingsAdapter::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name, const QVariant& value)
{
    if (event != BoundPropertyEvent::ValueChanged)
        return;
    // On selects Fahrenheit, Imperial, Day or Right, and off selects Celsius, Metric, Night or
    // Top. A name that matches none of the four changes nothing.
    const bool on = value.toBool();
    if (name == QLatin1String("TemperatureUnits"))
        Units()->setTemperatureUnits(on ? UnitSettings::Fahrenheit : UnitSettings::Celsius);
    else if (name == QLatin1String("MeasurementUnits"))
        Units()->setMeasurementUnits(on ? UnitSettings::Imperial : UnitSettings::Metric);
    else if (name == QLatin1String("ColorTheme"))
        Ui()->setTheme(on ? UiTypes::Day : UiTypes::Night);
    else if (name == QLatin1String("ToolbarLocation"))
        Ui()->setToolbarPosition(on ? UiTypes::Right : UiTypes::Top);
}

} // namespace orvale
