/*
 * Carries values both ways between the preferences panel and the settings object. A committed edit
 * enters onBoundPropertyChanged, which picks the setter by property name; the change signal of the
 * settings then runs initPropertyValues, which writes the stored values into the panel and the
 * acoustic environment. The names in the two methods must match, or a value would be shown but not
 * saved.
 */
#include "src/views/Adapters/ProjectSettingsAdapter.h"

#include "acoustics/core/AcousticEnvironment.h"
#include "src/Utility/ApiChecker.h"
#include "src/data/Project/ProjectDefinition.h"
#include "src/data/Project/ProjectSettings.h"
#include "src/views/GridControl/BoundPropertiesGrid.h"

namespace orvale {

ProjectSettingsAdapter::ProjectSettingsAdapter(BoundPropertiesGrid* grid, QObject* parent)
    : AdapterBase(parent), m_grid(grid)
{
    // The grid is used on the next line, so the null check has to come first.
    CheckAlloc(grid);
    m_grid->setPropertyEventListener(this);
    connect(ProjectDefinition::instance()->projectSettings(), &ProjectSettings::settingsChanged, this,
            &ProjectSettingsAdapter::initPropertyValues);
    // Fills the panel from the settings as they stand, since the connection reports later changes
    // alone.
    initPropertyValues();
}

void ProjectSettingsAdapter::initPropertyValues()
{
    const ProjectSettings* settings = ProjectDefinition::instance()->projectSettings();
    m_grid->updateBoundPropertyValue(QStringLiteral("ProjectVersion"), settings->version());
    m_grid->updateBoundPropertyValue(QStringLiteral("ProjectVenue"), settings->venue());
    m_grid->updateBoundPropertyValue(QStringLiteral("ProjectDesigner"), settings->designer());
    m_grid->updateBoundPropertyValue(QStringLiteral("ProjectNotes"), settings->notes());
    m_grid->updateBoundPropertyValue(QStringLiteral("AirAbsorb"), settings->airAbsorptionEnabled());
    m_grid->updateBoundPropertyValue(QStringLiteral("Temperature"), settings->temperature());
    m_grid->updateBoundPropertyValue(QStringLiteral("Humidity"), settings->humidity());
    m_grid->updateBoundPropertyValue(QStringLiteral("EarHeight"), settings->earHeight());
    // The three air values go out together, so a change of one, such as the temperature, is sent
    // with the current other two.
    acoustics::AcousticEnvironment::instance().set(settings->airAbsorptionEnabled(), settings->temperature(),
                                                    settings->humidity());
}

void ProjectSettingsAdapter::onBoundPropertyChanged(BoundPropertyEvent event, const QString& name,
                                                    const QVariant& value)
{
    // Events of other kinds leave the settings untouched.
    if (event != BoundPropertyEvent::ValueChanged)
        return;
    ProjectSettings* settings = ProjectDefinition::instance()->projectSettings();
    // A name outside this list falls through to the end without effect.
    if (name == QLatin1String("ProjectVenue"))
        settings->setVenue(value.toString());
    else if (name == QLatin1String("ProjectVersion"))
        settings->setVersion(value.toString());
    else if (name == QLatin1String("ProjectDesigner"))
        settings->setDesigner(value.toString());
    else if (name == QLatin1String("ProjectNotes"))
        settings->setNotes(value.toString());
    else if (name == QLatin1String("AirAbsorb"))
        settings->setAirAbsorptionEnabled(value.toBool());
    else if (name == QLatin1String("Temperature"))
        settings->setTemperature(value.toDouble());
    else if (name == QLatin1String("Humidity"))
        settings->setHumidity(value.toDouble());
    else if (name == QLatin1String("EarHeight"))
        settings->setEarHeight(value.toDouble());
}

} // namespace orvale
