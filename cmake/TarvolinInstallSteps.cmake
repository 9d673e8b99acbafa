# SPDX-License-Identifier: GPL-3.0-or-later
# Steps of Tarvolin's install that run at install time, included by the
# install script that TarvolinInstall.cmake generates. Paths are the final
# ones (CMAKE_INSTALL_PREFIX as given to cmake --install, without DESTDIR);
# file(INSTALL) adds DESTDIR itself and records what it installs.
#
# Expects TARVOLIN_SOURCE_DIR, TARVOLIN_STAGING_DIR and the destinations
# TARVOLIN_PROGRAM_DESTINATION, TARVOLIN_BIN_DESTINATION and
# TARVOLIN_DATAROOT_DESTINATION (relative to the prefix, or absolute).

# tarvolin_install_path(VAR DESTINATION): the final absolute path.
function(tarvolin_install_path var destination)
    if(IS_ABSOLUTE "${destination}")
        set(path "${destination}")
    else()
        set(path "${CMAKE_INSTALL_PREFIX}/${destination}")
    endif()
    cmake_path(NORMAL_PATH path)
    string(REGEX REPLACE "(.)/$" "\\1" path "${path}")
    set(${var} "${path}" PARENT_SCOPE)
endfunction()

# Where a file of this install lands on disk, DESTDIR included.
function(tarvolin_staged_path var path)
    set(${var} "$ENV{DESTDIR}${path}" PARENT_SCOPE)
endfunction()

function(tarvolin_path_is_inside path folder result)
    set(inside FALSE)
    if(folder AND NOT folder STREQUAL "/")
        cmake_path(NORMAL_PATH folder)
        string(REGEX REPLACE "/$" "" folder "${folder}")
        string(FIND "${path}/" "${folder}/" position)
        if(position EQUAL 0)
            set(inside TRUE)
        endif()
    endif()
    set(${result} ${inside} PARENT_SCOPE)
endfunction()

# The nearest folder at or above PATH that exists.
function(tarvolin_existing_folder var path)
    while(NOT IS_DIRECTORY "${path}" AND NOT path STREQUAL "/")
        cmake_path(GET path PARENT_PATH path)
    endwhile()
    set(${var} "${path}" PARENT_SCOPE)
endfunction()

# This layout keeps the program and the user's files in one folder of the installing
# person's own: inside their home (or their XDG_DATA_HOME) and writable by them. A folder
# for everyone (root into /usr/local) is the system layout's, which keeps each user's
# files in their own data folder; this one is refused there before anything is copied.
function(tarvolin_check_install_places)
    tarvolin_install_path(program_dir "${TARVOLIN_PROGRAM_DESTINATION}")
    tarvolin_install_path(bin_dir "${TARVOLIN_BIN_DESTINATION}")
    tarvolin_install_path(data_root "${TARVOLIN_DATAROOT_DESTINATION}")
    # file(INSTALL) reads a backslash as a folder separator and would put the files
    # in another folder than the one named.
    foreach(place IN ITEMS "${program_dir}" "${bin_dir}" "${data_root}" "$ENV{DESTDIR}")
        string(FIND "${place}" "\\" backslash)
        string(FIND "${place}" "\n" line_break)
        if(NOT backslash EQUAL -1 OR NOT line_break EQUAL -1)
            message(FATAL_ERROR "Tarvolin was not installed: ${place} holds a backslash or a "
                "line break, which the install would read as another path. Choose a folder "
                "without.")
        endif()
    endforeach()
    tarvolin_path_is_inside("${program_dir}" "$ENV{HOME}" in_home)
    tarvolin_path_is_inside("${program_dir}" "$ENV{XDG_DATA_HOME}" in_data_home)
    if(NOT in_home AND NOT in_data_home)
        message(NOTICE "
This build installs Tarvolin for one person: the program and that person's
engine list, history and settings in one folder of their home. It would put
them in
    ${program_dir}
which is not a folder of your own home.

To install Tarvolin for everyone, build the Debian package (scripts/package)
and install that, or configure with -DTARVOLIN_SYSTEM_INSTALL=ON; each user's
files then live in their own ~/.local/share/tarvolin. To install it for
yourself, run scripts/install as yourself (not as root and not with sudo).
")
        message(FATAL_ERROR "Tarvolin was not installed: ${program_dir} is not in your home.")
    endif()

    tarvolin_staged_path(staged_dir "${program_dir}")
    tarvolin_existing_folder(existing "${staged_dir}")
    execute_process(COMMAND test -w "${existing}" RESULT_VARIABLE not_writable)
    if(not_writable)
        message(FATAL_ERROR "Tarvolin was not installed: you cannot write to ${existing}, "
            "so Tarvolin could not save its files there. Was it made with sudo? "
            "Give it back to yourself (sudo chown -R \"$USER\" ${existing}) and install again.")
    endif()

    tarvolin_staged_path(link "${bin_dir}/tarvolin")
    tarvolin_staged_path(program "${program_dir}/tarvolin")
    if(IS_SYMLINK "${link}")
        file(READ_SYMLINK "${link}" target)
        if(NOT IS_ABSOLUTE "${target}")
            cmake_path(GET link PARENT_PATH link_dir)
            set(target "${link_dir}/${target}")
        endif()
        cmake_path(NORMAL_PATH target)
        # Absolute, it names the final place; relative, it leads to the staged one.
        if(NOT target STREQUAL program AND NOT target STREQUAL "${program_dir}/tarvolin")
            message(FATAL_ERROR "Tarvolin was not installed: ${bin_dir}/tarvolin is a link to "
                "${target}, not to Tarvolin; move it away and install again.")
        endif()
    elseif(EXISTS "${link}")
        message(FATAL_ERROR "Tarvolin was not installed: ${bin_dir}/tarvolin is a file of "
            "yours, not Tarvolin's link; move it away and install again.")
    endif()
endfunction()

# The default engine list goes in only where there is none: the user's own list
# survives every update.
function(tarvolin_install_default_engines)
    tarvolin_install_path(program_dir "${TARVOLIN_PROGRAM_DESTINATION}")
    tarvolin_staged_path(staged "${program_dir}/search.txt")
    if(EXISTS "${staged}" OR IS_SYMLINK "${staged}")
        message(STATUS "Kept: ${staged}")
        return()
    endif()
    file(INSTALL DESTINATION "${program_dir}" TYPE FILE
        FILES "${TARVOLIN_SOURCE_DIR}/data/search.txt")
endfunction()

# A desktop entry's Exec value for one program path: quoted when the path holds
# a character the format reserves, "%" doubled, then written as a string value
# (backslashes doubled).
function(tarvolin_desktop_exec var program)
    set(exec "${program}")
    if(exec MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
        foreach(special "\\" "\"" "`" "$")
            string(REPLACE "${special}" "\\${special}" exec "${exec}")
        endforeach()
        set(exec "\"${exec}\"")
    endif()
    string(REPLACE "%" "%%" exec "${exec}")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "\n" "\\n" exec "${exec}")
    string(REPLACE "\t" "\\t" exec "${exec}")
    set(${var} "${exec}" PARENT_SCOPE)
endfunction()

# The entry names the executable by its absolute path, which is known only now.
function(tarvolin_install_desktop_entry)
    tarvolin_install_path(program_dir "${TARVOLIN_PROGRAM_DESTINATION}")
    tarvolin_install_path(data_root "${TARVOLIN_DATAROOT_DESTINATION}")
    tarvolin_desktop_exec(TARVOLIN_DESKTOP_EXEC "${program_dir}/tarvolin")
    configure_file("${TARVOLIN_SOURCE_DIR}/data/tarvolin.desktop.in"
        "${TARVOLIN_STAGING_DIR}/tarvolin.desktop" @ONLY)
    file(INSTALL DESTINATION "${data_root}/applications" TYPE FILE
        FILES "${TARVOLIN_STAGING_DIR}/tarvolin.desktop")
    # The start at login, which scripts/install puts in the user's autostart folder (outside
    # the prefix): left in the staging folder for it.
    configure_file("${TARVOLIN_SOURCE_DIR}/data/tarvolin-autostart.desktop.in"
        "${TARVOLIN_STAGING_DIR}/autostart/tarvolin.desktop" @ONLY)
endfunction()

# bin/tarvolin is a link to the executable, so the program's folder stays the
# executable's own. It is relative where both lie under the prefix, so the
# pair can be moved together.
function(tarvolin_install_command_link)
    tarvolin_install_path(program_dir "${TARVOLIN_PROGRAM_DESTINATION}")
    tarvolin_install_path(bin_dir "${TARVOLIN_BIN_DESTINATION}")
    set(target "${program_dir}/tarvolin")
    tarvolin_path_is_inside("${program_dir}" "${CMAKE_INSTALL_PREFIX}" under_prefix)
    tarvolin_path_is_inside("${bin_dir}" "${CMAKE_INSTALL_PREFIX}" bin_under_prefix)
    if(under_prefix AND bin_under_prefix)
        file(RELATIVE_PATH target "${bin_dir}" "${target}")
    endif()
    set(link "${TARVOLIN_STAGING_DIR}/tarvolin")
    file(REMOVE "${link}")
    file(CREATE_LINK "${target}" "${link}" SYMBOLIC)
    file(INSTALL DESTINATION "${bin_dir}" TYPE FILE FILES "${link}")
endfunction()
