# SPDX-License-Identifier: GPL-3.0-or-later
# Writes buildstamp.h, the name of this build that the executable and its window module
# share: the version and a digest of every source file the two are made of, so that a
# module of other sources is told apart even between two builds of one version. The file
# is rewritten only when the name changes, so an unchanged build recompiles nothing.
#
#   cmake -DSOURCE_DIR=... -DVERSION=... -DOUTPUT=... -P buildstamp.cmake
file(GLOB_RECURSE sources LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.txt")
list(SORT sources)
set(digests "")
foreach(source IN LISTS sources)
    file(SHA256 "${SOURCE_DIR}/${source}" digest)
    string(APPEND digests "${source} ${digest}\n")
endforeach()
string(SHA256 digest "${digests}")
string(SUBSTRING "${digest}" 0 12 digest)
set(text "// Made by cmake/buildstamp.cmake at each build.\n#pragma once\n#define TARVOLIN_BUILD \"${VERSION} (${digest})\"\n")
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
    if(old STREQUAL text)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
