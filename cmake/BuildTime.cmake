# Build time: our libraries and test programs precompile the heavy standard, Qt and
# GoogleTest headers once per target. JUCE's header stays out: few of our files include it,
# and it would double the size of every precompiled header, which each compile loads.
option(HALVARD_PCH "Precompile the heavy standard, Qt and GoogleTest headers" ON)

# lld links the sanitizer builds' large test programs faster than the default linker;
# it is used where the toolchain has it.
option(HALVARD_LLD "Link with lld where the compiler can use it" ON)
if(HALVARD_LLD)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" HALVARD_HAVE_LLD)
    if(HALVARD_HAVE_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

set(HALVARD_PCH_ENGINE <algorithm> <functional> <map> <memory> <mutex> <string> <vector>)
set(HALVARD_PCH_APP ${HALVARD_PCH_ENGINE}
    <QApplication> <QColor> <QFrame> <QGridLayout> <QHBoxLayout> <QLabel> <QObject>
    <QPainter> <QPointer> <QPushButton> <QString> <QStringList> <QTimer> <QVBoxLayout>
    <QVariant> <QWidget>)
set(HALVARD_PCH_ENGINE_TESTS ${HALVARD_PCH_ENGINE} <gtest/gtest.h>)
set(HALVARD_PCH_APP_TESTS ${HALVARD_PCH_APP} <gtest/gtest.h> <QSignalSpy> <QTest>)

# halvard_build_time(<target> ENGINE|APP|ENGINE_TESTS|APP_TESTS): the headers <target>
# precompiles (the engine's code sees no Qt).
function(halvard_build_time target kind)
    if(NOT DEFINED HALVARD_PCH_${kind})
        message(FATAL_ERROR "halvard_build_time: unknown kind '${kind}'")
    endif()
    if(HALVARD_PCH)
        target_precompile_headers(${target} PRIVATE ${HALVARD_PCH_${kind}})
    endif()
endfunction()
