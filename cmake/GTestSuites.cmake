# One CTest test per GoogleTest test suite: `<program> --gtest_filter=<Suite>.*`, named
# after the suite. A test process of the sanitizer builds costs most of a second before and
# after its tests (loading a large program, the leak scan at exit), so one process per
# suite instead of one per test saves most of the run; the suites stay apart from one
# another, and a failing test still names itself in the output.
#
# As CMake's GoogleTest module does, the suites are found after each build of the program
# (`--gtest_list_tests`) and written to a file that CTest includes. Suites whose tests are
# all disabled are not registered. Two programs with a suite of the same name fail the
# build, since CTest names must be unique.
#
# halvard_discover_test_suites(<target> [DISCOVERY_TIMEOUT <seconds>]
#                              [RESOURCE_LOCK <resource> <suite regex>]
#                              [PROPERTIES <name> <value>...])
#   RESOURCE_LOCK: the suites whose names match <suite regex> take <resource> in turn.
#   PROPERTIES: test properties of every suite.

if(NOT CMAKE_SCRIPT_MODE_FILE)
function(halvard_discover_test_suites target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "DISCOVERY_TIMEOUT" "RESOURCE_LOCK;PROPERTIES")
    if(NOT arg_DISCOVERY_TIMEOUT)
        set(arg_DISCOVERY_TIMEOUT 5)
    endif()
    set(tests_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake")
    add_custom_command(TARGET ${target} POST_BUILD
        BYPRODUCTS "${tests_file}"
        COMMAND "${CMAKE_COMMAND}"
            -D "PROGRAM=$<TARGET_FILE:${target}>"
            -D "TESTS_FILE=${tests_file}"
            -D "TIMEOUT=${arg_DISCOVERY_TIMEOUT}"
            -D "LOCK=${arg_RESOURCE_LOCK}"
            -D "PROPERTIES=${arg_PROPERTIES}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
        VERBATIM)
    file(WRITE "${include_file}"
        "if(EXISTS \"${tests_file}\")\n"
        "  include(\"${tests_file}\")\n"
        "else()\n"
        "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")

    # Once per build folder, after the last program has been defined: a step after all
    # of them that looks for a suite name found in two of them.
    get_property(files GLOBAL PROPERTY HALVARD_TEST_SUITE_FILES)
    if(NOT files)
        cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _halvard_check_suite_names)
    endif()
    set_property(GLOBAL APPEND PROPERTY HALVARD_TEST_SUITE_FILES "${tests_file}")
    set_property(GLOBAL APPEND PROPERTY HALVARD_TEST_SUITE_TARGETS "${target}")
endfunction()

function(_halvard_check_suite_names)
    get_property(files GLOBAL PROPERTY HALVARD_TEST_SUITE_FILES)
    get_property(targets GLOBAL PROPERTY HALVARD_TEST_SUITE_TARGETS)
    set(stamp "${CMAKE_BINARY_DIR}/test_suite_names.stamp")
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${CMAKE_COMMAND}" -D "CHECK=${files}" -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS ${files}
        VERBATIM)
    add_custom_target(test_suite_names ALL DEPENDS "${stamp}")
    add_dependencies(test_suite_names ${targets})
endfunction()

return()
endif()

cmake_minimum_required(VERSION 3.20)

# Script mode, after a build of a program: write its tests file.
function(_halvard_write_suites)
    execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
        TIMEOUT ${TIMEOUT} OUTPUT_VARIABLE listing RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "Listing the tests of ${PROGRAM} failed (${result}):\n${listing}")
    endif()
    # "Suite." (typed: "Suite/0.  # TypeParam = …") starts a suite, "  Test" (parameterized:
    # "  Test/0  # GetParam() = …") is one of its tests. A suite is registered if it has a
    # test that is not disabled.
    string(REPLACE ";" "\\;" listing "${listing}")
    string(REPLACE "\n" ";" lines "${listing}")
    set(suites "")
    set(suite "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^([^ #]+)\\.( *#.*)?$")
            set(suite "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  [^ ]" AND NOT line MATCHES "^  DISABLED_"
               AND NOT suite MATCHES "^(DISABLED_|$)" AND NOT suite IN_LIST suites)
            list(APPEND suites "${suite}")
        endif()
    endforeach()
    if(NOT suites)
        message(FATAL_ERROR "${PROGRAM} lists no test that is not disabled")
    endif()

    list(JOIN suites " " names)
    set(script "# Suites: ${names}\n")
    foreach(suite IN LISTS suites)
        set(properties ${PROPERTIES})
        if(LOCK)
            list(GET LOCK 1 pattern)
            if(suite MATCHES "${pattern}")
                list(GET LOCK 0 resource)
                list(APPEND properties RESOURCE_LOCK "${resource}")
            endif()
        endif()
        set(quoted "")
        foreach(value IN LISTS properties)
            string(APPEND quoted " [==[${value}]==]")
        endforeach()
        string(APPEND script
            "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
            "set_tests_properties([==[${suite}]==] PROPERTIES${quoted})\n")
    endforeach()
    file(WRITE "${TESTS_FILE}" "${script}")
endfunction()

# Script mode, after all programs are built: no suite name in two of them.
function(_halvard_check_suites)
    foreach(file IN LISTS CHECK)
        file(STRINGS "${file}" names LIMIT_COUNT 1)
        string(REGEX REPLACE "^# Suites: " "" names "${names}")
        string(REPLACE " " ";" suites "${names}")
        get_filename_component(program "${file}" NAME)
        string(REPLACE "_suites.cmake" "" program "${program}")
        foreach(suite IN LISTS suites)
            if(DEFINED "seen_${suite}")
                message(FATAL_ERROR "The test suite ${suite} is in two test programs, ${seen_${suite}} and "
                    "${program}: CTest names each suite's test after the suite alone, so rename one.")
            endif()
            set("seen_${suite}" "${program}")
        endforeach()
    endforeach()
endfunction()

if(DEFINED CHECK)
    _halvard_check_suites()
else()
    _halvard_write_suites()
endif()
