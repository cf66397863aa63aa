/*
 * Holds the settings in memory and keeps them in step with one XML file. Load reads the file
 * record by record into the settings objects, while Save has WriteFile build the whole document
 * from them and store it. The m_loading flag keeps the setters called during a load from
 * triggering a save. The m_unreadableFile flag marks a file that could not be used completely; it
 * must be moved aside before anything is written in its place.
 */
#include "src/data/Settings/AppSettingsImpl.h"

#include "src/data/File/HierarchicalFile.h"
#include "src/data/Logging/DuskwingLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <new>
#include <vector>

namespace orvale {

namespace {

const char* const SourceFile = "../../src/data/Settings/AppSettings";

// Load reads window records under these names only, so a window whose placement is to survive a
// restart needs its object name here.
const char* const WindowNames[] = {"orvale__MainWindow", "orvale__SettingsPage", "orvale__AboutDialog"};

void logError(const QString& text)
{
    DuskwingLogger::instance()->log(LogLevel::Error, text);
}

// A record's name as the log and the start-up warning show it: damage can make a name
// of any length, so a long one is shortened in its middle (never inside a character
// of two UTF-16 units).
QString ShownRecordName(const QString& name)
{
    constexpr int kHead = 20;
    constexpr int kTail = 12;
    // Up to 33 units the name stays whole, since shortening would gain nothing: 20 units, the
    // ellipsis and 12 units also make 33. A name of 100 units is shown as 33.
    if (name.size() <= kHead + 1 + kTail)
        return name;
    // If unit 20 is the first half of a pair, the head ends one unit earlier; likewise the tail
    // starts one unit later when it would begin with a second half.
    const int head = name.at(kHead - 1).isHighSurrogate() ? kHead - 1 : kHead;
    const int tail = name.at(name.size() - kTail).isLowSurrogate() ? kTail - 1 : kTail;
    return name.left(head) + QChar(0x2026) + name.right(tail);
}

} // namespace

AppSettings::Impl::Impl()
    : m_units(std::make_unique<UnitSettings>()),
      m_logging(std::make_unique<LoggingSettings>()),
      m_ui(std::make_unique<UiSettings>())
{
    // Loading comes before the connections, so the values read at start-up reach no slot. Later
    // loads run with the connections in place and rely on m_loading instead.
    Load();
    // Direct connections write the file before the setter that emitted the signal returns. The
    // logging settings have no such connection, so their changes reach the file with the next save
    // that something else causes.
    connect(m_units.get(), &UnitSettings::settingsChanged, this, &Impl::Save, Qt::DirectConnection);
    connect(m_ui.get(), &UiSettings::settingsChanged, this, &Impl::Save, Qt::DirectConnection);
}

AppSettings::Impl::~Impl() = default;

QString AppSettings::Impl::SettingsFolder()
{
    // Qt derives this folder from the application's organisation and application names, so these
    // must be set before the first use of the settings.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString AppSettings::Impl::SettingsFilePath()
{
    return SettingsFolder() + QDir::separator() + QStringLiteral("Settings.xml");
}

void AppSettings::Impl::SetWindowSettings(const WindowSettings& settings)
{
    // Inserts a new record or replaces the one with the same object name. An object name that
    // cannot serve as an XML element name is dropped again by WriteFile.
    m_windows[settings.objectName()] = settings;
    Save();
}

WindowSettings AppSettings::Impl::GetWindowSettings(const QString& objName) const
{
    // A lookup with find adds nothing; indexing the map would create a record for an unknown name,
    // and the next save would write it.
    const auto it = m_windows.find(objName);
    return it != m_windows.end() ? it->second : WindowSettings();
}

void AppSettings::Impl::RemoveWindowSettings(const QString& objName)
{
    m_windows.erase(objName);
}

UnitSettings* AppSettings::Impl::GetUnitSettings() const
{
    return m_units.get();
}

LoggingSettings* AppSettings::Impl::GetLoggingSettings() const
{
    return m_logging.get();
}

UiSettings* AppSettings::Impl::GetUiSettings() const
{
    return m_ui.get();
}

void AppSettings::Impl::SetDspPort(quint16 port)
{
    if (port == 0)
    {
        logError(QStringLiteral("DSP link port 0 refused"));
        return;
    }
    m_dspPort = port;
    Save();
}

QString AppSettings::Impl::BoolToString(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Returns a null string when the key is missing, which is logged, and an empty but non-null string
// when it is present without text. Callers test isNull to keep their current value only in the
// first case.
QString AppSettings::Impl::GetSettingsString(const QString& key, const HierarchicalFileElement& element)
{
    const auto child = element.GetFirstChild(key);
    if (!child)
    {
        logError(QStringLiteral("Unable to find %1 key in settings").arg(key));
        return QString();
    }
    QString value = child->GetValue();
    if (value.isNull())
        value = QStringLiteral(""); // present but empty
    return value;
}

// Writes to value only on success, so a caller's variable survives a missing key or a text such as
// "1.5", which is no integer. A missing key has already been logged by GetSettingsString; a bad
// number is logged here.
bool AppSettings::Impl::GetSettingsInt(const QString& key, const HierarchicalFileElement& element, int* value)
{
    const QString text = GetSettingsString(key, element);
    if (text.isNull())
        return false;
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (!ok)
    {
        logError(QStringLiteral("Unable to parse settings %1 value %2 as integer").arg(key, text));
        return false;
    }
    if (value != nullptr)
        *value = number;
    return true;
}

// Accepts the words true and false in any case and nothing else, so "1" is logged and refused. As
// with the integers, value is left alone on failure.
bool AppSettings::Impl::GetSettingsBool(const QString& key, const HierarchicalFileElement& element, bool* value)
{
    const QString text = GetSettingsString(key, element);
    if (text.isNull())
        return false;
    bool result = false;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        result = true;
    else if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        result = false;
    else
    {
        logError(QStringLiteral("Unable to parse settings %1 value %2 as bool").arg(key, text));
        return false;
    }
    if (value != nullptr)
        *value = result;
    return true;
}

// Settings that the file lacks or gives wrongly keep the value they had before the call. The
// listed windows are the exception: once the root element is accepted, their records are built
// anew from defaults.
void AppSettings::Impl::Load()
{
    // The setters below can emit settingsChanged, and a save at that point would overwrite the
    // file with half-loaded settings.
    m_loading = true;
    const QString path = SettingsFilePath();
    // The findings of an earlier load are cleared, so that KeepUnreadableFile reports on this one
    // only.
    m_unreadableFile = false;
    m_nothingReset = false;
    m_lostRecords.clear();
    if (!QFileInfo::exists(path))
    {
        // The first start: nothing has been saved yet, which is no error.
        DuskwingLogger::instance()->log(LogLevel::Info,
                                        QStringLiteral("No settings file %1 yet: the defaults are used").arg(path));
        m_loading = false;
        return;
    }
    // One damaged record costs that record only; text between records costs none.
    std::vector<HierarchicalFile::SkippedRecord> skipped;
    bool textLeftOut = false;
    const auto file = HierarchicalFile::CreateFromFileSkippingDamagedRecords(path, &skipped, &textLeftOut);
    for (const HierarchicalFile::SkippedRecord& record : skipped)
    {
        const QString name = ShownRecordName(record.name);
        logError(QStringLiteral("Settings record %1 could not be read (%2) and was skipped").arg(name, record.reason));
        m_lostRecords << name;
    }
    // A refused file, a skipped record or left-out text each make the file one to keep, since the
    // next save would lose what was not read. Only when left-out text is the sole finding is
    // m_nothingReset set, and then the user need not be told of lost settings.
    if (!file || !skipped.empty() || textLeftOut)
        m_unreadableFile = true;
    m_nothingReset = file && skipped.empty() && textLeftOut;
    if (!file)
    {
        logError(QStringLiteral("Unable to read settings file"));
    }
    else
    {
        const auto root = file->GetTopLevelElement();
        // A well-formed document with another root holds no usable settings. It is treated like a
        // refused file, which also withdraws a nothing-reset finding made above.
        if (root->GetName() != QLatin1String("Settings"))
        {
            logError(QStringLiteral("Unable to find %1 element in settings").arg(QStringLiteral("Settings")));
            m_unreadableFile = true;
            m_nothingReset = false;
        }
        else
        {
            LoadWindowSettings(*root);
            // A missing category is passed over without a log entry, whereas a key missing inside
            // a category that is present is logged.
            if (const auto logging = root->GetFirstChild(QStringLiteral("Logging")))
                LoadLoggingSettings(*logging);
            if (const auto ui = root->GetFirstChild(QStringLiteral("UI")))
                LoadUiSettings(*ui);
            if (const auto units = root->GetFirstChild(QStringLiteral("Units")))
                LoadUnitSettings(*units);
            if (const auto dsp = root->GetFirstChild(QStringLiteral("DspLink")))
                LoadDspLinkSettings(*dsp);
        }
    }
    m_loading = false;
}

void AppSettings::Impl::LoadWindowSettings(const HierarchicalFileElement& root)
{
    for (const char* name : WindowNames)
    {
        const QString objName = QString::fromLatin1(name);
        // Each record starts from defaults, so a key that is missing or unreadable costs that
        // value only. The record is stored even without an element in the file, and the next save
        // then writes it.
        WindowSettings settings;
        settings.setObjectName(objName);
        if (const auto element = root.GetFirstChild(objName))
        {
            int number = 0;
            bool flag = false;
            if (GetSettingsInt(QStringLiteral("ScreenNumber"), *element, &number))
                settings.setScreenNumber(number);
            const QString config = GetSettingsString(QStringLiteral("ScreenConfig"), *element);
            if (!config.isNull())
                settings.setScreenConfig(config);
            if (GetSettingsInt(QStringLiteral("ScreenXPosition"), *element, &number))
                settings.setX(number);
            if (GetSettingsInt(QStringLiteral("ScreenYPosition"), *element, &number))
                settings.setY(number);
            if (GetSettingsBool(QStringLiteral("ScreenIsMaximized"), *element, &flag))
                settings.setIsMaximized(flag);
        }
        m_windows[objName] = settings;
    }
}

void AppSettings::Impl::LoadLoggingSettings(const HierarchicalFileElement& category)
{
    const QString folder = GetSettingsString(QStringLiteral("LoggingPath"), category);
    if (!folder.isNull())
        m_logging->setLogFilePath(folder);
    int files = 0;
    if (GetSettingsInt(QStringLiteral("LogFilesToKeep"), category, &files))
    {
        // Zero is accepted as a number of files; a negative number is logged and the present one
        // stays.
        if (files >= 0)
            m_logging->setLogFilesToKeep(files);
        else
            logError(QStringLiteral("Unable to parse settings %1 value %2 as number of log files")
                         .arg(QStringLiteral("LogFilesToKeep"))
                         .arg(files));
    }
    bool window = false;
    if (GetSettingsBool(QStringLiteral("LogWindowEnabled"), category, &window))
        m_logging->setLoggingWindowEnabled(window);
    const QString level = GetSettingsString(QStringLiteral("LogLevel"), category);
    if (!level.isNull())
    {
        // "off" is a level; any other text that names none (a typo such as "warn")
        // must not turn logging off unnoticed.
        const QByteArray name = level.toUtf8();
        const LogLevel::LogLevelType value = LogLevel::get(name.constData());
        const bool namesOff = level.compare(QLatin1String(LogLevel::get(LogLevel::Off)), Qt::CaseInsensitive) == 0;
        if (value != LogLevel::Off || namesOff)
            m_logging->setLoggingLevel(value);
        else
            logError(QStringLiteral("Unable to parse settings %1 value %2 as log level")
                         .arg(QStringLiteral("LogLevel"), level));
    }
}

void AppSettings::Impl::LoadUiSettings(const HierarchicalFileElement& category)
{
    const QString theme = GetSettingsString(QStringLiteral("Theme"), category);
    if (!theme.isNull())
    {
        // Starts from the current theme, and the setter runs only if the text names a theme; an
        // unknown text changes nothing. The toolbar position below follows the same pattern.
        UiTypes::UiTheme value = m_ui->getTheme();
        if (UiTypes::themeFromString(theme, &value))
            m_ui->setTheme(value);
        else
            logError(QStringLiteral("Unable to parse settings %1 value %2 as theme").arg(QStringLiteral("Theme"), theme));
    }
    const QString position = GetSettingsString(QStringLiteral("ToolbarPosition"), category);
    if (!position.isNull())
    {
        UiTypes::ToolbarPosition value = m_ui->getToolbarPosition();
        if (UiTypes::toolbarPositionFromString(position, &value))
            m_ui->setToolbarPosition(value);
        else
            logError(QStringLiteral("Unable to parse settings %1 value %2 as toolbar position")
                         .arg(QStringLiteral("ToolbarPosition"), position));
    }
}

// The two units are read independently, so an unknown measurement text does not keep the
// temperature unit from being taken over.
void AppSettings::Impl::LoadUnitSettings(const HierarchicalFileElement& category)
{
    const QString measurement = GetSettingsString(QStringLiteral("Measurement"), category);
    if (!measurement.isNull())
    {
        UnitSettings::MeasurementType value = m_units->getMeasurementUnits();
        if (UnitSettings::measurementUnitsFromString(measurement, &value))
            m_units->setMeasurementUnits(value);
        else
            logError(QStringLiteral("Unable to parse settings %1 value %2 as measurement units")
                         .arg(QStringLiteral("Measurement"), measurement));
    }
    const QString temperature = GetSettingsString(QStringLiteral("Temperature"), category);
    if (!temperature.isNull())
    {
        UnitSettings::TemperatureType value = m_units->getTemperatureUnits();
        if (UnitSettings::temperatureUnitsFromString(temperature, &value))
            m_units->setTemperatureUnits(value);
        else
            logError(QStringLiteral("Unable to parse settings %1 value %2 as temperature units")
                         .arg(QStringLiteral("Temperature"), temperature));
    }
}

void AppSettings::Impl::LoadDspLinkSettings(const HierarchicalFileElement& category)
{
    int port = 0;
    if (!GetSettingsInt(QStringLiteral("Port"), category, &port))
        return;
    // The range is checked while the number is still an int: narrowed to 16 bits first, 70000
    // would pass as port 4464 and 65536 would become 0, which SetDspPort refuses.
    if (port < 1 || port > 65535)
    {
        logError(QStringLiteral("Settings Port value %1 is no TCP port").arg(port));
        return;
    }
    m_dspPort = static_cast<quint16>(port);
}

// Passes on a null result when the parent refuses the name. WriteFile drops the record in that
// case for windows, and for the fixed categories leaves it to AddKeyValue to notice.
AppSettings::Impl::ElementPtr AppSettings::Impl::AddSettingsCategory(const QString& name,
                                                                     HierarchicalFileElement& parent)
{
    return parent.CreateChildElement(name);
}

// Treats a null parent like a refused element: it logs and throws bad_alloc, which Save catches.
// WriteFile can therefore hand over a category without checking it first, and no incomplete
// document gets as far as being stored.
AppSettings::Impl::ElementPtr AppSettings::Impl::AddKeyValue(const QString& key, const QString& value,
                                                             HierarchicalFileElement* parent)
{
    ElementPtr element = parent != nullptr ? parent->CreateChildElement(key) : nullptr;
    if (!element)
    {
        const std::bad_alloc failure;
        DuskwingLogger::instance()->logStdEx(failure, SourceFile, "AddKeyValue", __LINE__);
        throw failure;
    }
    element->SetValue(value);
    return element;
}

// The result tells whether settings may have been reset, not whether the move worked: a damaged
// record gives true even if the file could not be moved, and keptAs is then empty. After a
// successful move the flag is cleared, so a second call returns false.
bool AppSettings::Impl::KeepUnreadableFile(QString* keptAs, QStringList* lostRecords)
{
    if (!m_unreadableFile)
        return false;
    if (lostRecords != nullptr)
        *lostRecords = m_lostRecords;
    const bool moved = MoveUnreadableFileAside();
    if (moved)
    {
        // Cleared because the file is now out of the way; left set, it could make a later save
        // move a newly written file over the kept copy. After a failed move it stays set, and the
        // next save tries again.
        m_unreadableFile = false;
        // What was read stands in the file at once, so that a session that ends
        // without another save does not start the next one on all defaults.
        Save();
    }
    else
        logError(QStringLiteral("Unable to keep the unreadable settings file as %1.bad").arg(SettingsFilePath()));
    if (keptAs != nullptr)
        *keptAs = moved ? SettingsFilePath() + QStringLiteral(".bad") : QString();
    if (m_nothingReset && moved)
        logError(QStringLiteral("Settings file kept as %1.bad and written again without the text between its "
                                "records; no setting was reset")
                     .arg(SettingsFilePath()));
    return !m_nothingReset;
}

bool AppSettings::Impl::MoveUnreadableFileAside()
{
    const QString path = SettingsFilePath();
    const QString kept = path + QStringLiteral(".bad");
    // With no file there is nothing to preserve, so this counts as success and the save may go
    // ahead.
    if (!QFileInfo::exists(path))
        return true;
    // QFile::rename does not overwrite an existing file, so an older kept copy has to go first.
    // Only the latest unreadable file is therefore kept. If the removal fails, the rename fails
    // too and the caller learns of it.
    if (QFileInfo::exists(kept))
        QFile::remove(kept);
    return QFile::rename(path, kept);
}

void AppSettings::Impl::Save()
{
    if (m_loading)
        return;
    try
    {
        WriteFile();
    }
    catch (const std::bad_alloc&)
    {
        // Logged where the document refused an element; the save stops and the
        // file on disk stays as it was.
    }
}

// Builds the complete document in memory before touching the settings file, so an exception on the
// way leaves the disk unchanged. The element names and value texts written here must match those
// the Load methods look for, or a setting is lost at the next start.
void AppSettings::Impl::WriteFile()
{
    const QString folder = SettingsFolder();
    // On a first start the folder may not exist; mkpath also creates missing parent folders.
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
    {
        logError(QStringLiteral("Unable to create folder %1 for settings file").arg(folder));
        return;
    }

    HierarchicalFile file;
    const auto root = file.CreateChildElement(QStringLiteral("Settings"));
    if (!root)
    {
        const std::bad_alloc failure;
        DuskwingLogger::instance()->logStdEx(failure, SourceFile, "Save", __LINE__);
        throw failure;
    }
    root->AddAttribute(QStringLiteral("Version"), QStringLiteral("1"));

    // The loop has no increment of its own because a record may be erased on the way: erase
    // already returns the next entry, and the normal path moves on by hand.
    for (auto entry = m_windows.begin(); entry != m_windows.end();)
    {
        const WindowSettings& window = entry->second;
        const auto element = AddSettingsCategory(entry->first, *root);
        if (!element)
        {
            // A window name that is no element name can never be written; keeping
            // the record would fail every later save.
            logError(QStringLiteral("Window settings %1 dropped: the name cannot be stored").arg(entry->first));
            entry = m_windows.erase(entry);
            continue;
        }
        // Moving the iterator on leaves the window reference valid, as it refers to the stored
        // record and not to the iterator.
        ++entry;
        AddKeyValue(QStringLiteral("ScreenNumber"), QString::number(window.screenNumber()), element.get());
        AddKeyValue(QStringLiteral("ScreenConfig"), window.screenConfig(), element.get());
        AddKeyValue(QStringLiteral("ScreenXPosition"), QString::number(window.x()), element.get());
        AddKeyValue(QStringLiteral("ScreenYPosition"), QString::number(window.y()), element.get());
        AddKeyValue(QStringLiteral("ScreenIsMaximized"), BoolToString(window.isMaximized()), element.get());
    }

    const auto logging = AddSettingsCategory(QStringLiteral("Logging"), *root);
    AddKeyValue(QStringLiteral("LoggingPath"), m_logging->getLogFilePath(), logging.get());
    AddKeyValue(QStringLiteral("LogFilesToKeep"), QString::number(m_logging->getLogFilesToKeep()), logging.get());
    // The level is written by name, as LoadLoggingSettings expects, and not as a number.
    AddKeyValue(QStringLiteral("LogLevel"), QString::fromLatin1(LogLevel::get(m_logging->getLoggingLevel())),
                logging.get());
    AddKeyValue(QStringLiteral("LogWindowEnabled"), BoolToString(m_logging->getLoggingWindowEnabled()),
                logging.get());

    const auto ui = AddSettingsCategory(QStringLiteral("UI"), *root);
    AddKeyValue(QStringLiteral("ToolbarPosition"), UiTypes::toolbarPositionToString(m_ui->getToolbarPosition()),
                ui.get());
    AddKeyValue(QStringLiteral("Theme"), UiTypes::themeToString(m_ui->getTheme()), ui.get());

    const auto units = AddSettingsCategory(QStringLiteral("Units"), *root);
    AddKeyValue(QStringLiteral("Measurement"), UnitSettings::measurementUnitsToString(m_units->getMeasurementUnits()),
                units.get());
    AddKeyValue(QStringLiteral("Temperature"), UnitSettings::temperatureUnitsToString(m_units->getTemperatureUnits()),
                units.get());

    const auto dsp = AddSettingsCategory(QStringLiteral("DspLink"), *root);
    AddKeyValue(QStringLiteral("Port"), QString::number(m_dspPort), dsp.get());

    // This comes after the document is complete, so that a failed build does not move the old file
    // away with nothing to replace it. If the move fails, nothing is stored, because storing would
    // destroy the only copy of the unread content.
    if (m_unreadableFile)
    {
        if (!MoveUnreadableFileAside())
        {
            logError(QStringLiteral("Unable to write settings file"));
            return;
        }
        m_unreadableFile = false;
    }
    // A failed store is only logged; the settings in memory stay as they are, and the next save
    // writes all of them again.
    if (!file.Store(SettingsFilePath()))
        logError(QStringLiteral("Unable to write settings file"));
}

} // namespace orvale
