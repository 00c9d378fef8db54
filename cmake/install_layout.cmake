# Where an installed copy keeps its parts: the usual GNU layout under the prefix. The
# program finds its library and sounds by paths relative to itself, so an installed tree
# still works when moved (DESTDIR, `cmake --install --prefix`).
include(GNUInstallDirs)

set(CORVANE_DATA_NAME corvane)
set(CORVANE_INSTALL_LIBRARY_DIR ${CMAKE_INSTALL_LIBDIR}/corvane)
set(CORVANE_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/${CORVANE_DATA_NAME})
file(RELATIVE_PATH CORVANE_LIBRARY_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${CORVANE_INSTALL_LIBRARY_DIR})
file(RELATIVE_PATH CORVANE_DATA_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_PREFIX}/${CORVANE_INSTALL_DATA_DIR})
# Beside the library's other build-time values (app/generated), so no compile flag changes.
configure_file(${PROJECT_SOURCE_DIR}/app/app_install_dirs.h.in ${PROJECT_BINARY_DIR}/app/generated/app_install_dirs.h
  @ONLY)
