// libFuzzer entry point for the reader of "Settings.xml".
//
// Each input becomes the settings file, which a new settings object reads. Then a
// window placement is recorded, which saves the file: the save must succeed, and
// a second settings object must read the saved file to the same values. Anything
// else is a bug.

#include "FuzzHome.h"

#include "src/data/Settings/AppSettingsImpl.h"
#include "src/data/Settings/LoggingSettings.h"
#include "src/data/Settings/UiSettings.h"
#include "src/data/Settings/UnitSettings.h"
#include "src/data/Settings/WindowSettings.h"

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <memory>

using namespace orvale;

namespace {

// Every value the settings hold, as one text.
QString Describe(const AppSettings::Impl& settings)
{
    QString text;
    for (const char* name : {"orvale__MainWindow", "orvale__SettingsPage", "orvale__AboutDialog", "fuzz"})
    {
        const WindowSettings w = settings.GetWindowSettings(QString::fromLatin1(name));
        // Not the object name: a file with the "Settings" root gives every known
        // window a record of its name, defaults or not; a file without it gives none.
        text += QStringLiteral("%1:%2:%3:%4:%5;")
                    .arg(w.screenNumber())
                    .arg(w.screenConfig())
                    .arg(w.x())
                    .arg(w.y())
                    .arg(w.isMaximized());
    }
    const LoggingSettings& logging = *settings.GetLoggingSettings();
    text += QStringLiteral("%1:%2:%3:%4;")
                .arg(logging.getLogFilePath())
                .arg(logging.getLogFilesToKeep())
                .arg(static_cast<int>(logging.getLoggingLevel()))
                .arg(logging.getLoggingWindowEnabled());
    text += QStringLiteral("%1:%2:%3:%4")
                .arg(static_cast<int>(settings.GetUiSettings()->getTheme()))
                .arg(static_cast<int>(settings.GetUiSettings()->getToolbarPosition()))
                .arg(static_cast<int>(settings.GetUnitSettings()->getMeasurementUnits()))
                .arg(static_cast<int>(settings.GetUnitSettings()->getTemperatureUnits()));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = AppSettings::Impl::SettingsFilePath();
    QFile::remove(path + ".bad");
    if (!fuzz::WriteFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size))))
        return 0;

    QString described;
    {
        AppSettings::Impl settings;
        WindowSettings window;
        window.setObjectName(QStringLiteral("fuzz"));
        window.setScreenConfig(QStringLiteral("0;0;1920;1080"));
        settings.SetWindowSettings(window);
        described = Describe(settings);
    }
    const QByteArray saved = fuzz::ReadFile(path);
    if (!saved.contains("<fuzz>"))
        fuzz::Fail("the settings file was not saved");

    // The record of a window the program does not know is not read back: it is
    // recorded again.
    AppSettings::Impl again;
    WindowSettings window;
    window.setObjectName(QStringLiteral("fuzz"));
    window.setScreenConfig(QStringLiteral("0;0;1920;1080"));
    again.SetWindowSettings(window);
    if (Describe(again) != described)
    {
        std::fprintf(stderr, "read first: %s\nread again: %s\n", qPrintable(described), qPrintable(Describe(again)));
        fuzz::Fail("the saved settings read back to other values");
    }
    return 0;
}
