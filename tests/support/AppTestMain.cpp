// Test entry point of the programs that run under the program's own application object
// (tests/App, tests/automation), created and torn down the way the program's main does
// it, so that the real engine computes; offscreen unless the caller chose another platform.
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
