# SPDX-License-Identifier: GPL-3.0-or-later
# The manual: docs/manual.md as one HTML page (manual.html) beside the program, which "Page"
# opens. Python-Markdown converts it (Debian's python3-markdown, which the scripts
# install). The system's Python comes first: a Python of the user's own may lack it.
find_program(TARVOLIN_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT TARVOLIN_PYTHON3)
    find_program(TARVOLIN_PYTHON3 NAMES python3)
endif()
# "Page" opens the manual: a build without it would open nothing, so it is required.
if(NOT TARVOLIN_PYTHON3)
    message(FATAL_ERROR "python3 not found: the manual cannot be built "
        "(apt-get install python3-markdown)")
endif()
execute_process(COMMAND ${TARVOLIN_PYTHON3} -c "import markdown"
    RESULT_VARIABLE markdownMissing OUTPUT_QUIET ERROR_QUIET)
if(markdownMissing)
    message(FATAL_ERROR "Python-Markdown not found for ${TARVOLIN_PYTHON3}: the manual cannot be "
        "built (apt-get install python3-markdown; scripts/run and scripts/test install it)")
endif()

set(TARVOLIN_MANUAL ${TARVOLIN_BIN_DIR}/manual.html)
add_custom_command(OUTPUT ${TARVOLIN_MANUAL}
    COMMAND ${TARVOLIN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/manual.py
        ${PROJECT_SOURCE_DIR}/docs/manual.md ${PROJECT_SOURCE_DIR}/data/screenshot.png
        ${TARVOLIN_MANUAL}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/manual.py ${PROJECT_SOURCE_DIR}/docs/manual.md
        ${PROJECT_SOURCE_DIR}/data/screenshot.png
    COMMENT "Building the manual from docs/manual.md"
    VERBATIM)
add_custom_target(manual ALL DEPENDS ${TARVOLIN_MANUAL})
# A build of the program alone (scripts/install builds only it) has its manual too.
add_dependencies(tarvolin manual)
