// Test entry point of the automation tests: the program's own application object, as in
// the running application, so that the SPL map can also be computed by the real engine.
// Offscreen unless the caller chose another platform.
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
