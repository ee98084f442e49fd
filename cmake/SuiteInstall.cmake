# `cmake --install` gives a package that find_package(arraycore_suite) finds,
# with one exported target per library: suite::arraycore, suite::unisect, ...
# Headers go to include/arraycore_suite/, which the targets carry as their
# include path (set in suite_library).
include(CMakePackageConfigHelpers)

set(SUITE_LIBRARIES arraycore unisect cubefile jsonlay)
install(TARGETS ${SUITE_LIBRARIES} EXPORT suiteTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
foreach(dir arraycore/src platform/src unisect/src cubefile/src jsonlay/src)
  install(DIRECTORY ${dir}/ DESTINATION ${SUITE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.hpp")
endforeach()
foreach(lib IN LISTS SUITE_LIBRARIES)
  install(FILES "${PROJECT_BINARY_DIR}/exports/${lib}/${lib}_export.h"
    DESTINATION ${SUITE_INSTALL_INCLUDEDIR})
endforeach()

# The package config finds GMP only while a public header still needs it,
# that is while arraycore passes it on to its clients.
get_target_property(arraycore_interface arraycore INTERFACE_LINK_LIBRARIES)
set(SUITE_FIND_GMP OFF)
if(arraycore_interface MATCHES "GMP::")
  set(SUITE_FIND_GMP ON)
endif()

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/arraycore_suite)
install(EXPORT suiteTargets NAMESPACE suite:: DESTINATION ${package_dir})
configure_package_config_file(cmake/arraycore_suiteConfig.cmake.in
  "${PROJECT_BINARY_DIR}/arraycore_suiteConfig.cmake"
  INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/arraycore_suiteConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/arraycore_suiteConfig.cmake"
  "${PROJECT_BINARY_DIR}/arraycore_suiteConfigVersion.cmake"
  cmake/FindGMP.cmake
  DESTINATION ${package_dir})

# The pkg-config file, beside the CMake package: the same libraries and
# headers, for builds without CMake. GMP's C++ binding is required while the
# headers need it; Abseil's B-tree always.
set(SUITE_PC_REQUIRES "absl_btree")
if(SUITE_FIND_GMP)
  set(SUITE_PC_REQUIRES "gmpxx absl_btree")
endif()
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH SUITE_PC_TO_PREFIX "/${pc_dir}" "/")
string(REGEX REPLACE "/$" "" SUITE_PC_TO_PREFIX "${SUITE_PC_TO_PREFIX}")
configure_file(cmake/arraycore_suite.pc.in "${PROJECT_BINARY_DIR}/arraycore_suite.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/arraycore_suite.pc" DESTINATION ${pc_dir})
