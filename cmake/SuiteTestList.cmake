# Run by suite_discover_tests after a test executable is linked: lists its
# tests and writes one ctest test per test suite (a gtest filter "Suite.*").
# A sanitized process costs most of its time in starting and stopping, so
# one per suite rather than one per case; gtest's output names the failing
# cases.
#   TEST_EXECUTABLE  the executable
#   CTEST_FILE       the file of add_test calls to write
#   WORKING_DIR      where the tests run
#   TIMEOUT          seconds the listing may take
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}" TIMEOUT ${TIMEOUT}
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  file(REMOVE "${CTEST_FILE}")
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
endif()

# Type parameters in the listing's comments may hold list separators and
# brackets; only the suite lines matter.
string(REPLACE ";" "<semicolon>" listing "${listing}")
string(REPLACE "[" "<bracket>" listing "${listing}")
string(REPLACE "]" "<bracket>" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  # A suite line starts in the first column: "Suite." or "Prefix/Suite/0.  # TypeParam = ..."
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==])\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suites")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
