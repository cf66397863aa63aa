#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSplashScreen;

namespace orvale {

class MainWindow;

// The program's start-up and shutdown, shared by main and by the end-to-end tests so
// that both start the application the same way. UI thread only.
class AppStartup
{
public:
    // Status meaning "go on" from createApplication.
    static constexpr int Continue = 0x7fffffff;

    // The graphics options among the arguments that were set (auto_gl, angle_gl,
    // desktop_gl); dx is no graphics option.
    static int countGraphicsOptions(bool autoGl, bool angleGl, bool desktopGl);

    // Sets the Qt attributes, creates the application object and reads the command
    // line, then gives the application its names, style and number format. Returns
    // Continue, or the exit status (-1: no application object or too many graphics
    // options; an unknown option ends the program through the parser with status 1).
    static int createApplication(int& argc, char** argv);

    // Style sheet, splash screen, log, catalogue, then the main window; opens the
    // project of a file-open event or of the last argument when that names an existing
    // file, applies theme and toolbar position, shows the window and then each of the
    // start-up warnings once.
    static std::unique_ptr<MainWindow> createMainWindow(const QStringList& arguments);

    // The project file to open at start: the file-open event's path, else the last of
    // at least two arguments when it names an existing file, else empty.
    static QString startupProjectPath(const QString& fileOpenEventPath, const QStringList& arguments);
    // Why the last of at least two arguments, which is no option, names no project
    // that can be opened (a folder, a missing file, a link that leads nowhere); empty when it can be opened, when it is an option, when
    // there is no such argument, or when a file-open event's path is taken instead.
    static QString startupProjectProblem(const QString& fileOpenEventPath, const QStringList& arguments);
    // What start-up must tell the user, once, each logged at the error level: that
    // "Settings.xml" could not be read, the settings were reset and where the old file
    // was kept (it is moved aside now); that the project named as the last argument
    // could not be opened, and why; that the settings or the log cannot be written.
    static QStringList startupWarnings(const QString& fileOpenEventPath, const QStringList& arguments);

    // Destroys the window (which stops the engine message thread), the splash screen,
    // then the application object with its engine. The window may be null.
    static void shutdown(std::unique_ptr<MainWindow> window);

    // Everything: the program's main.
    static int run(int& argc, char** argv);

private:
    // Says which of the application data folder (settings) and the log folder cannot
    // be written; empty when both can (a missing folder is created).
    static QString unwritableFoldersWarning();

    static std::unique_ptr<QSplashScreen> sm_splash;
};

} // namespace orvale
