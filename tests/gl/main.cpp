// Entry point of the OpenGL tests. They need a real GL context, which Qt's offscreen
// platform cannot give, so they run on xcb (the test command starts them under
// xvfb-run). Listing the tests, as the build does to discover them, needs no display
// and creates no application object.
#include "support/DisplayTestSupport.h"
#include "support/Sanitizers.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::cerr << "The OpenGL tests need an X display (they draw on xcb): run them under "
                     "xvfb-run -a -s '-screen 0 1280x1024x24'\n";
        return 1;
    }
    orvale::test::ReportAborts();
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
#if defined(HALVARD_ADDRESS_SANITIZER)
    // Check for leaks now, while the X connection holds the GL driver loaded: after the
    // application object is gone the driver is unloaded, its frames can no longer be
    // named and the suppressions by library would not match them.
    __lsan_do_leak_check();
#endif
    return result;
}
