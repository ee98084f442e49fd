# Installs the built libraries into a scratch prefix, builds the clients
# against them with find_package and with pkg-config (same compiler and
# sanitizer flags), and runs them.
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)

# Headers live in the package's own folder, never straight in include/.
if(NOT EXISTS "${prefix}/include/arraycore_suite/Data/Vector/Generic.hpp")
  message(FATAL_ERROR "headers are not under include/arraycore_suite/")
endif()
file(GLOB stray LIST_DIRECTORIES true "${prefix}/include/*")
list(REMOVE_ITEM stray "${prefix}/include/arraycore_suite")
if(stray)
  message(FATAL_ERROR "installed beside the package's folder: ${stray}")
endif()

# CLIENTS names the find_package clients to build and run; by default every
# one, and the pkg-config client too. PKGCONFIG_SOURCE names instead the one
# program to build with pkg-config's flags, and run.
set(pkgconfig_source "")
if(PKGCONFIG_SOURCE)
  set(pkgconfig_source "${PKGCONFIG_SOURCE}")
  set(CLIENTS "")
elseif(NOT CLIENTS)
  set(CLIENTS consumer pedantic idx_client lazy_client)
  set(pkgconfig_source "${SOURCE_DIR}/pkgconfig.cpp")
endif()
if(CLIENTS)
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${WORK_DIR}/build" -G Ninja
    "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}" "-DCMAKE_PREFIX_PATH=${prefix}"
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}" "-DCLIENT_WARNINGS=${CLIENT_WARNINGS}"
    COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${WORK_DIR}/build" --target ${CLIENTS} COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET)
  foreach(client IN LISTS CLIENTS)
    execute_process(COMMAND "${WORK_DIR}/build/${client}" COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
if(NOT pkgconfig_source)
  return()
endif()

# A client built by the compiler alone, as README.md says: with the flags
# pkg-config gives from the installed .pc file (found under the prefix,
# wherever libdir is) and a run path to the libraries, which are not where the
# loader looks by itself.
find_program(PKG_CONFIG NAMES pkgconf pkg-config REQUIRED)
file(GLOB_RECURSE pc "${prefix}/*/pkgconfig/arraycore_suite.pc")
if(NOT pc)
  message(FATAL_ERROR "no arraycore_suite.pc installed under ${prefix}")
endif()
get_filename_component(pc_dir "${pc}" DIRECTORY)
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PKG_CONFIG_PATH=${pc_dir}"
    "${PKG_CONFIG}" --cflags --libs arraycore_suite
  OUTPUT_VARIABLE pc_flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(pc_flags UNIX_COMMAND "${pc_flags}")
separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS}")
separate_arguments(warnings UNIX_COMMAND "${CLIENT_WARNINGS}")
execute_process(COMMAND "${CXX_COMPILER}" -std=c++20 -Wall -Wextra ${warnings} -Werror ${extra} "${pkgconfig_source}"
    ${pc_flags} "-Wl,-rpath,${pc_dir}/.." -o "${WORK_DIR}/pkgconfig_client"
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${WORK_DIR}/pkgconfig_client" COMMAND_ERROR_IS_FATAL ANY)
