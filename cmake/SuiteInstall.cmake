# `cmake --install` gives a package that find_package(arraycore_suite) finds,
# with one exported target per library: suite::arraycore, suite::unisect, ...
include(CMakePackageConfigHelpers)

set(SUITE_LIBRARIES arraycore unisect cubefile jsonlay)
install(TARGETS ${SUITE_LIBRARIES} EXPORT suiteTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
foreach(dir arraycore/src platform/src unisect/src cubefile/src jsonlay/src)
  install(DIRECTORY ${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.hpp")
endforeach()
foreach(lib IN LISTS SUITE_LIBRARIES)
  install(FILES "${PROJECT_BINARY_DIR}/exports/${lib}/${lib}_export.h"
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endforeach()
install(EXPORT suiteTargets NAMESPACE suite::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/arraycore_suite)
configure_package_config_file(cmake/arraycore_suiteConfig.cmake.in
  "${PROJECT_BINARY_DIR}/arraycore_suiteConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/arraycore_suite)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/arraycore_suiteConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/arraycore_suiteConfig.cmake"
  "${PROJECT_BINARY_DIR}/arraycore_suiteConfigVersion.cmake"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/arraycore_suite)
