# Registers the tests of a gtest program with ctest: one ctest test per test suite, each run in
# one process of the program (--gtest_filter=Suite.*), so that a run starts a few hundred
# processes instead of one per test. gtest's brief output names each failing test.
#
#   tarnwick_add_tests(<target> [DISCOVERY_TIMEOUT <seconds>])
#
# The suites are listed after each build of the program (as gtest_discover_tests does), so
# new tests and suites join without a change here.

set(TARNWICK_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TarnwickTestSuites.cmake)

function(tarnwick_add_tests target)
  cmake_parse_arguments(arg "" "DISCOVERY_TIMEOUT" "" ${ARGN})
  if(NOT arg_DISCOVERY_TIMEOUT)
    set(arg_DISCOVERY_TIMEOUT 60)
  endif()
  set(prefix ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(suites_file ${prefix}_suites.cmake)
  set(include_file ${prefix}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    BYPRODUCTS ${suites_file}
    COMMAND ${CMAKE_COMMAND}
            -D TEST_TARGET=${target}
            -D TEST_EXECUTABLE=$<TARGET_FILE:${target}>
            -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}
            -D TEST_DISCOVERY_TIMEOUT=${arg_DISCOVERY_TIMEOUT}
            -D SUITES_FILE=${suites_file}
            -P ${TARNWICK_TEST_SUITES_SCRIPT}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${suites_file}\")\n"
    "  include(\"${suites_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
