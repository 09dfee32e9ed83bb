# Run after a test program is built: lists its tests and writes the ctest tests that run them,
# a few tests of one suite (or, with JOIN_SUITES, of neighbouring suites) per process. Inputs:
# TEST_TARGET, TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_DISCOVERY_TIMEOUT, TESTS_PER_PROCESS,
# JOIN_SUITES (ON/OFF), PROCESS_PER_TEST (suites, ";"-separated as "|"), SUITES_FILE.

cmake_minimum_required(VERSION 3.25)

execute_process(
  COMMAND ${TEST_EXECUTABLE} --gtest_list_tests
  WORKING_DIRECTORY ${TEST_WORKING_DIR}
  TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${SUITES_FILE})
  message(FATAL_ERROR "${TEST_TARGET}: listing its tests failed (${result}):\n${listing}\n${listing_errors}")
endif()
string(REPLACE "|" ";" own_process_suites "${PROCESS_PER_TEST}")

set(content "# Written by TarnwickTestSuites.cmake after the build of ${TEST_TARGET}.\n")
function(add_ctest name filter)
  string(APPEND content
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==] --gtest_brief=1)\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " LABELS [==[${TEST_TARGET}]==])\n")
  set(content "${content}" PARENT_SCOPE)
endfunction()

# The suites waiting to share a process (JOIN_SUITES): their names, filter and test count.
set(joined_names "")
set(joined_filter "")
set(joined_count 0)

# Writes the test of the waiting suites ("SuiteA+SuiteB", or "Suite" alone) and empties them.
function(flush_joined)
  if(joined_count GREATER 0)
    string(REPLACE ";" "+" name "${joined_names}")
    add_ctest("${name}" "${joined_filter}")
  endif()
  set(joined_names "" PARENT_SCOPE)
  set(joined_filter "" PARENT_SCOPE)
  set(joined_count 0 PARENT_SCOPE)
  set(content "${content}" PARENT_SCOPE)
endfunction()

# Writes the tests of the suite: each test alone for a suite that needs a fresh process per
# test, else TESTS_PER_PROCESS of them per process ("Suite", or "Suite:1", "Suite:2", ...); with
# JOIN_SUITES a suite of no more tests than that waits to share a process with the next ones.
function(add_suite suite tests)
  if(suite STREQUAL "" OR suite MATCHES "^DISABLED_")
    return()
  endif()
  list(LENGTH tests count)
  string(REGEX REPLACE "^.*/" "" suite_name "${suite}")  # without the instantiation's prefix
  if(suite_name IN_LIST own_process_suites)
    foreach(test IN LISTS tests)
      add_ctest("${suite}.${test}" "${suite}.${test}")
    endforeach()
  elseif(count LESS_EQUAL TESTS_PER_PROCESS AND JOIN_SUITES)
    math(EXPR joined "${joined_count} + ${count}")
    if(joined GREATER TESTS_PER_PROCESS)
      flush_joined()
      set(joined ${count})
    endif()
    list(APPEND joined_names "${suite}")
    string(APPEND joined_filter "${suite}.*:")
    set(joined_names "${joined_names}" PARENT_SCOPE)
    set(joined_filter "${joined_filter}" PARENT_SCOPE)
    set(joined_count ${joined} PARENT_SCOPE)
  elseif(count LESS_EQUAL TESTS_PER_PROCESS)
    add_ctest("${suite}" "${suite}.*")
  else()
    set(part 0)
    set(filter "")
    set(in_part 0)
    foreach(test IN LISTS tests)
      string(APPEND filter "${suite}.${test}:")
      math(EXPR in_part "${in_part} + 1")
      if(in_part EQUAL TESTS_PER_PROCESS)
        math(EXPR part "${part} + 1")
        add_ctest("${suite}:${part}" "${filter}")
        set(filter "")
        set(in_part 0)
      endif()
    endforeach()
    if(in_part GREATER 0)
      math(EXPR part "${part} + 1")
      add_ctest("${suite}:${part}" "${filter}")
    endif()
  endif()
  set(content "${content}" PARENT_SCOPE)
endfunction()

# Suite lines start in the first column ("Suite." or "Prefix/Suite.  # TypeParam = ..."); test
# lines are indented ("  Test" or "  Prefix/Test/0  # GetParam() = ...").
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(tests "")
foreach(line IN LISTS lines)
  if(line MATCHES "^  ([^ ]+)")
    set(test ${CMAKE_MATCH_1})
    if(NOT test MATCHES "^DISABLED_")
      list(APPEND tests ${test})
    endif()
  elseif(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    add_suite("${suite}" "${tests}")
    set(suite ${CMAKE_MATCH_1})
    set(tests "")
  endif()
endforeach()
add_suite("${suite}" "${tests}")
flush_joined()
file(WRITE ${SUITES_FILE} "${content}")
