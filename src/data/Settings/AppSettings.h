#pragma once

#include "src/data/Settings/LoggingSettings.h"
#include "src/data/Settings/UiSettings.h"
#include "src/data/Settings/UnitSettings.h"
#include "src/data/Settings/WindowSettings.h"

#include <QObject>
#include <QStringList>
#include <QString>

#include <memory>

namespace orvale {

// The application-wide settings, read from "Settings.xml" in the application data
// folder when first used. Changes of theme, toolbar position and units, and every
// recorded window placement, rewrite the file at once. UI thread only.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    static AppSettings* Instance();
    ~AppSettings() override;

    class Impl;

public slots:
    // Stores the record under its object name and saves the file.
    void SetWindowSettings(const WindowSettings& settings);
    // The record of that name, or a default record with an empty object name.
    WindowSettings GetWindowSettings(const QString& objName) const;
    // Forgets the record of that name; saved with the next save.
    void RemoveWindowSettings(const QString& objName);

    UnitSettings* GetUnitSettings() const;
    LoggingSettings* GetLoggingSettings() const;
    UiSettings* GetUiSettings() const;

    // The local TCP port on which the DSP software listens for beam documents
    // (10003 unless the file names another); setting it saves the file, 0 is refused.
    quint16 GetDspPort() const;
    void SetDspPort(quint16 port);

    // Reads the file again.
    void Load();

    // After a load that could not use all of "Settings.xml": moves the file aside as
    // "Settings.xml.bad" at once (instead of at the next save), so that the user can
    // be told where it is, and returns true. keptAs receives the path it was kept
    // under (empty when it could not be moved; logged), lostRecords the names of the
    // records that were skipped (empty when the whole file was refused and every
    // setting has its default). Once the file is moved aside, the values read are
    // saved to "Settings.xml" at once. False, with nothing moved, after a clean load;
    // false too after a load that left out only text between records, which reset no
    // setting: that file is moved aside and written again all the same (logged).
    bool KeepUnreadableFile(QString* keptAs, QStringList* lostRecords);

private:
    AppSettings();

    std::unique_ptr<Impl> m_impl;
};

} // namespace orvale
