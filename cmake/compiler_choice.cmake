# Included before project(): when neither the command line (CMAKE_CXX_COMPILER), the
# environment (CXX) nor a toolchain file names a C++ compiler, the build takes clang, which
# builds the project's coroutines correctly; GCC 12, what a fresh Debian machine would give
# otherwise, does not (cmake/coroutine_probe.cmake says which compilers are refused and why).
if(NOT DEFINED CMAKE_CXX_COMPILER AND NOT DEFINED ENV{CXX} AND NOT DEFINED CMAKE_TOOLCHAIN_FILE)
  find_program(CORVANE_CLANG_CXX NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14
    DOC "The C++ compiler a configure that names none takes")
  if(CORVANE_CLANG_CXX)
    set(CMAKE_CXX_COMPILER "${CORVANE_CLANG_CXX}")
  endif()
endif()
