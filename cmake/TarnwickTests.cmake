# Registers the tests of a gtest program with ctest: each ctest test runs up to
# TARNWICK_TESTS_PER_PROCESS tests of one suite in one process of the program, so that a run
# starts a few hundred processes instead of one per test while long suites still spread over
# the parallel jobs. gtest's brief output names each failing test.
#
#   tarnwick_add_tests(<target> [DISCOVERY_TIMEOUT <seconds>] [JOIN_SUITES]
#                      [PROCESS_PER_TEST <suite>...])
#
# PROCESS_PER_TEST names the suites whose tests need a fresh process each (for example those
# that point the ODBC driver manager at their own odbc.ini, which it reads once per process).
# JOIN_SUITES lets neighbouring suites of the program share a process, up to
# TARNWICK_JOINED_TESTS_PER_PROCESS tests in one ("SuiteA+SuiteB+SuiteC"; a longer suite is
# split as above, by that many): for programs whose processes cost much to start (the windows'
# tests: a QApplication, fonts and the program's libraries on the sanitizer build) and whose
# suites leave nothing behind for the next.
# The tests are listed after each build of the program (as gtest_discover_tests does), so new
# tests and suites join without a change here.

set(TARNWICK_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TarnwickTestSuites.cmake)
set(TARNWICK_TESTS_PER_PROCESS 8 CACHE STRING "Tests of one suite that one test process runs")
set(TARNWICK_JOINED_TESTS_PER_PROCESS 16 CACHE STRING "Tests that one test process of joined suites runs")

function(tarnwick_add_tests target)
  cmake_parse_arguments(arg "JOIN_SUITES" "DISCOVERY_TIMEOUT" "PROCESS_PER_TEST" ${ARGN})
  string(REPLACE ";" "|" own_process_suites "${arg_PROCESS_PER_TEST}")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tarnwick_add_tests(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  # Listing the tests of a sanitizer build takes long on a busy machine; a slow listing must
  # not fail the build.
  if(NOT arg_DISCOVERY_TIMEOUT OR arg_DISCOVERY_TIMEOUT LESS 300)
    set(arg_DISCOVERY_TIMEOUT 300)
  endif()
  set(tests_per_process ${TARNWICK_TESTS_PER_PROCESS})
  set(join_suites OFF)
  if(arg_JOIN_SUITES)
    set(tests_per_process ${TARNWICK_JOINED_TESTS_PER_PROCESS})
    set(join_suites ON)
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
            -D TESTS_PER_PROCESS=${tests_per_process}
            -D JOIN_SUITES=${join_suites}
            "-DPROCESS_PER_TEST=${own_process_suites}"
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

# A test program registered the usual way joins the same scheme.
function(gtest_discover_tests target)
  tarnwick_add_tests(${target} ${ARGN})
endfunction()
