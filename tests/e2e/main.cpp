// Entry point of the end-to-end test: the application object, command line, names,
// style and locale come from the same start-up code as the program's main; the test
// builds the main window through it too. The views need a real GL context, so the
// test runs on xcb (the test command starts it under xvfb-run). Listing the tests, as
// the build does to discover them, needs no display and creates no application object.
//
// The test never touches the user's folders: before the application starts, HOME and
// the data, configuration and cache folders point into a temporary home, whose
// application data folder receives the sample catalogue that the build wrote.
#include "src/views/AppStartup.h"
#include "src/views/MainWindow.h"
#include "support/DisplayTestSupport.h"
#include "support/Sanitizers.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

namespace {

// Points the per-user folders into the home; false (with a message) when it cannot.
bool UseTemporaryHome(const QTemporaryDir& home)
{
    if (!home.isValid()) {
        std::cerr << "The end-to-end test could not make a temporary home: " << home.errorString().toStdString()
                  << "\n";
        return false;
    }
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral(".cache"))));
    return true;
}

// Copies the build's sample catalogue into the application data folder (the
// application's names are set by then); false (with a message) when there is none.
bool InstallSampleCatalogue(const QTemporaryDir& home)
{
    const QDir source(QStringLiteral(HALVARD_BINARY_DIR "/catalogue"));
    const QString target = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/Loudspeakers";
    const QStringList files = source.entryList({QStringLiteral("*.orv")}, QDir::Files);
    if (files.isEmpty()) {
        std::cerr << "No sample catalogue in " << source.path().toStdString()
                  << ": build the sample_catalogue target first\n";
        return false;
    }
    if (!target.startsWith(home.path()) || !QDir().mkpath(target)) {
        std::cerr << "The application data folder " << target.toStdString() << " is not in the temporary home\n";
        return false;
    }
    for (const QString& file : files)
        if (!QFile::copy(source.filePath(file), target + "/" + file)) {
            std::cerr << "Could not copy " << file.toStdString() << " into " << target.toStdString() << "\n";
            return false;
        }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    // Takes the test options out of the arguments before the program's parser sees them.
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::cerr << "The end-to-end test needs an X display of at least 1366 x 768 pixels (it shows the main "
                     "window with its OpenGL views on xcb): run it under "
                     "xvfb-run -a -s '-screen 0 1920x1080x24'\n";
        return 1;
    }
    const QTemporaryDir home;
    if (!UseTemporaryHome(home))
        return 1;

    orvale::test::ReportAborts();
    qputenv("QT_QPA_PLATFORM", "xcb");
    const int status = orvale::AppStartup::createApplication(argc, argv);
    if (status != orvale::AppStartup::Continue)
        return status == 0 ? 1 : status;
    int result = 1;
    if (InstallSampleCatalogue(home))
        result = RUN_ALL_TESTS();
#if defined(HALVARD_ADDRESS_SANITIZER)
    // While the X connection still holds the GL driver loaded (see tests/gl).
    __lsan_do_leak_check();
#endif
    orvale::AppStartup::shutdown(nullptr);
    return result;
}
