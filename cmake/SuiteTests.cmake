# suite_discover_tests(target [TIMEOUT seconds])
# Registers a gtest executable's tests with ctest, one ctest test per family
# of suites (those whose names start with the same word), found when the
# executable is linked. `ctest -R Boxed` selects a family; run the executable
# with --gtest_filter to pick single suites or cases.
set(SUITE_TEST_LIST_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SuiteTestList.cmake)

function(suite_discover_tests target)
  cmake_parse_arguments(ARG "" "TIMEOUT" "" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND}
      -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>"
      -D "CTEST_FILE=${ctest_file}"
      -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
      -D "TIMEOUT=${ARG_TIMEOUT}"
      -P ${SUITE_TEST_LIST_SCRIPT}
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  # An executable not built (the thread-checker build makes one only) shows
  # as one failing test, not as silence.
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE ${include_file}
    "if(EXISTS [==[${ctest_file}]==])\n"
    "  include([==[${ctest_file}]==])\n"
    "else()\n"
    "  add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
