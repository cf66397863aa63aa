// The leak check of the sanitizer builds ignores what Qt's platform plugin and fontconfig
// keep until the process ends, but never memory that Qt's GUI library allocated for us
// and that we lost: an image whose only handle is overwritten leaves its pixel data and
// its private record, allocated inside the GUI library, unreachable, and the leak check
// reports them.
#include "support/Sanitizers.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <new>

TEST(LeakReportTest, MemoryQtsGuiLibraryAllocatedForUsAndLostIsReported)
{
#if !defined(HALVARD_ADDRESS_SANITIZER)
    GTEST_SKIP() << "a build without AddressSanitizer has no leak check";
#else
    ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0) << "leaks before the image";
    // The image lives in a buffer of ours; the GUI library allocates its data.
    alignas(QImage) unsigned char storage[sizeof(QImage)];
    auto* image = new (storage) QImage(64, 64, QImage::Format_RGB32);
    image->fill(Qt::red);
    // The handle disguised: nothing the leak check can follow points at the data.
    for (unsigned char& byte : storage)
        byte = static_cast<unsigned char>(~byte);
    const int reported = __lsan_do_recoverable_leak_check();
    for (unsigned char& byte : storage)
        byte = static_cast<unsigned char>(~byte);
    image->~QImage();
    EXPECT_NE(reported, 0) << "the lost image data, allocated by Qt's GUI library, was not reported";
#endif
}
