# Run by suite_discover_tests after a test executable is linked: lists its
# tests and writes one ctest test per family of suites, the suites whose names
# start with the same capitalised word (BoxedText and BoxedBuild are "Boxed",
# IDXDecode is "IDXDecode"),
# each run with a gtest filter naming its suites. A sanitized process spends
# most of a small suite in starting and stopping, so one per family rather
# than one per suite or case; gtest's output names the failing cases.
#   TEST_EXECUTABLE  the executable
#   CTEST_FILE       the file of add_test calls to write
#   WORKING_DIR      where the tests run
#   TIMEOUT          seconds the listing may take
cmake_policy(VERSION 3.25)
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
set(groups "")
foreach(line IN LISTS lines)
  # A suite line starts in the first column: "Suite." or "Prefix/Suite/0.  # TypeParam = ..."
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(REGEX MATCH "^[A-Z]+[a-z0-9_]*" group "${suite}")
    if(group STREQUAL "")
      set(group "${suite}")
    endif()
    if(NOT group IN_LIST groups)
      list(APPEND groups "${group}")
      set(filter_${group} "")
    endif()
    string(APPEND filter_${group} ":${suite}.*")
  endif()
endforeach()
if(NOT groups)
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suites")
endif()
# Named "Family (executable)": the same family may have suites in two executables.
get_filename_component(exe_name "${TEST_EXECUTABLE}" NAME)
set(script "")
foreach(group IN LISTS groups)
  string(SUBSTRING "${filter_${group}}" 1 -1 filter)
  string(APPEND script
    "add_test([==[${group} (${exe_name})]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${group} (${exe_name})]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIR}]==])\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
