/*
 * Takes the program from the command line to a shown main window and back down again. run drives
 * it: createApplication builds the application object and reads the options, createMainWindow sets
 * up the log, the window and the project to open, then the event loop runs and shutdown takes
 * everything apart. The steps share the application object and a static splash screen, both of
 * which have to be released in a fixed order. Settings, project or folder problems do not stop the
 * start; they are gathered as warnings, logged, and shown once the window is up.
 */
#include "src/views/AppStartup.h"

#include "src/data/App/OrvaleApp.h"
#include "src/data/Logging/DuskwingLogger.h"
#include "src/data/Nodes/LoudspeakerNodeFactory.h"
#include "src/data/Settings/AppSettings.h"
#include "src/data/Settings/LoggingSettings.h"
#include "src/views/Adapters/AppThemeAdapter.h"
#include "src/views/Adapters/ToolbarPositionAdapter.h"
#include "src/views/MainWindow.h"
#include "src/views/MyStyle.h"
#include "src/Utility/WarningMessageBox.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPixmap>
#include <QSplashScreen>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>

namespace orvale {

// Static, so that run can still drop the splash when createMainWindow throws halfway. Stays null
// when the splash picture could not be loaded.
std::unique_ptr<QSplashScreen> AppStartup::sm_splash;

// Each flag counts as 0 or 1, so (true, false, true) gives 2, which createApplication refuses. A
// sum of 0 is fine: no option means the default.
int AppStartup::countGraphicsOptions(bool autoGl, bool angleGl, bool desktopGl)
{
    return int(autoGl) + int(angleGl) + int(desktopGl);
}

// Returns Continue when start-up may go on; run hands any other value back as the exit status.
int AppStartup::createApplication(int& argc, char** argv)
{
    // High-DPI scaling only takes effect when set before the application object exists, so these
    // calls must stay ahead of CreateAppInstance.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // Where Qt picks its OpenGL implementation with the application object, the
    // attribute only counts when set before it; on Linux there is only desktop GL.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--desktop_gl") == 0)
            QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);

    OrvaleApp::CreateAppInstance(argc, argv);
    OrvaleApp* app = OrvaleApp::Get();
    if (app == nullptr)
        return -1;

    QCommandLineParser parser;
    const QCommandLineOption autoGl(QStringLiteral("auto_gl"),
                                    QCoreApplication::translate("auto gl", "default: automatically determine best graphics support"));
    const QCommandLineOption angleGl(QStringLiteral("angle_gl"),
                                     QCoreApplication::translate("angle gl", "force using Angle to wrap DirectX or OpenGLES"));
    const QCommandLineOption desktopGl(QStringLiteral("desktop_gl"),
                                       QCoreApplication::translate("desktop gl", "force using OpenGL directly"));
    const QCommandLineOption debug(QStringLiteral("dx"),
                                   QCoreApplication::translate("debug", "Enables debug-only features and information"));
    parser.addOption(autoGl);
    parser.addOption(angleGl);
    parser.addOption(desktopGl);
    parser.addOption(debug);
    // On an unknown option process prints an error and ends the program itself, so the code below
    // sees only options added above.
    parser.process(*app);

    if (countGraphicsOptions(parser.isSet(autoGl), parser.isSet(angleGl), parser.isSet(desktopGl)) >= 2) {
        std::cerr << "ERROR: Too many command line options.  pick ONE of auto_gl (default), angle_gl, desktop_gl"
                  << std::endl;
        return -1;
    }
    if (parser.isSet(desktopGl))
        QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    app->debugMode = parser.isSet(debug);
    QCoreApplication::setOrganizationName(QCoreApplication::translate("main", "Orvale Audio"));
    QCoreApplication::setApplicationName(QCoreApplication::translate("main", "Halvard"));

    // QApplication takes ownership of the style, so it must not be deleted here.
    QApplication::setStyle(new MyStyle());

    // Numbers keep the user's decimal sign but lose the group separator: 12345 is written "12345",
    // not "12,345". The default reaches only QLocale objects made afterwards, hence before any
    // window is built.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    QLocale::setDefault(locale);
    return Continue;
}

// A path from a file-open event wins over the command line. Otherwise only the last argument
// counts: "Halvard --dx a.prj" opens a.prj if that is an existing file, while "Halvard a.prj --dx"
// opens nothing.
QString AppStartup::startupProjectPath(const QString& fileOpenEventPath, const QStringList& arguments)
{
    if (!fileOpenEventPath.isEmpty())
        return fileOpenEventPath;
    // The first argument is the program itself, an existing file: without the size check, a start
    // with no arguments would try to load the executable as a project.
    if (arguments.size() >= 2) {
        const QFileInfo last(arguments.last());
        if (last.exists() && last.isFile())
            return arguments.last();
    }
    return QString();
}

// The counterpart of startupProjectPath: tells why the last argument was not taken as a project.
// Empty when there is nothing to report, which includes a last argument that looks like an option.
QString AppStartup::startupProjectProblem(const QString& fileOpenEventPath, const QStringList& arguments)
{
    if (!fileOpenEventPath.isEmpty() || arguments.size() < 2 || arguments.last().startsWith(QLatin1Char('-')))
        return QString();
    const QString path = arguments.last();
    const QFileInfo info(path);
    // Asked before the plain existence test, because exists follows the link and is false for a
    // broken one, which would then be reported as a missing file.
    if (info.isSymLink() && !info.exists())
        return QCoreApplication::translate("main", "it is a symbolic link that leads nowhere (a loop or a missing "
                                                   "target)");
    if (!info.exists())
        return QCoreApplication::translate("main", "there is no such file");
    if (info.isDir())
        return QCoreApplication::translate("main", "it is a folder");
    // What gets here exists and is no folder, such as a device or a pipe.
    if (!info.isFile())
        return QCoreApplication::translate("main", "it is not a regular file");
    return QString(); // opened; a file that then fails to load is reported by the load
}

namespace {
// The most names of lost settings records that the start-up warning lists.
constexpr int kNamedRecords = 5;

// The names of the records, each once, the first few of them and how many more.
QString recordNames(QStringList names)
{
    names.removeDuplicates();
    const QString listed = names.mid(0, kNamedRecords).join(QStringLiteral(", "));
    if (names.size() <= kNamedRecords)
        return listed;
    // With seven different names, the first five are listed, followed by "and 2 more".
    return QCoreApplication::translate("main", "%1 and %2 more").arg(listed).arg(names.size() - kNamedRecords);
}
} // namespace

// Called after the logger is configured, so that the texts logged here reach the configured log
// folder.
QStringList AppStartup::startupWarnings(const QString& fileOpenEventPath, const QStringList& arguments)
{
    QStringList warnings;
    QString keptAs;
    QStringList lostRecords;
    if (AppSettings::Instance()->KeepUnreadableFile(&keptAs, &lostRecords)) {
        QString text = lostRecords.isEmpty()
                           ? QCoreApplication::translate("main", "The settings could not be read and were reset to "
                                                                 "their defaults.")
                           : QCoreApplication::translate("main", "Some settings could not be read (%1) and were "
                                                                 "reset to their defaults.")
                                 .arg(recordNames(lostRecords));
        // An empty keptAs means that no copy of the old file exists, so the user is told that
        // instead of a path.
        text += QLatin1Char(' ')
                + (keptAs.isEmpty()
                       ? QCoreApplication::translate("main", "The old settings file could not be kept.")
                       : QCoreApplication::translate("main", "The old settings file was kept as \"%1\".")
                             .arg(QDir::toNativeSeparators(keptAs)));
        warnings << text;
    }
    const QString problem = startupProjectProblem(fileOpenEventPath, arguments);
    // Both values go into one arg call: with two chained calls, a "%2" inside the path would be
    // taken for a placeholder.
    if (!problem.isEmpty())
        warnings << QCoreApplication::translate("main", "The project \"%1\" named on the command line could not be "
                                                        "opened: %2.")
                        .arg(QDir::toNativeSeparators(arguments.last()), problem);
    const QString unwritable = unwritableFoldersWarning();
    if (!unwritable.isEmpty())
        warnings << unwritable;
    // At the error level, so that the log holds them at the default level too.
    for (const QString& text : warnings)
        DuskwingLogger::instance()->log(LogLevel::Error, text);
    return warnings;
}

// Returns one text for both folders, or an empty string when both can be written. A missing folder
// is created by the test and stays.
QString AppStartup::unwritableFoldersWarning()
{
    // A file can be made in the folder, which is created when it is missing.
    const auto writable = [](const QString& folder) {
        if (!QDir(folder).exists() && !QDir().mkpath(folder))
            return false;
        // Really creating a file is the test, as permission flags alone do not tell. The X's
        // become a unique name, so no existing file is touched, and the probe is removed when it
        // goes out of scope.
        QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("probe_XXXXXX")));
        return probe.open();
    };
    QStringList parts;
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!writable(dataFolder))
        parts << QCoreApplication::translate("main", "The settings cannot be saved: the folder \"%1\" cannot be "
                                                     "written. Changes to the settings last only until the program "
                                                     "ends.")
                     .arg(QDir::toNativeSeparators(dataFolder));
    const LoggingSettings* logging = AppSettings::Instance()->GetLoggingSettings();
    const QString logFolder = logging != nullptr ? logging->getLogFilePath() : QString();
    // No log folder, or no logging settings, gives no warning. The empty check also matters
    // because QDir takes an empty path as the current directory, which would be probed instead.
    if (!logFolder.isEmpty() && !writable(logFolder))
        parts << QCoreApplication::translate("main", "No log can be written: the folder \"%1\" cannot be written.")
                     .arg(QDir::toNativeSeparators(logFolder));
    return parts.join(QLatin1Char(' '));
}

std::unique_ptr<MainWindow> AppStartup::createMainWindow(const QStringList& arguments)
{
    OrvaleApp* app = OrvaleApp::Get();
    const QPixmap pixmap(QCoreApplication::translate("main", ":/Resources/Graphics/splash.png"));
    AppThemeAdapter::instance()->configure(app);
    if (!pixmap.isNull()) {
        sm_splash = std::make_unique<QSplashScreen>(pixmap);
        sm_splash->show();
    }

    // Done before the window is built and the project loaded, so that messages from those steps go
    // to the configured log. Without a usable folder the logger is left as it is.
    LoggingSettings* logging = AppSettings::Instance()->GetLoggingSettings();
    if (logging != nullptr) {
        const QString folder = logging->getLogFilePath();
        if (!folder.isEmpty() && (QDir(folder).exists() || QDir().mkpath(folder))) {
            DuskwingLoggerConfig config;
            config.reportToStdOut = false;
            config.logFolder = folder;
            config.filesToKeep = logging->getLogFilesToKeep();
            config.logLevel = logging->getLoggingLevel();
            DuskwingLogger::instance()->configure(config);
        }
    }

    LoudspeakerNodeFactory::instance();

    auto window = std::make_unique<MainWindow>(nullptr);
    // The same event path goes to startupProjectPath and startupWarnings, so that the file opened
    // and the problem reported agree.
    const QString eventPath = app != nullptr ? app->pendingFilePath : QString();
    const QString path = startupProjectPath(eventPath, arguments);
    if (!path.isEmpty())
        window->loadFile(path);
    const QStringList warnings = startupWarnings(eventPath, arguments);

    AppThemeAdapter::instance()->handleThemeChanged();
    ToolbarPositionAdapter::instance()->handlePositionChanged();

    // The window is shown and the splash closed before the warnings, so that the splash does not
    // cover a message waiting for an answer.
    window->show();
    if (sm_splash)
        sm_splash->finish(window.get());
    const MainWindow::Choosers& choosers = MainWindow::choosers();
    for (const QString& text : warnings) {
        // A warning chooser, when set, takes the place of the message box.
        if (choosers.warning)
            choosers.warning(text, QCoreApplication::translate("main", "WARNING"));
        else
            showWarningMessageBox(text, QCoreApplication::translate("main", "WARNING"));
    }
    return window;
}

// Takes the window over, because it must be destroyed while the application object still exists.
void AppStartup::shutdown(std::unique_ptr<MainWindow> window)
{
    window.reset();
    // A widget must not outlive the application object: the splash goes before it.
    sm_splash.reset();
    OrvaleApp::OnExitAppInstance();
}

// Returns the event loop's status after a normal run and -1 after an exception; no exception
// thrown in the steps below leaves it.
int AppStartup::run(int& argc, char** argv)
{
    int status = -1;
    try {
        status = createApplication(argc, argv);
        if (status != Continue) {
            // The application object, when there is one, goes with its engine.
            OrvaleApp::OnExitAppInstance();
            return status;
        }
        // Declared inside the try block, so that an exception destroys the window before the
        // clean-up below removes the application object.
        std::unique_ptr<MainWindow> window = createMainWindow(QCoreApplication::arguments());
        status = QApplication::exec();
        shutdown(std::move(window));
    } catch (const std::exception& e) {
        DuskwingLogger::instance()->logStdEx(e, __FILE__, __func__, __LINE__);
        std::cerr << "Halvard could not start: " << e.what() << std::endl;
        status = -1;
    } catch (...) {
        DuskwingLogger::instance()->logUnkEx(__FILE__, __func__, __LINE__);
        std::cerr << "Halvard could not start: unknown error" << std::endl;
        status = -1;
    }
    if (status == -1) {
        // Whatever start-up left behind goes in order: splash, then engine and application.
        sm_splash.reset();
        // The start has already failed and been reported: a further exception from the clean-up is
        // swallowed so that the status still gets back to the caller.
        try {
            OrvaleApp::OnExitAppInstance();
        } catch (...) {
        }
    }
    return status;
}

} // namespace orvale
