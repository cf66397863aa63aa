/*
 * Checks how the application settings are read from an XML file, changed in memory and written
 * back. Tests build an AppSettings::Impl, which loads the file at settingsPath() on construction,
 * and then compare its getters, the bytes on disk and the captured log lines. Interface, unit,
 * window and port changes save at once, while logging changes and removed window records wait for
 * the next save. When a file or a record in it cannot be read, defaults stand in and the original
 * bytes end up in a .bad file beside the settings.
 */
#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/AppSettingsImpl.h"
#include "support/SettingsTestFolder.h"
#include "support/LogCapture.h"
#include "support/ReadOnlyFolder.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

using namespace orvale;
using orvale::test::LogCapture;

namespace {

// Works on the implementation object instead of the singleton, so each test can start from the
// file as it lies on disk and can load it as often as it needs.
class AppSettingsTest : public test::SettingsTestFolder
{
protected:
    // Constructing the object reads the file, so a second call acts like a restart of the program:
    // it sees only what was really saved.
    std::unique_ptr<AppSettings::Impl> load() { return std::make_unique<AppSettings::Impl>(); }
};

WindowSettings window(const QString& name, int screen, const QString& config, int x, int y, bool maximized)
{
    WindowSettings w;
    w.setObjectName(name);
    w.setScreenNumber(screen);
    w.setScreenConfig(config);
    w.setX(x);
    w.setY(y);
    w.setIsMaximized(maximized);
    return w;
}

// The name is a parameter because there are two kinds of default. A known window that was absent
// from a file that was read comes back under its own name; without a record in memory the answer
// has an empty name.
void expectDefaultWindow(const WindowSettings& w, const QString& name)
{
    EXPECT_EQ(w.objectName(), name);
    EXPECT_EQ(w.screenNumber(), 0);
    EXPECT_EQ(w.screenConfig(), "");
    EXPECT_EQ(w.x(), -1);
    EXPECT_EQ(w.y(), -1);
    EXPECT_TRUE(w.isMaximized());
}

} // namespace

TEST_F(AppSettingsTest, MissingFileGivesDefaultsAndWritesNothing)
{
    // The capture has to exist before load(), because the messages are logged while the object is
    // being constructed.
    LogCapture capture;
    auto settings = load();
    // A first start is no error: the log says so at the information level.
    EXPECT_TRUE(capture.contains("(I): No settings file " + settingsPath().toStdString() + " yet: the defaults are used"));
    EXPECT_FALSE(capture.contains("(E): "));

    EXPECT_EQ(settings->GetLoggingSettings()->getLoggingLevel(), LogLevel::Error);
    EXPECT_FALSE(settings->GetLoggingSettings()->getLoggingWindowEnabled());
    EXPECT_EQ(settings->GetLoggingSettings()->getLogFilesToKeep(), 10);
    // The default log folder is derived from the settings folder, so it moves along with it.
    EXPECT_EQ(settings->GetLoggingSettings()->getLogFilePath(), folder() + "/Logs");
    EXPECT_EQ(settings->GetUiSettings()->getToolbarPosition(), UiTypes::Top);
    EXPECT_EQ(settings->GetUiSettings()->getTheme(), UiTypes::Day);
    EXPECT_EQ(settings->GetUnitSettings()->getMeasurementUnits(), UnitSettings::Metric);
    EXPECT_EQ(settings->GetUnitSettings()->getTemperatureUnits(), UnitSettings::Celsius);
    // No record was read, so even the known windows answer with the nameless default.
    expectDefaultWindow(settings->GetWindowSettings("orvale__MainWindow"), "");
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));
}

// Fixes the file format byte for byte: element order, indentation and spelling. Changing any of
// them breaks this test even if the file could still be read.
TEST_F(AppSettingsTest, WritesTheDocumentedLayout)
{
    auto settings = load();
    // None of these four logging setters saves by itself. Their values reach the file with the
    // window and theme changes that follow.
    settings->GetLoggingSettings()->setLogFilePath("/var/log/halvard");
    settings->GetLoggingSettings()->setLoggingLevel(LogLevel::Info);
    settings->GetLoggingSettings()->setLogFilesToKeep(3);
    settings->GetLoggingSettings()->setLoggingWindowEnabled(true);
    // Recorded in another order than they are written.
    settings->SetWindowSettings(window("orvale__SettingsPage", 1, "0;0;1920;1080", 10, 20, false));
    settings->SetWindowSettings(window("orvale__MainWindow", 0, "", -5, 7, true));
    settings->SetWindowSettings(window("orvale__AboutDialog", 2, "1920;0;2560;1440", 100, 200, false));
    settings->GetUiSettings()->setTheme(UiTypes::Night);

    // Windows come out as AboutDialog, MainWindow, SettingsPage whatever order they were recorded
    // in. An empty screen configuration is written as a start and an end tag, and values that were
    // never set, such as the port 10003, are written with their defaults.
    const QByteArray expected =
        "<Settings Version=\"1\">\n"
        "    <orvale__AboutDialog>\n"
        "        <ScreenNumber>2</ScreenNumber>\n"
        "        <ScreenConfig>1920;0;2560;1440</ScreenConfig>\n"
        "        <ScreenXPosition>100</ScreenXPosition>\n"
        "        <ScreenYPosition>200</ScreenYPosition>\n"
        "        <ScreenIsMaximized>false</ScreenIsMaximized>\n"
        "    </orvale__AboutDialog>\n"
        "    <orvale__MainWindow>\n"
        "        <ScreenNumber>0</ScreenNumber>\n"
        "        <ScreenConfig></ScreenConfig>\n"
        "        <ScreenXPosition>-5</ScreenXPosition>\n"
        "        <ScreenYPosition>7</ScreenYPosition>\n"
        "        <ScreenIsMaximized>true</ScreenIsMaximized>\n"
        "    </orvale__MainWindow>\n"
        "    <orvale__SettingsPage>\n"
        "        <ScreenNumber>1</ScreenNumber>\n"
        "        <ScreenConfig>0;0;1920;1080</ScreenConfig>\n"
        "        <ScreenXPosition>10</ScreenXPosition>\n"
        "        <ScreenYPosition>20</ScreenYPosition>\n"
        "        <ScreenIsMaximized>false</ScreenIsMaximized>\n"
        "    </orvale__SettingsPage>\n"
        "    <Logging>\n"
        "        <LoggingPath>/var/log/halvard</LoggingPath>\n"
        "        <LogFilesToKeep>3</LogFilesToKeep>\n"
        "        <LogLevel>info</LogLevel>\n"
        "        <LogWindowEnabled>true</LogWindowEnabled>\n"
        "    </Logging>\n"
        "    <UI>\n"
        "        <ToolbarPosition>Top</ToolbarPosition>\n"
        "        <Theme>Night</Theme>\n"
        "    </UI>\n"
        "    <Units>\n"
        "        <Measurement>Metric</Measurement>\n"
        "        <Temperature>C</Temperature>\n"
        "    </Units>\n"
        "    <DspLink>\n"
        "        <Port>10003</Port>\n"
        "    </DspLink>\n"
        "</Settings>\n";
    EXPECT_EQ(readFile(settingsPath()), expected);
}

TEST_F(AppSettingsTest, EveryThemeToolbarAndUnitValueSurvivesARoundTrip)
{
    // The four low bits pick theme, toolbar, measurement and temperature. Combination 5 is binary
    // 0101: theme 1, toolbar 0, measurement 1, temperature 0. Sixteen passes thus cover every mix
    // of the two-valued settings.
    for (int combination = 0; combination < 16; ++combination)
    {
        const auto theme = static_cast<UiTypes::UiTheme>(combination & 1);
        const auto toolbar = static_cast<UiTypes::ToolbarPosition>((combination >> 1) & 1);
        const auto measurement = static_cast<UnitSettings::MeasurementType>((combination >> 2) & 1);
        const auto temperature = static_cast<UnitSettings::TemperatureType>((combination >> 3) & 1);
        // Five levels rotate through the sixteen passes, so each one is written and read at least
        // three times.
        const auto level = static_cast<LogLevel::LogLevelType>(combination % 5);
        {
            // The block ends the life of the writing object before the file is read again, so the
            // values below can only come from disk. From the second pass on it starts with what
            // the pass before left there.
            auto settings = load();
            settings->GetUiSettings()->setTheme(theme);
            settings->GetUiSettings()->setToolbarPosition(toolbar);
            settings->GetUnitSettings()->setMeasurementUnits(measurement);
            settings->GetUnitSettings()->setTemperatureUnits(temperature);
            settings->GetLoggingSettings()->setLoggingLevel(level);
            settings->GetLoggingSettings()->setLogFilesToKeep(combination);
            settings->GetLoggingSettings()->setLoggingWindowEnabled(combination % 3 == 0);
            // Pass 5 stores an empty path, which must come back empty and not turn into the
            // default Logs folder.
            settings->GetLoggingSettings()->setLogFilePath(combination == 5 ? "" : QString("logs %1").arg(combination));
            // This call has to stay last. It saves at once and so carries the logging values,
            // which do not save themselves, into the file. The x position runs from -8 to 7 to
            // cover negative numbers.
            settings->SetWindowSettings(window("orvale__MainWindow", combination, "0;0;800;600", combination - 8, 4, combination % 2 == 0));
        }
        auto reread = load();
        EXPECT_EQ(reread->GetUiSettings()->getTheme(), theme) << combination;
        EXPECT_EQ(reread->GetUiSettings()->getToolbarPosition(), toolbar) << combination;
        EXPECT_EQ(reread->GetUnitSettings()->getMeasurementUnits(), measurement) << combination;
        EXPECT_EQ(reread->GetUnitSettings()->getTemperatureUnits(), temperature) << combination;
        EXPECT_EQ(reread->GetLoggingSettings()->getLoggingLevel(), level) << combination;
        EXPECT_EQ(reread->GetLoggingSettings()->getLogFilesToKeep(), combination);
        EXPECT_EQ(reread->GetLoggingSettings()->getLoggingWindowEnabled(), combination % 3 == 0);
        EXPECT_EQ(reread->GetLoggingSettings()->getLogFilePath(), combination == 5 ? "" : QString("logs %1").arg(combination));
        const WindowSettings w = reread->GetWindowSettings("orvale__MainWindow");
        EXPECT_EQ(w.objectName(), "orvale__MainWindow");
        EXPECT_EQ(w.screenNumber(), combination);
        EXPECT_EQ(w.screenConfig(), "0;0;800;600");
        EXPECT_EQ(w.x(), combination - 8);
        EXPECT_EQ(w.y(), 4);
        EXPECT_EQ(w.isMaximized(), combination % 2 == 0);
        // The two windows the file did not hold come back as named defaults.
        expectDefaultWindow(reread->GetWindowSettings("orvale__AboutDialog"), "orvale__AboutDialog");
        expectDefaultWindow(reread->GetWindowSettings("orvale__SettingsPage"), "orvale__SettingsPage");
    }
}

// A value that cannot be read costs only itself: it is logged, its default stays, and the fields
// around it are still taken.
TEST_F(AppSettingsTest, ReadingIsLenientAboutCaseAndSkipsBadValues)
{
    writeSettings("<Settings>\n"
                  "  <Units><Measurement>imperial</Measurement></Units>\n"
                  "  <UI><Theme>night</Theme><ToolbarPosition>Sideways</ToolbarPosition></UI>\n"
                  "  <Logging>\n"
                  "    <LogLevel>WARNING</LogLevel><LogFilesToKeep>ten</LogFilesToKeep>\n"
                  "    <LoggingPath/><LogWindowEnabled>TRUE</LogWindowEnabled>\n"
                  "  </Logging>\n"
                  "  <orvale__AboutDialog><ScreenXPosition>12</ScreenXPosition><ScreenIsMaximized>yes</ScreenIsMaximized></orvale__AboutDialog>\n"
                  "</Settings>\n");
    // Placed after the file is written and before load(), so the log holds just the messages of
    // this one read.
    LogCapture capture;
    auto settings = load();

    EXPECT_EQ(settings->GetUnitSettings()->getMeasurementUnits(), UnitSettings::Imperial);
    EXPECT_EQ(settings->GetUnitSettings()->getTemperatureUnits(), UnitSettings::Celsius);
    EXPECT_EQ(settings->GetUiSettings()->getTheme(), UiTypes::Night);
    EXPECT_EQ(settings->GetUiSettings()->getToolbarPosition(), UiTypes::Top);
    EXPECT_EQ(settings->GetLoggingSettings()->getLoggingLevel(), LogLevel::Warning);
    EXPECT_EQ(settings->GetLoggingSettings()->getLogFilesToKeep(), 10);
    // An element that is present but empty sets an empty path. Only a missing element would leave
    // the default folder.
    EXPECT_EQ(settings->GetLoggingSettings()->getLogFilePath(), "");
    EXPECT_TRUE(settings->GetLoggingSettings()->getLoggingWindowEnabled());

    // The record survives its bad fields: x is read as 12, the missing y keeps -1, and "yes" is no
    // boolean, so maximized stays at its default true.
    const WindowSettings about = settings->GetWindowSettings("orvale__AboutDialog");
    EXPECT_EQ(about.x(), 12);
    EXPECT_EQ(about.y(), -1);
    EXPECT_TRUE(about.isMaximized());
    expectDefaultWindow(settings->GetWindowSettings("orvale__MainWindow"), "orvale__MainWindow");

    // Bad values are reported with key and text. A key missing inside an element that is present,
    // like Temperature in Units or ScreenYPosition in the window, is reported as well.
    for (const char* message : {
             "(E): Unable to parse settings ToolbarPosition value Sideways as toolbar position",
             "(E): Unable to parse settings LogFilesToKeep value ten as integer",
             "(E): Unable to parse settings ScreenIsMaximized value yes as bool",
             "(E): Unable to find Temperature key in settings",
             "(E): Unable to find ScreenYPosition key in settings",
         })
        EXPECT_TRUE(capture.contains(message)) << message;
    // A missing window element or category is not reported.
    EXPECT_FALSE(capture.contains("orvale__MainWindow"));
    // Reading never writes.
    EXPECT_FALSE(QFileInfo::exists(folder() + "/Settings.xml.bad"));
}

TEST_F(AppSettingsTest, DspPortIsReadKeptWithinRangeAndSaved)
{
    struct Case
    {
        const char* file;   // the DspLink element, or nothing
        quint16 port;       // the port read
        const char* logged; // an error line, or nullptr
    };
    // 65535 is the largest port and must be taken, while 0, 65536 and -1 fall back to 10003. The
    // range has to be checked before narrowing to quint16, where 65536 would become 0 and -1 would
    // become 65535.
    const Case cases[] = {
        {"", 10003, nullptr},
        {"<DspLink><Port>49152</Port></DspLink>", 49152, nullptr},
        {"<DspLink><Port>65535</Port></DspLink>", 65535, nullptr},
        {"<DspLink><Port>0</Port></DspLink>", 10003, "(E): Settings Port value 0 is no TCP port"},
        {"<DspLink><Port>65536</Port></DspLink>", 10003, "(E): Settings Port value 65536 is no TCP port"},
        {"<DspLink><Port>-1</Port></DspLink>", 10003, "(E): Settings Port value -1 is no TCP port"},
        {"<DspLink><Port>port</Port></DspLink>", 10003, "(E): Unable to parse settings Port value port as integer"},
        {"<DspLink/>", 10003, "(E): Unable to find Port key in settings"},
    };
    for (const Case& c : cases)
    {
        writeSettings(QByteArray("<Settings>") + c.file + "</Settings>");
        // A fresh capture for each case keeps one case's message from satisfying the next.
        LogCapture capture;
        auto settings = load();
        EXPECT_EQ(settings->GetDspPort(), c.port) << c.file;
        // Cases without an expected line check only the port.
        if (c.logged != nullptr)
        {
            EXPECT_TRUE(capture.contains(c.logged)) << c.file;
        }
    }

    auto settings = load();
    settings->SetDspPort(12345);
    EXPECT_TRUE(readFile(settingsPath()).contains("<Port>12345</Port>"));
    // Port 0 is refused by the setter too: the value in memory and the one in the file both stay
    // at 12345.
    settings->SetDspPort(0);
    EXPECT_EQ(settings->GetDspPort(), 12345);
    EXPECT_EQ(load()->GetDspPort(), 12345);
}

// Loads several files into one living object, where a value that cannot be parsed leaves what the
// object already held, not necessarily the default.
TEST_F(AppSettingsTest, UnknownLevelAndUnknownThemeKeepThePreviousValue)
{
    writeSettings("<Settings><UI><Theme>Night</Theme></UI></Settings>");
    auto settings = load();
    ASSERT_EQ(settings->GetUiSettings()->getTheme(), UiTypes::Night);

    writeSettings("<Settings><UI><Theme>Dusk</Theme></UI><Logging><LogLevel>trace</LogLevel></Logging></Settings>");
    LogCapture capture;
    // Night was read from the first file, so "Dusk" leaves Night in place. The log level was never
    // read successfully, so after "trace" it is still the initial Error.
    settings->Load();
    EXPECT_EQ(settings->GetUiSettings()->getTheme(), UiTypes::Night);
    EXPECT_EQ(settings->GetLoggingSettings()->getLoggingLevel(), LogLevel::Error);
    EXPECT_TRUE(capture.contains("(E): Unable to parse settings Theme value Dusk as theme"));
    EXPECT_TRUE(capture.contains("(E): Unable to parse settings LogLevel value trace as log level"));

    writeSettings("<Settings><UI><Theme>day</Theme></UI></Settings>");
    // A readable value does replace the earlier one, here in lower case.
    settings->Load();
    EXPECT_EQ(settings->GetUiSettings()->getTheme(), UiTypes::Day);
    // Loading is not a change that saves.
    EXPECT_EQ(readFile(settingsPath()), "<Settings><UI><Theme>day</Theme></UI></Settings>");
}

TEST_F(AppSettingsTest, ChangesSignalThenSaveAtOnce)
{
    auto settings = load();
    std::vector<std::string> events;
    UiSettings* ui = settings->GetUiSettings();
    UnitSettings* units = settings->GetUnitSettings();
    QObject::connect(ui, &UiSettings::themeChanged, [&] { events.push_back("theme"); });
    QObject::connect(ui, &UiSettings::toolbarPositionChanged, [&] { events.push_back("toolbar"); });
    // Looks at the disk from inside the signal, which shows that the save is already done when
    // this listener hears settingsChanged.
    QObject::connect(ui, &UiSettings::settingsChanged, [&] {
        events.push_back("ui settings, file " + std::string(QFileInfo::exists(settingsPath()) ? "present" : "absent"));
    });
    QObject::connect(units, &UnitSettings::temperatureUnitsChanged, [&] { events.push_back("temperature"); });
    QObject::connect(units, &UnitSettings::measurementUnitsChanged, [&] { events.push_back("measurement"); });
    QObject::connect(units, &UnitSettings::settingsChanged, [&] { events.push_back("unit settings"); });

    // Setting the value that is already held emits nothing and does not create the file.
    ui->setTheme(UiTypes::Day); // unchanged
    units->setMeasurementUnits(UnitSettings::Metric);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));

    ui->setTheme(UiTypes::Night);
    // The specific signal comes first, then settingsChanged. A themeChanged listener therefore
    // should not count on the file being up to date.
    EXPECT_EQ(events, (std::vector<std::string>{"theme", "ui settings, file present"}));
    EXPECT_TRUE(readFile(settingsPath()).contains("<Theme>Night</Theme>"));

    events.clear();
    units->setTemperatureUnits(UnitSettings::Fahrenheit);
    ui->setToolbarPosition(UiTypes::Right);
    units->setMeasurementUnits(UnitSettings::Imperial);
    // The same pair appears for each of the three changes, in the order of the calls, so two
    // changes are never merged into one general signal.
    EXPECT_EQ(events, (std::vector<std::string>{"temperature", "unit settings", "toolbar", "ui settings, file present",
                                                "measurement", "unit settings"}));
    const QByteArray file = readFile(settingsPath());
    EXPECT_TRUE(file.contains("<Temperature>F</Temperature>"));
    EXPECT_TRUE(file.contains("<ToolbarPosition>Right</ToolbarPosition>"));
    EXPECT_TRUE(file.contains("<Measurement>Imperial</Measurement>"));

    // Logging setters and removing a window record wait for the next save.
    settings->GetLoggingSettings()->setLogFilesToKeep(77);
    settings->RemoveWindowSettings("orvale__MainWindow");
    // The file still holds the old count of log files, although the new one is already in memory.
    EXPECT_FALSE(readFile(settingsPath()).contains("77"));
    // Any saving change writes the complete settings, so this one also brings the pending 77 to
    // disk.
    ui->setTheme(UiTypes::Day);
    EXPECT_TRUE(readFile(settingsPath()).contains("<LogFilesToKeep>77</LogFilesToKeep>"));
}

TEST_F(AppSettingsTest, WindowRecordsAreReplacedByName)
{
    auto settings = load();
    settings->SetWindowSettings(window("orvale__MainWindow", 1, "a", 1, 1, false));
    settings->SetWindowSettings(window("orvale__MainWindow", 2, "b", 2, 2, true));
    const WindowSettings w = settings->GetWindowSettings("orvale__MainWindow");
    EXPECT_EQ(w.screenNumber(), 2);
    EXPECT_EQ(w.screenConfig(), "b");
    // The second record with the same name took the place of the first. Two elements of one name
    // would make the next read ambiguous.
    EXPECT_EQ(readFile(settingsPath()).count("<orvale__MainWindow>"), 1);

    settings->RemoveWindowSettings("orvale__MainWindow");
    settings->RemoveWindowSettings("never stored");
    // After removal no record is left in memory, so the answer is the nameless default. Removing
    // an unknown name just before had no effect.
    expectDefaultWindow(settings->GetWindowSettings("orvale__MainWindow"), "");
}

// A damaged file must survive until its content has been put aside. Loading leaves it in place,
// and the first save moves the content to .bad before writing the new settings.
TEST_F(AppSettingsTest, UnreadableFileIsKeptAsBadBeforeFirstSave)
{
    struct Case { const char* name; QByteArray content; const char* message; };
    // The last case nests 30000 elements inside a valid root. Reading must give up on that record
    // with a message instead of recursing until the stack runs out.
    const Case cases[] = {
        {"syntax error", "<Settings><UI><Theme>Night</UI>", "Unable to read settings file"},
        {"other root", "<Project Version=\"1\"/>", "Unable to find Settings element in settings"},
        {"empty file", "", "Unable to read settings file"},
        {"nested too deep", "<Settings>" + QByteArray("<UI>").repeated(30000) + QByteArray("</UI>").repeated(30000)
                                + "</Settings>",
         "Settings record UI could not be read"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QFile::remove(settingsPath());
        writeSettings(c.content);
        {
            // A .bad file from an earlier incident already exists. It has to give way to the newer
            // damaged content, or the save would lose the bytes just found unreadable.
            QFile old(settingsPath() + ".bad");
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an older bad file");
        }
        LogCapture capture;
        auto settings = load();
        EXPECT_TRUE(capture.contains(std::string("(E): ") + c.message));
        EXPECT_EQ(settings->GetUiSettings()->getTheme(), UiTypes::Day);
        EXPECT_EQ(readFile(settingsPath()), c.content); // loading alone keeps it

        // The defaults hold Day after the failed read, so Night is a real change and triggers the
        // first save.
        settings->GetUiSettings()->setTheme(UiTypes::Night);
        // The kept copy equals the damaged input byte for byte, so it can still be repaired by
        // hand.
        EXPECT_EQ(readFile(settingsPath() + ".bad"), c.content);
        EXPECT_TRUE(readFile(settingsPath()).contains("<Theme>Night</Theme>"));

        // Later saves replace the good file and leave the kept one alone.
        settings->GetUiSettings()->setTheme(UiTypes::Day);
        EXPECT_EQ(readFile(settingsPath() + ".bad"), c.content);
        EXPECT_TRUE(readFile(settingsPath()).contains("<Theme>Day</Theme>"));
    }
}

TEST_F(AppSettingsTest, FailedSaveKeepsOldFileAndValuesInMemory)
{
    auto settings = load();
    settings->GetUiSettings()->setTheme(UiTypes::Night);
    // The bytes of the last good save, for comparison after the failed one.
    const QByteArray saved = readFile(settingsPath());
    ASSERT_TRUE(saved.contains("<Theme>Night</Theme>"));

    LogCapture capture;
    {
        test::ReadOnlyFolder readOnly(folder());
        // Permission bits do not stop every account; a privileged user can write regardless. The
        // test is then skipped, because the save would succeed.
        if (!readOnly.isReadOnly())
            GTEST_SKIP() << "cannot make a folder read-only here";
        // The setter has no way to return the failure: it changes the value, tries to save and
        // reports the error only in the log.
        settings->GetUiSettings()->setTheme(UiTypes::Day);
    }
    EXPECT_TRUE(capture.contains("(E): Unable to write settings file"));
    // The old content must be intact after the failure, so a save may not empty the existing file
    // before the new one is complete.
    EXPECT_EQ(readFile(settingsPath()), saved);
    // Memory and disk differ now. The new theme counts for the running program and is written by
    // the next save that succeeds.
    EXPECT_EQ(settings->GetUiSettings()->getTheme(), UiTypes::Day);
}

TEST_F(AppSettingsTest, FolderThatCannotBeCreatedIsReported)
{
    auto settings = load();
    const QString parent = QFileInfo(folder()).absolutePath();
    // Only the parent folder is made. The settings folder itself must still be missing, so that
    // the save has to create it and fails in the read-only parent.
    ASSERT_TRUE(QDir().mkpath(parent));
    LogCapture capture;
    {
        test::ReadOnlyFolder readOnly(parent);
        if (!readOnly.isReadOnly())
            GTEST_SKIP() << "cannot make a folder read-only here";
        settings->GetUiSettings()->setTheme(UiTypes::Night);
    }
    // The message names the folder and not the file, since the save gives up before it comes to
    // writing.
    EXPECT_TRUE(capture.contains("(E): Unable to create folder " + folder().toStdString() + " for settings file"));
    EXPECT_FALSE(QFileInfo::exists(settingsPath()));
}

TEST_F(AppSettingsTest, WindowRecordWithAnInvalidNameIsDroppedAndSavesGoOn)
{
    auto settings = load();
    LogCapture capture;
    // The record's name becomes an XML element name, and those may not contain spaces. Such a
    // record is given up alone, and the rest of the settings is still written.
    settings->SetWindowSettings(window("not a name", 0, "", 0, 0, true)); // must not throw
    EXPECT_TRUE(capture.contains("(E): Window settings not a name dropped"));
    EXPECT_TRUE(readFile(settingsPath()).contains("<Logging>")); // saved without the record
    // The record is dropped from memory as well, so the nameless default comes back.
    EXPECT_EQ(settings->GetWindowSettings("not a name").objectName(), "");

    // A bad record that stayed in memory would spoil each later save, so a second change checks
    // that saving goes on as usual.
    settings->GetUiSettings()->setTheme(UiTypes::Night);
    EXPECT_TRUE(readFile(settingsPath()).contains("<Theme>Night</Theme>"));
    EXPECT_FALSE(capture.contains("Unable to write settings file"));
}

// The singleton passes its calls on to the same parts the other tests use directly, so only the
// forwarding is checked here.
TEST_F(AppSettingsTest, SingletonForwardsToItsParts)
{
    AppSettings* settings = AppSettings::Instance();
    ASSERT_EQ(settings, AppSettings::Instance());
    ASSERT_NE(settings->GetUiSettings(), nullptr);
    ASSERT_NE(settings->GetUnitSettings(), nullptr);
    ASSERT_NE(settings->GetLoggingSettings(), nullptr);
    expectDefaultWindow(settings->GetWindowSettings("never stored"), "");

    settings->SetWindowSettings(window("orvale__AboutDialog", 3, "x", 1, 2, false));
    EXPECT_EQ(settings->GetWindowSettings("orvale__AboutDialog").screenNumber(), 3);
    EXPECT_TRUE(readFile(settingsPath()).contains("<orvale__AboutDialog>"));
    // The instance outlives this test, so its record is taken out again and does not show up in
    // later users of the singleton.
    settings->RemoveWindowSettings("orvale__AboutDialog");
}

TEST(SettingsTextsTest, TablesConvertBothWaysIgnoringCase)
{
    EXPECT_EQ(UiTypes::toolbarPositionToString(UiTypes::Top), "Top");
    EXPECT_EQ(UiTypes::toolbarPositionToString(UiTypes::Right), "Right");
    EXPECT_EQ(UiTypes::themeToString(UiTypes::Night), "Night");
    EXPECT_EQ(UiTypes::themeToString(UiTypes::Day), "Day");
    EXPECT_EQ(UnitSettings::measurementUnitsToString(UnitSettings::Metric), "Metric");
    EXPECT_EQ(UnitSettings::measurementUnitsToString(UnitSettings::Imperial), "Imperial");
    EXPECT_EQ(UnitSettings::temperatureUnitsToString(UnitSettings::Celsius), "C");
    EXPECT_EQ(UnitSettings::temperatureUnitsToString(UnitSettings::Fahrenheit), "F");
    // A number outside the enumeration gives an empty text instead of reading past the table.
    EXPECT_EQ(UiTypes::themeToString(static_cast<UiTypes::UiTheme>(2)), "");
    EXPECT_EQ(UnitSettings::temperatureUnitsToString(static_cast<UnitSettings::TemperatureType>(-1)), "");

    UiTypes::UiTheme theme = UiTypes::Day;
    EXPECT_TRUE(UiTypes::themeFromString("NIGHT", &theme));
    EXPECT_EQ(theme, UiTypes::Night);
    // A text that is not in the table returns false and leaves the target alone, so theme keeps
    // the Night of the call before. The loader needs this to keep earlier values.
    EXPECT_FALSE(UiTypes::themeFromString("Nite", &theme));
    EXPECT_EQ(theme, UiTypes::Night);
    // "Day" is a known text, but without a target the conversion reports failure and writes
    // nothing.
    EXPECT_FALSE(UiTypes::themeFromString("Day", nullptr));

    UiTypes::ToolbarPosition position = UiTypes::Top;
    EXPECT_TRUE(UiTypes::toolbarPositionFromString("right", &position));
    EXPECT_EQ(position, UiTypes::Right);
    // The empty text matches no entry either.
    EXPECT_FALSE(UiTypes::toolbarPositionFromString("", &position));

    UnitSettings::MeasurementType measurement = UnitSettings::Metric;
    EXPECT_TRUE(UnitSettings::measurementUnitsFromString("IMPERIAL", &measurement));
    EXPECT_EQ(measurement, UnitSettings::Imperial);
    UnitSettings::TemperatureType temperature = UnitSettings::Celsius;
    EXPECT_TRUE(UnitSettings::temperatureUnitsFromString("f", &temperature));
    EXPECT_EQ(temperature, UnitSettings::Fahrenheit);
    EXPECT_FALSE(UnitSettings::temperatureUnitsFromString("Kelvin", &temperature));
    EXPECT_EQ(temperature, UnitSettings::Fahrenheit);
}

// A record that does not parse costs that record only; the file is kept aside whole
// as soon as start-up asks, with the records it lost. Damage outside any record, or
// in more records than can be cut out cleanly, still costs the whole file.
TEST_F(AppSettingsTest, AnUnreadableRecordCostsThatRecordOnlyAndTheFileIsKeptAside)
{
    const QByteArray good = "    <orvale__AboutDialog>\n        <ScreenNumber>1</ScreenNumber>\n"
                            "        <ScreenXPosition>40</ScreenXPosition>\n    </orvale__AboutDialog>\n";
    // The prefix x is never declared, which a namespace-aware XML reader treats as an error for
    // the whole document. With this record cut out, what remains parses again.
    const QByteArray damagedWindow = "    <orvale__MainWindow>\n        <x:ScreenNumber>2</x:ScreenNumber>\n"
                                     "    </orvale__MainWindow>\n";
    const QByteArray ui = "    <UI>\n        <Theme>Night</Theme>\n    </UI>\n";
    struct Case
    {
        const char* name;
        QByteArray content;
        QStringList lost; // the records lost; empty: the whole file
        // False when the UI record is itself lost or the whole file is, because the theme then
        // falls back to Day.
        bool themeKept;
    };
    // The damage lies in one record, in two records, or in the root's start tag. In the last case
    // no cut of a record can help, and the list of lost records stays empty.
    const Case cases[] = {
        {"undeclared prefix in one window record", "<Settings Version=\"1\">\n" + good + damagedWindow + ui + "</Settings>\n",
         {"orvale__MainWindow"}, true},
        {"two damaged records", "<Settings Version=\"1\">\n" + good + damagedWindow + "    <UI><Theme>Night</Theme><y:T/></UI>\n"
                                    + "</Settings>\n",
         {"orvale__MainWindow", "UI"}, false},
        {"damage in the root", "<Settings Version=\"1\" z:a=\"1\">\n" + good + ui + "</Settings>\n", {}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The .bad file of the previous case is removed, so the one found later must come from
        // this case.
        QFile::remove(settingsPath() + ".bad");
        writeSettings(c.content);
        LogCapture capture;
        auto settings = load();
        for (const QString& record : c.lost)
            EXPECT_TRUE(capture.contains("(E): Settings record " + record.toStdString() + " could not be read"));
        // An empty list stands for the whole file here. The same flag then decides which message
        // is expected and whether the good window record survives.
        const bool whole = c.lost.isEmpty();
        EXPECT_EQ(capture.contains("(E): Unable to read settings file"), whole);
        EXPECT_EQ(settings->GetUiSettings()->getTheme(), c.themeKept ? UiTypes::Night : UiTypes::Day);
        EXPECT_EQ(settings->GetWindowSettings("orvale__AboutDialog").screenNumber(), whole ? 0 : 1);
        // When the file was read in part, the lost window comes back as a named default. When
        // nothing was read, its name is empty.
        expectDefaultWindow(settings->GetWindowSettings("orvale__MainWindow"), whole ? "" : "orvale__MainWindow");

        QString keptAs;
        QStringList lost;
        // Returns true only if the last load lost something, and fills in the kept file's path and
        // the lost record names. The assertion guards the checks below, which use both.
        ASSERT_TRUE(settings->KeepUnreadableFile(&keptAs, &lost));
        EXPECT_EQ(keptAs, settingsPath() + ".bad");
        EXPECT_EQ(lost, c.lost);
        // The copy holds the full original, including the good records that were also taken over.
        EXPECT_EQ(readFile(keptAs), c.content);
        // Told once: a second call has nothing more to say.
        EXPECT_FALSE(settings->KeepUnreadableFile(&keptAs, &lost));
        // What was kept is in the file at once, without waiting for a change to save it.
        auto again = load();
        // The second object finds a clean file, so nothing is left to report, which shows that the
        // settings had been rewritten.
        EXPECT_FALSE(again->KeepUnreadableFile(&keptAs, &lost));
        EXPECT_EQ(again->GetUiSettings()->getTheme(), c.themeKept ? UiTypes::Night : UiTypes::Day);
        EXPECT_EQ(again->GetWindowSettings("orvale__AboutDialog").screenNumber(), whole ? 0 : 1);
        // Loading the clean file and asking again must not overwrite the kept original with good
        // content.
        EXPECT_EQ(readFile(settingsPath() + ".bad"), c.content);
    }

    // A clean file has nothing to keep aside.
    writeSettings("<Settings Version=\"1\">\n" + good + ui + "</Settings>\n");
    auto settings = load();
    QString keptAs;
    QStringList lost;
    // A file without damage is reported with false and stays where it is, with no .bad file to be
    // announced.
    EXPECT_FALSE(settings->KeepUnreadableFile(&keptAs, &lost));
    EXPECT_TRUE(QFileInfo::exists(settingsPath()));
}

// Each kind of damage inside one record costs that record only, judged by the reader
// that refused the file, and a good record of the same name after it stays. The
// damaged record docks the toolbars right: that must not be read.
TEST_F(AppSettingsTest, DamageInsideOneRecordCostsThatRecordOnly)
{
    // Built with an explicit length, because a zero byte inside a plain C string literal would end
    // the text there.
    const QByteArray nul(1, '\0');
    struct Case
    {
        const char* name;
        QByteArray record;
        const char* lost;
    };
    // The cases break the record at different depths. In the misspelt one, </Ui> does not close
    // <UI> because XML names are case-sensitive, so the record's end cannot be found by its tag
    // alone. The byte E9 opens a longer UTF-8 sequence, and the letter after it cannot continue
    // one.
    const Case cases[] = {
        {"undeclared prefix on the record's element",
         "<x:UI><ToolbarPosition>Right</ToolbarPosition></x:UI>", "x:UI"},
        {"unquoted attribute on the record's element", "<UI a=1><ToolbarPosition>Right</ToolbarPosition></UI>", "UI"},
        {"inner element left open", "<UI><ToolbarPosition>Right</UI>", "UI"},
        {"record's end tag misspelt", "<UI><ToolbarPosition>Right</ToolbarPosition></Ui>", "UI"},
        {"NUL byte in a text", "<UI><ToolbarPosition>Right</ToolbarPosition><Theme>Da" + nul + "y</Theme></UI>", "UI"},
        {"invalid UTF-8 byte in a text", "<UI><ToolbarPosition>Right</ToolbarPosition><Theme>D\xE9y</Theme></UI>", "UI"},
        // Root 1, record 2, then 500 more: 502 levels.
        {"nested deeper than 500 levels", "<UI><ToolbarPosition>Right</ToolbarPosition>" + QByteArray("<a>").repeated(500)
                                              + QByteArray("</a>").repeated(500) + "</UI>",
         "UI"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QFile::remove(settingsPath() + ".bad");
        // The damaged record stands between a good window record and two good ones after it, a
        // second UI among them. A cut that reached too far in either direction would take one of
        // these along.
        const QByteArray content = "<Settings Version=\"1\">\n"
                                   "    <orvale__AboutDialog><ScreenNumber>1</ScreenNumber></orvale__AboutDialog>\n    "
                                   + c.record
                                   + "\n    <UI><Theme>Night</Theme></UI>\n"
                                     "    <Units><Measurement>Imperial</Measurement></Units>\n"
                                     "</Settings>\n";
        writeSettings(content);
        LogCapture capture;
        auto settings = load();
        EXPECT_TRUE(capture.contains(std::string("(E): Settings record ") + c.lost + " could not be read"));
        // The loss is reported for the record and not for the file, even though the first attempt
        // at reading refused the file as a whole.
        EXPECT_FALSE(capture.contains("Unable to read settings file"));
        // Top is the default, so the Right inside the damaged record was not taken over, although
        // that element itself could be read in several of the cases.
        EXPECT_EQ(settings->GetUiSettings()->getToolbarPosition(), UiTypes::Top);
        // Night comes from the second UI element: losing the first one must not block its
        // namesake.
        EXPECT_EQ(settings->GetUiSettings()->getTheme(), UiTypes::Night);
        EXPECT_EQ(settings->GetUnitSettings()->getMeasurementUnits(), UnitSettings::Imperial);
        EXPECT_EQ(settings->GetWindowSettings("orvale__AboutDialog").screenNumber(), 1);

        QString keptAs;
        QStringList lost;
        ASSERT_TRUE(settings->KeepUnreadableFile(&keptAs, &lost));
        EXPECT_EQ(lost, QStringList{c.lost});
        // The damaged record is lost to the settings but not to the user, since the kept file
        // still contains it.
        EXPECT_EQ(readFile(keptAs), content);
    }
}

TEST_F(AppSettingsTest, NegativeFilesToKeepAndUnknownLevelKeepTheDefaultsAndNameTheKey)
{
    struct Case
    {
        const char* logging;
        int filesToKeep;
        LogLevel::LogLevelType level;
        const char* logged; // nullptr: nothing
    };
    // A count of 0 is a valid setting and only negative numbers are refused. Level names have to
    // match in full, so "warn" fails where "Warning" succeeds, but their case does not matter.
    const Case cases[] = {
        {"<LogFilesToKeep>-1</LogFilesToKeep>", 10, LogLevel::Error,
         "(E): Unable to parse settings LogFilesToKeep value -1 as number of log files"},
        {"<LogFilesToKeep>0</LogFilesToKeep>", 0, LogLevel::Error, nullptr},
        {"<LogLevel>warn</LogLevel>", 10, LogLevel::Error, "(E): Unable to parse settings LogLevel value warn as log level"},
        {"<LogLevel>OFF</LogLevel>", 10, LogLevel::Off, nullptr},
        {"<LogLevel>Warning</LogLevel>", 10, LogLevel::Warning, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logging);
        writeSettings(QByteArray("<Settings><Logging>") + c.logging + "</Logging></Settings>");
        LogCapture capture;
        auto settings = load();
        EXPECT_EQ(settings->GetLoggingSettings()->getLogFilesToKeep(), c.filesToKeep);
        EXPECT_EQ(settings->GetLoggingSettings()->getLoggingLevel(), c.level);
        // Each case leaves other logging keys out, which may be logged as not found. The cases
        // without an expected line therefore rule out only parse errors, not errors in general.
        if (c.logged != nullptr)
            EXPECT_TRUE(capture.contains(c.logged));
        else
            EXPECT_FALSE(capture.contains("(E): Unable to parse"));
    }
}
