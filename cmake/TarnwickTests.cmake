# Registers the tests of a gtest program with ctest: each ctest test runs up to
# TARNWICK_TESTS_PER_PROCESS tests in one process of the program (short suites packed together,
# long ones in parts), so that a run starts a few hundred processes instead of one per test
# while long suites still spread over the parallel jobs. gtest's brief output names each
# failing test.
#
#   tarnwick_add_tests(<target> [DISCOVERY_TIMEOUT <seconds>] [TESTS_PER_PROCESS <count>]
#                      [PROCESS_PER_TEST <suite>...])
#
# PROCESS_PER_TEST names the suites whose tests run in a process of their own each: the long
# suites against the servers whose tests take many seconds each, which would otherwise hold one
# parallel job for minutes while the others sit idle at the end of the run. No test needs a
# process of its own: each leaves nothing behind for the next, and a test program passes run
# whole as well (testing/private_odbc_ini.h gives tests their own data sources in one process).
# TESTS_PER_PROCESS sets the count for programs whose processes cost still more to start: the
# windows' tests (a QApplication, fonts and the program's libraries on the sanitizer build)
# take TARNWICK_GUI_TESTS_PER_PROCESS.
# The tests are listed after each build of the program (as gtest_discover_tests does), so new
# tests and suites join without a change here.

set(TARNWICK_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TarnwickTestSuites.cmake)
set(TARNWICK_TESTS_PER_PROCESS 8 CACHE STRING "Tests that one test process runs")
set(TARNWICK_GUI_TESTS_PER_PROCESS 16 CACHE STRING "Tests that one process of the windows' test programs runs")

# True in result when the target links a Qt library, directly or through what it links.
function(tarnwick_links_qt target result)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo current)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" current "${current}")
    if(current MATCHES "^Qt[0-9]*::")
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(direct ${current} LINK_LIBRARIES)
    get_target_property(passed ${current} INTERFACE_LINK_LIBRARIES)
    foreach(library IN LISTS direct passed)
      if(library AND NOT library MATCHES "-NOTFOUND$")
        list(APPEND todo ${library})
      endif()
    endforeach()
  endwhile()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

function(tarnwick_link_position_dependent target)
  tarnwick_links_qt(${target} uses_qt)
  if(NOT uses_qt)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

function(tarnwick_add_tests target)
  cmake_parse_arguments(arg "" "DISCOVERY_TIMEOUT;TESTS_PER_PROCESS" "PROCESS_PER_TEST" ${ARGN})
  if(NOT arg_TESTS_PER_PROCESS)
    set(arg_TESTS_PER_PROCESS ${TARNWICK_TESTS_PER_PROCESS})
  endif()
  string(REPLACE ";" "|" own_process_suites "${arg_PROCESS_PER_TEST}")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tarnwick_add_tests(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  # Listing the tests of a sanitizer build takes long on a busy machine; a slow listing must
  # not fail the build.
  if(NOT arg_DISCOVERY_TIMEOUT OR arg_DISCOVERY_TIMEOUT LESS 300)
    set(arg_DISCOVERY_TIMEOUT 300)
  endif()
  # A position-independent test program of the sanitizer build applies about a million
  # relocations at each start (a fifth of a second of CPU), and ctest starts hundreds of them.
  # Programs with Qt stay position-independent: Qt's reduced relocations need that of callers.
  # ThreadSanitizer's programs keep the default too.
  # (Decided at the end of the folder's list file, when the program's libraries are all named.)
  if(NOT TARNWICK_TSAN)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL tarnwick_link_position_dependent [[${target}]])")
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
            -D TESTS_PER_PROCESS=${arg_TESTS_PER_PROCESS}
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
