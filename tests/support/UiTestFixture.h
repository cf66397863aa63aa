#pragma once

// Test fixture base for widgets: an isolated settings folder, the settings back at their
// defaults (light theme, toolbar at the top, metric, Celsius) and the C locale without
// group separators, as start-up sets it.

#include "src/data/Settings/AppSettings.h"
#include "support/SettingsTestFolder.h"

#include <QLocale>

namespace orvale::test {

// The C locale without group separators and the settings at their defaults.
inline void UseStartupLocaleAndDefaultSettings()
{
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(c);
    auto* settings = AppSettings::Instance();
    settings->GetUiSettings()->setTheme(UiTypes::Day);
    settings->GetUiSettings()->setToolbarPosition(UiTypes::Top);
    settings->GetUnitSettings()->setMeasurementUnits(UnitSettings::Metric);
    settings->GetUnitSettings()->setTemperatureUnits(UnitSettings::Celsius);
}

class UiTestFixture : public SettingsTestFolder
{
protected:
    void SetUp() override
    {
        SettingsTestFolder::SetUp();
        UseStartupLocaleAndDefaultSettings();
    }

    UnitSettings* units() const { return AppSettings::Instance()->GetUnitSettings(); }
    UiSettings* ui() const { return AppSettings::Instance()->GetUiSettings(); }
};

} // namespace orvale::test
