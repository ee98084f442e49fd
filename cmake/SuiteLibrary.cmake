# suite_library(name SOURCES_GLOB dirs... INCLUDES dirs... LINKS libs...)
# One shared library per deliverable: every .cpp under the source folders,
# hidden visibility, one export macro (<NAME>_API) from a generated header.
include(GenerateExportHeader)

function(suite_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES_GLOB;INCLUDES;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_SOURCES_GLOB)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    list(APPEND sources ${found})
  endforeach()
  add_library(${name} SHARED ${sources})
  add_library(suite::${name} ALIAS ${name})
  string(TOUPPER ${name} upper)
  generate_export_header(${name}
    BASE_NAME ${upper}
    EXPORT_MACRO_NAME ${upper}_API
    EXPORT_FILE_NAME "${PROJECT_BINARY_DIR}/exports/${name}/${name}_export.h")
  foreach(dir IN LISTS ARG_INCLUDES)
    target_include_directories(${name} PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/${dir}>)
  endforeach()
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/exports/${name}>
    $<INSTALL_INTERFACE:${SUITE_INSTALL_INCLUDEDIR}>)
  if(ARG_LINKS)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  endif()
  set_target_properties(${name} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
    EXPORT_NAME ${name})
endfunction()
