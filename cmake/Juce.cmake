# JUCE's core module, built as one static library from Debian's module sources.
if(NOT EXISTS "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp")
    message(FATAL_ERROR "juce_core not found in ${JUCE_MODULES_DIR}; run scripts/setup-deps.sh first")
endif()

find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

add_library(juce_core STATIC "${JUCE_MODULES_DIR}/juce_core/juce_core.cpp")
target_include_directories(juce_core SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
target_compile_definitions(juce_core PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_USE_CURL=0
    JUCE_DISABLE_JUCE_VERSION_PRINTING=1
    JUCE_INCLUDE_ZLIB_CODE=0
    JUCE_STANDALONE_APPLICATION=0
    JUCE_MODULE_AVAILABLE_juce_core=1
    $<$<CONFIG:Debug>:_DEBUG=1 DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)
target_compile_options(juce_core PRIVATE -w)
target_link_libraries(juce_core PUBLIC ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} rt)
