# SPDX-License-Identifier: GPL-3.0-or-later
# Install rules (cmake --install), in one of two layouts.
#
# For one user (the default, what scripts/install runs): the executable goes to a folder
# of its own in the user's data folder (share/tarvolin), which becomes the program's
# folder and the folder of the user's files; bin/ gets a symbolic link to it, and the
# desktop gets an entry and an icon. The steps that run at install time live in
# TarvolinInstallSteps.cmake.
#
# For everyone (TARVOLIN_SYSTEM_INSTALL, what the Debian package builds): the executable
# in bin/, the window module in lib/tarvolin, the default engine list in share/tarvolin,
# the manual in share/doc/tarvolin, and the desktop entry, icon, AppStream metainfo and
# man page in their shared places. Such a program folder holds none of the user's files,
# so each user's files go to their own data folder (src/instance/datafolder.h).
include(GNUInstallDirs)

option(TARVOLIN_SYSTEM_INSTALL "Install for everyone (the package's layout) instead of for one user" OFF)
if(TARVOLIN_SYSTEM_INSTALL)
    include(cmake/TarvolinSystemInstall.cmake)
    return()
endif()

set(TARVOLIN_PROGRAM_DESTINATION "${CMAKE_INSTALL_DATADIR}/tarvolin")

# tarvolin_cmake_string(VAR VALUE): VALUE as a bracket argument that the generated
# install script reads back unchanged, whatever the path holds ("]]", "$", ";").
function(tarvolin_cmake_string var value)
    set(equals "")
    while(value MATCHES "]${equals}]")
        string(APPEND equals "=")
    endwhile()
    set(${var} "[${equals}[${value}]${equals}]" PARENT_SCOPE)
endfunction()

tarvolin_cmake_string(sourceDir "${PROJECT_SOURCE_DIR}")
tarvolin_cmake_string(stagingDir "${CMAKE_BINARY_DIR}/install-staging")
tarvolin_cmake_string(programDestination "${TARVOLIN_PROGRAM_DESTINATION}")
tarvolin_cmake_string(binDestination "${CMAKE_INSTALL_BINDIR}")
tarvolin_cmake_string(datarootDestination "${CMAKE_INSTALL_DATAROOTDIR}")
tarvolin_cmake_string(steps "${CMAKE_CURRENT_LIST_DIR}/TarvolinInstallSteps.cmake")

# Before anything is copied: refuse a folder its user could not write, or one outside
# the home, which is the system layout's.
install(CODE "
set(TARVOLIN_SOURCE_DIR ${sourceDir})
set(TARVOLIN_STAGING_DIR ${stagingDir})
set(TARVOLIN_PROGRAM_DESTINATION ${programDestination})
set(TARVOLIN_BIN_DESTINATION ${binDestination})
set(TARVOLIN_DATAROOT_DESTINATION ${datarootDestination})
include(${steps})
tarvolin_check_install_places()
")

install(TARGETS tarvolin RUNTIME DESTINATION "${TARVOLIN_PROGRAM_DESTINATION}")
# The launcher loads the window from beside itself.
install(TARGETS tarvolin_window_module LIBRARY DESTINATION "${TARVOLIN_PROGRAM_DESTINATION}")
# The manual that "Page" opens, when the build has one.
if(TARVOLIN_MANUAL)
    install(FILES "${TARVOLIN_MANUAL}" DESTINATION "${TARVOLIN_PROGRAM_DESTINATION}")
endif()
install(FILES "${PROJECT_SOURCE_DIR}/data/tarvolin.svg"
    DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps")

install(CODE "
tarvolin_install_default_engines()
tarvolin_install_desktop_entry()
tarvolin_install_command_link()
")
