# The sounds beside the built program (a build tree and scripts/run find them there), and
# what `cmake --install` puts in place: the runner, its library, the sounds, a desktop entry
# and its icon.
file(GLOB CORVANE_SOUND_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/sounds/*.mp3)
set(_copied_sounds)
foreach(_sound ${CORVANE_SOUND_FILES})
  get_filename_component(_name ${_sound} NAME)
  add_custom_command(OUTPUT ${CORVANE_OUTPUT_DIR}/sounds/${_name}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_sound} ${CORVANE_OUTPUT_DIR}/sounds/${_name}
    DEPENDS ${_sound} VERBATIM)
  list(APPEND _copied_sounds ${CORVANE_OUTPUT_DIR}/sounds/${_name})
endforeach()
add_custom_target(corvane_sounds ALL DEPENDS ${_copied_sounds})
add_dependencies(corvane corvane_sounds)

# Libraries found outside the system's folders (a Qt of one's own) stay reachable once installed.
set_target_properties(corvane corvane_app PROPERTIES INSTALL_RPATH_USE_LINK_PATH ON)
install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS corvane_app LIBRARY DESTINATION ${CORVANE_INSTALL_LIBRARY_DIR})
install(FILES ${CORVANE_SOUND_FILES} DESTINATION ${CORVANE_INSTALL_DATA_DIR}/sounds)
install(FILES ${PROJECT_SOURCE_DIR}/assets/corvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/corvane.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(_px 48 256)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/corvane-${_px}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_px}x${_px}/apps RENAME corvane.png)
endforeach()
