# Run after a test program is built: lists its tests and writes the ctest tests that run them,
# a few tests per process: a long suite in parts of its own, short suites packed together.
# Inputs: TEST_TARGET, TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_DISCOVERY_TIMEOUT,
# TESTS_PER_PROCESS, PROCESS_PER_TEST (suites, ";"-separated as "|"), SUITES_FILE.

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

# Short suites that follow each other in the listing share a process, up to TESTS_PER_PROCESS
# tests: starting a sanitizer-built test program costs more than most of its tests. The ctest
# test is named after its suites ("Suite" or "SuiteA+SuiteB").
set(pack_names "")
set(pack_filter "")
set(pack_count 0)

macro(flush_pack)
  if(pack_count GREATER 0)
    add_ctest("${pack_names}" "${pack_filter}")
  endif()
  set(pack_names "")
  set(pack_filter "")
  set(pack_count 0)
endmacro()

macro(pack_suite suite count)
  math(EXPR packed "${pack_count} + ${count}")
  if(packed GREATER TESTS_PER_PROCESS)
    flush_pack()
  endif()
  if(pack_count GREATER 0)
    string(APPEND pack_names "+")
    string(APPEND pack_filter ":")
  endif()
  string(APPEND pack_names "${suite}")
  string(APPEND pack_filter "${suite}.*")
  math(EXPR pack_count "${pack_count} + ${count}")
endmacro()

# Writes the tests of the suite: each test alone for a suite that needs a fresh process per
# test, a short suite into the pack, else TESTS_PER_PROCESS of them per process ("Suite:1",
# "Suite:2", ...).
macro(add_suite suite tests)
  if(NOT "${suite}" STREQUAL "" AND NOT "${suite}" MATCHES "^DISABLED_")
    add_suite_tests("${suite}" "${tests}")
  endif()
endmacro()

macro(add_suite_tests suite tests)
  list(LENGTH tests count)
  string(REGEX REPLACE "^.*/" "" suite_name "${suite}")  # without the instantiation's prefix
  if(suite_name IN_LIST own_process_suites)
    foreach(test IN LISTS tests)
      add_ctest("${suite}.${test}" "${suite}.${test}")
    endforeach()
  elseif(count LESS_EQUAL TESTS_PER_PROCESS)
    pack_suite("${suite}" ${count})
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
endmacro()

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
    set(next_suite ${CMAKE_MATCH_1})  # add_suite matches patterns of its own
    add_suite("${suite}" "${tests}")
    set(suite ${next_suite})
    set(tests "")
  endif()
endforeach()
add_suite("${suite}" "${tests}")
flush_pack()
file(WRITE ${SUITES_FILE} "${content}")
