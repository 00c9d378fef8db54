# Included after the language settings: the compiler must destroy each temporary of a
# statement that awaits exactly once. GCC 12 destroys an aggregate built by braces twice
# there, and the program's heap corrupts; cmake/coroutine_probe.cpp builds such statements in
# every spelling known and counts. A compiler that fails it is refused, unless asked for
# knowingly (to read its warnings, say). The outcome is kept in the cache.
option(CORVANE_ALLOW_MISCOMPILED_COROUTINES
  "Build even with a compiler that fails the coroutine probe (the program may corrupt its heap)" OFF)
if(CMAKE_CROSSCOMPILING)
  message(STATUS "Coroutine probe: not run when cross-compiling")
  return()
endif()
try_run(CORVANE_COROUTINE_PROBE_FAILURES CORVANE_COROUTINE_PROBE_BUILT
  ${CMAKE_BINARY_DIR}/coroutine_probe ${CMAKE_CURRENT_LIST_DIR}/coroutine_probe.cpp
  COMPILE_OUTPUT_VARIABLE _corvane_probe_build RUN_OUTPUT_VARIABLE _corvane_probe_run)
if(CORVANE_COROUTINE_PROBE_BUILT AND CORVANE_COROUTINE_PROBE_FAILURES EQUAL 0)
  message(STATUS "Coroutine probe: ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} destroys each temporary once")
  return()
endif()
if(NOT CORVANE_COROUTINE_PROBE_BUILT)
  set(_corvane_probe_says "does not build cmake/coroutine_probe.cpp:\n${_corvane_probe_build}")
else()
  set(_corvane_probe_says "destroys temporaries of a statement that awaits twice (cmake/coroutine_probe.cpp):\n${_corvane_probe_run}")
endif()
set(_corvane_probe_help "The program it builds may corrupt its heap. Configure a new build folder with clang:\n"
  "  apt-get install clang    (as root)\n"
  "  cmake -S ${CMAKE_SOURCE_DIR} -B <new folder> -DCMAKE_CXX_COMPILER=clang++\n"
  "(or with no compiler named: the build takes clang++ when it is installed). To build with this compiler "
  "anyway, only to read its warnings, add -DCORVANE_ALLOW_MISCOMPILED_COROUTINES=ON.")
if(CORVANE_ALLOW_MISCOMPILED_COROUTINES)
  message(WARNING "The C++ compiler ${CMAKE_CXX_COMPILER} (${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}) "
    "${_corvane_probe_says}Built anyway (CORVANE_ALLOW_MISCOMPILED_COROUTINES): do not run or ship this program.")
  return()
endif()
message(FATAL_ERROR "The C++ compiler ${CMAKE_CXX_COMPILER} (${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}) "
  "${_corvane_probe_says}" ${_corvane_probe_help})
