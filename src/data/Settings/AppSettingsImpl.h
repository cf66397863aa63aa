#pragma once

#include "src/data/Settings/AppSettings.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace orvale {

class HierarchicalFileElement;

class AppSettings::Impl : public QObject
{
    Q_OBJECT

public:
    // Loads the file, then starts saving on every change of the UI and unit values.
    Impl();
    ~Impl() override;

    void SetWindowSettings(const WindowSettings& settings);
    WindowSettings GetWindowSettings(const QString& objName) const;
    void RemoveWindowSettings(const QString& objName);

    UnitSettings* GetUnitSettings() const;
    LoggingSettings* GetLoggingSettings() const;
    UiSettings* GetUiSettings() const;

    quint16 GetDspPort() const { return m_dspPort; }
    void SetDspPort(quint16 port);

    static constexpr quint16 kDefaultDspPort = 10003;

    void Load();
    bool KeepUnreadableFile(QString* keptAs, QStringList* lostRecords);

    // Folder and full path of "Settings.xml".
    static QString SettingsFolder();
    static QString SettingsFilePath();

private slots:
    void Save();

private:
    using ElementPtr = std::shared_ptr<HierarchicalFileElement>;

    void LoadWindowSettings(const HierarchicalFileElement& root);
    void LoadLoggingSettings(const HierarchicalFileElement& category);
    void LoadUiSettings(const HierarchicalFileElement& category);
    void LoadUnitSettings(const HierarchicalFileElement& category);
    void LoadDspLinkSettings(const HierarchicalFileElement& category);

    // Builds the document and stores it; raises std::bad_alloc (after logging it)
    // when the document refuses an element.
    void WriteFile();
    ElementPtr AddSettingsCategory(const QString& name, HierarchicalFileElement& parent);
    ElementPtr AddKeyValue(const QString& key, const QString& value, HierarchicalFileElement* parent);
    // Moves an unreadable settings file aside before it is replaced.
    bool MoveUnreadableFileAside();

    static QString BoolToString(bool value);
    static QString GetSettingsString(const QString& key, const HierarchicalFileElement& element);
    static bool GetSettingsInt(const QString& key, const HierarchicalFileElement& element, int* value);
    static bool GetSettingsBool(const QString& key, const HierarchicalFileElement& element, bool* value);

    std::map<QString, WindowSettings> m_windows;
    std::unique_ptr<UnitSettings> m_units;
    std::unique_ptr<LoggingSettings> m_logging;
    std::unique_ptr<UiSettings> m_ui;
    quint16 m_dspPort = kDefaultDspPort;
    bool m_loading = false;
    // The last load found a file it could not use; it is kept as "Settings.xml.bad"
    // before the next save replaces it.
    bool m_unreadableFile = false;
    // The last load left out text between the file's records and nothing else: the
    // file is kept aside as an unreadable one, but no setting was reset.
    bool m_nothingReset = false;
    // The records the last load skipped because they did not parse.
    QStringList m_lostRecords;
};

} // namespace orvale
