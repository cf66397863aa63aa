/*
 * Gives the program one shared settings object and forwards its calls to the Impl that holds the
 * values and handles the file.
 */
#include "src/data/Settings/AppSettings.h"

#include "src/data/Settings/AppSettingsImpl.h"

namespace orvale {

AppSettings* AppSettings::Instance()
{
    // Built on the first call, which also reads the settings file through the Impl constructor.
    // The object is static, so callers must not delete the pointer.
    static AppSettings settings;
    return &settings;
}

AppSettings::AppSettings() : m_impl(std::make_unique<Impl>())
{
}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that class.
AppSettings::~AppSettings() = default;

void AppSettings::SetWindowSettings(const WindowSettings& settings)
{
    m_impl->SetWindowSettings(settings);
}

WindowSettings AppSettings::GetWindowSettings(const QString& objName) const
{
    return m_impl->GetWindowSettings(objName);
}

void AppSettings::RemoveWindowSettings(const QString& objName)
{
    m_impl->RemoveWindowSettings(objName);
}

UnitSettings* AppSettings::GetUnitSettings() const
{
    return m_impl->GetUnitSettings();
}

LoggingSettings* AppSettings::GetLoggingSettings() const
{
    return m_impl->GetLoggingSettings();
}

UiSettings* AppSettings::GetUiSettings() const
{
    return m_impl->GetUiSettings();
}

quint16 AppSettings::GetDspPort() const
{
    return m_impl->GetDspPort();
}

void AppSettings::SetDspPort(quint16 port)
{
    m_impl->SetDspPort(port);
}

void AppSettings::Load()
{
    m_impl->Load();
}

bool AppSettings::KeepUnreadableFile(QString* keptAs, QStringList* lostRecords)
{
    return m_impl->KeepUnreadableFile(keptAs, lostRecords);
}

} // namespace orvale
