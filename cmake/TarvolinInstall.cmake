# Install rules (cmake --install). Tarvolin keeps its files beside its
# executable, so the executable goes to a folder of its own in the data folder
# (share/tarvolin), which becomes the program's folder; bin/ gets a symbolic
# link to it, and the desktop gets an entry and an icon. The steps that run at
# install time live in TarvolinInstallSteps.cmake.
include(GNUInstallDirs)

set(TARVOLIN_PROGRAM_DESTINATION ${CMAKE_INSTALL_DATADIR}/tarvolin)

# Before anything is copied: refuse a folder its user could not write.
install(CODE "
set(TARVOLIN_SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
set(TARVOLIN_STAGING_DIR [[${CMAKE_BINARY_DIR}/install-staging]])
set(TARVOLIN_PROGRAM_DESTINATION [[${TARVOLIN_PROGRAM_DESTINATION}]])
set(TARVOLIN_BIN_DESTINATION [[${CMAKE_INSTALL_BINDIR}]])
set(TARVOLIN_DATAROOT_DESTINATION [[${CMAKE_INSTALL_DATAROOTDIR}]])
include([[${CMAKE_CURRENT_LIST_DIR}/TarvolinInstallSteps.cmake]])
tarvolin_check_install_places()
")

install(TARGETS tarvolin RUNTIME DESTINATION ${TARVOLIN_PROGRAM_DESTINATION})
# The launcher loads the window from beside itself.
install(TARGETS tarvolin_window_module LIBRARY DESTINATION ${TARVOLIN_PROGRAM_DESTINATION})
# The manual that "Page" opens, when the build has one.
if(TARVOLIN_MANUAL)
    install(FILES ${TARVOLIN_MANUAL} DESTINATION ${TARVOLIN_PROGRAM_DESTINATION})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/tarvolin.svg
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)

install(CODE "
tarvolin_install_default_engines()
tarvolin_install_desktop_entry()
tarvolin_install_command_link()
")
