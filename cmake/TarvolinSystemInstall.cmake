# SPDX-License-Identifier: GPL-3.0-or-later
# The layout for everyone, as the Debian package has it (included by
# TarvolinInstall.cmake when TARVOLIN_SYSTEM_INSTALL is on). The launcher finds its window
# module in <prefix>/lib/tarvolin and its manual in <prefix>/share/doc/tarvolin from its
# own place, <prefix>/bin, so the prefix is free, but those two folders are fixed
# (src/instance/datafolder.h); the desktop entry names the command, which PATH finds.

# The man page, from its Markdown source, by go-md2man (Debian's go-md2man).
find_program(TARVOLIN_MD2MAN go-md2man)
if(NOT TARVOLIN_MD2MAN)
    message(FATAL_ERROR "go-md2man not found: the man page cannot be built "
        "(apt-get install go-md2man; scripts/package installs it)")
endif()
set(TARVOLIN_MAN_PAGE ${CMAKE_BINARY_DIR}/tarvolin.1)
add_custom_command(OUTPUT ${TARVOLIN_MAN_PAGE}
    COMMAND ${TARVOLIN_MD2MAN} -in ${PROJECT_SOURCE_DIR}/docs/tarvolin.1.md
        -out ${TARVOLIN_MAN_PAGE}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/tarvolin.1.md
    COMMENT "Building the man page from docs/tarvolin.1.md"
    VERBATIM)
add_custom_target(manpage ALL DEPENDS ${TARVOLIN_MAN_PAGE})

set(TARVOLIN_DESKTOP_EXEC tarvolin)
configure_file(${PROJECT_SOURCE_DIR}/data/tarvolin.desktop.in
    ${CMAKE_BINARY_DIR}/tarvolin.desktop @ONLY)
# The start at login that keeps the window ready; each user turns it off in the desktop's
# own autostart settings (a copy in ~/.config/autostart with Hidden=true).
configure_file(${PROJECT_SOURCE_DIR}/data/tarvolin-autostart.desktop.in
    ${CMAKE_BINARY_DIR}/autostart/tarvolin.desktop @ONLY)

install(TARGETS tarvolin RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(TARGETS tarvolin_window_module LIBRARY DESTINATION lib/tarvolin)
install(FILES "${TARVOLIN_MANUAL}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/tarvolin")
install(FILES "${PROJECT_SOURCE_DIR}/data/search.txt"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/tarvolin")
install(FILES "${CMAKE_BINARY_DIR}/tarvolin.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_BINARY_DIR}/autostart/tarvolin.desktop"
    DESTINATION "${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/autostart")
install(FILES "${PROJECT_SOURCE_DIR}/data/tarvolin.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${PROJECT_SOURCE_DIR}/data/io.github.tarvolin.Tarvolin.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${TARVOLIN_MAN_PAGE}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
