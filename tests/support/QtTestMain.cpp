// Test entry point for everything that needs Qt: one QApplication for the whole run,
// on the offscreen platform unless the caller chose another.
#include <QApplication>
#include <gtest/gtest.h>

// Qt's offscreen platform plugin keeps a few screen objects alive until process exit;
// they are not ours, so LeakSanitizer is told to ignore allocations made inside Qt.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Gui.so\n"
           "leak:libqoffscreen.so\n"
           "leak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
