// Test entry point of the application object's tests: the program's own application
// object, created and torn down the way the program's main does it, on the offscreen
// platform unless the caller chose another.
#include "src/data/App/OrvaleApp.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    orvale::OrvaleApp::CreateAppInstance(argc, argv);
    if (!orvale::OrvaleApp::Get())
        return -1;
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    orvale::OrvaleApp::OnExitAppInstance();
    return result;
}
