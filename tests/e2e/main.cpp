// Entry point of the end-to-end test: the application object, command line, names,
// style and locale come from the same start-up code as the program's main; the test
// builds the main window through it too. The views need a real GL context, so the
// test runs on xcb (the test command starts it under xvfb-run). Listing the tests, as
// the build does to discover them, needs no display and creates no application object.
#include "src/views/AppStartup.h"
#include "src/views/MainWindow.h"

#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    // Takes the test options out of the arguments before the program's parser sees them.
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    qputenv("QT_QPA_PLATFORM", "xcb");
    const int status = orvale::AppStartup::createApplication(argc, argv);
    if (status != orvale::AppStartup::Continue)
        return status == 0 ? 1 : status;
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // While the X connection still holds the GL driver loaded (see tests/gl).
    __lsan_do_leak_check();
#endif
    orvale::AppStartup::shutdown(nullptr);
    return result;
}
