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

# suite_consumer_test(name WORK_DIR dir [CXX_FLAGS flags] [CLIENTS client]
#                     [PKGCONFIG_SOURCE file])
# Installs the build into a scratch prefix under dir and builds clients
# against it (tests/consumer/run.cmake), with the build's sanitizer flags
# unless CXX_FLAGS says otherwise: every client of tests/consumer, or the
# find_package CLIENTS alone, or the one program PKGCONFIG_SOURCE built with
# pkg-config's flags and a run path to the installed libraries.
function(suite_consumer_test name)
  cmake_parse_arguments(ARG "" "WORK_DIR;CXX_FLAGS;CLIENTS;PKGCONFIG_SOURCE" "" ${ARGN})
  if(NOT DEFINED ARG_CXX_FLAGS)
    set(ARG_CXX_FLAGS "")
    if(SUITE_SANITIZE)
      set(ARG_CXX_FLAGS "-fsanitize=address,undefined")
    endif()
  endif()
  string(JOIN " " client_warnings ${SUITE_CLIENT_WARNINGS})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/tests/consumer
      -DWORK_DIR=${ARG_WORK_DIR} -DCXX_COMPILER=${CMAKE_CXX_COMPILER}
      "-DCXX_FLAGS=${ARG_CXX_FLAGS}" "-DCLIENT_WARNINGS=${client_warnings}"
      "-DCLIENTS=${ARG_CLIENTS}" "-DPKGCONFIG_SOURCE=${ARG_PKGCONFIG_SOURCE}"
      -P ${PROJECT_SOURCE_DIR}/tests/consumer/run.cmake)
endfunction()
