# The warnings a client's strict build turns on, with our headers found by -I
# (pkg-config's flags), so any warning they give shows in the client's build.
# The examples, the README's samples and the client checks of tests/client
# are compiled with them (warnings are errors where the build says so).
#
# GCC's -Wnull-dereference is left out: it acts only at -O2 and above, after
# inlining, so what it reports depends on the client's optimisation and
# inlining, and there it reports paths it cannot rule out (a deferred handle's
# cell behind its "holds a cell" mark, libstdc++'s tuple) rather than a null
# that can occur. Clang's is a front-end check and is kept.
set(SUITE_CLIENT_WARNINGS
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual -Wdouble-promotion -Wcast-align)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(APPEND SUITE_CLIENT_WARNINGS -Wnull-dereference -Wshorten-64-to-32 -Wextra-semi)
endif()

function(suite_client_warnings target)
  target_compile_options(${target} PRIVATE ${SUITE_CLIENT_WARNINGS})
endfunction()
