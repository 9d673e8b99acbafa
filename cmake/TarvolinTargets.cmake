# SPDX-License-Identifier: GPL-3.0-or-later
# The helpers that make every target of the project: a library, a test, an end-to-end
# test, a fuzz target and a benchmark. Each rejects arguments it does not know, so that a
# misspelt keyword fails at configure time instead of being silently ignored.

# Stops the configure on arguments that cmake_parse_arguments left over.
function(tarvolin_reject_unknown_arguments helper)
    if(ARGN)
        message(FATAL_ERROR "${helper}: unknown arguments: ${ARGN}")
    endif()
endfunction()

# Applied per target, never directory-wide.
function(tarvolin_set_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
        -Woverloaded-virtual -Wcast-qual -Wformat=2 -Werror=return-type)
    target_compile_definitions(${target} PRIVATE
        QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_NO_FOREACH)
endfunction()

# tarvolin_add_library(NAME lib SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [PLAIN])
# The static library of one folder of src/. Its headers are included as "folder/name.h".
# PLAIN: plain C++ without Qt or exceptions, for the launcher.
function(tarvolin_add_library)
    cmake_parse_arguments(L "PLAIN" "NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    tarvolin_reject_unknown_arguments(tarvolin_add_library ${L_UNPARSED_ARGUMENTS})
    add_library(${L_NAME} STATIC ${L_SOURCES})
    target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${L_NAME} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
    if(L_PLAIN)
        set_target_properties(${L_NAME} PROPERTIES AUTOMOC OFF)
        target_compile_options(${L_NAME} PRIVATE -fno-exceptions)
    endif()
    tarvolin_set_warnings(${L_NAME})
endfunction()

# tarvolin_add_test(NAME tst_x SOURCES a.cpp ... LIBS lib ... [GUI] [TIMEOUT s])
# One executable per test file, labelled unit; GUI tests run on the offscreen platform
# and are labelled widget (ctest -L picks a kind).
# TARVOLIN_FIXTURES names the test folder's fixture directory.
function(tarvolin_add_test)
    cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    tarvolin_reject_unknown_arguments(tarvolin_add_test ${T_UNPARSED_ARGUMENTS})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${T_NAME} PRIVATE
        TARVOLIN_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
    tarvolin_set_warnings(${T_NAME})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS unit)
    if(T_GUI)
        set_tests_properties(${T_NAME} PROPERTIES
            LABELS widget ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()

# tarvolin_add_e2e_test(NAME e2e_x [TIMEOUT s] [ARGS ...]): runs e2e_x.sh with the
# program's path and ARGS. Code built with the sanitizers runs two to three times slower:
# a test's bound on the program's processor time stretches by E2E_TIME_SCALE.
function(tarvolin_add_e2e_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "ARGS" ${ARGN})
    tarvolin_reject_unknown_arguments(tarvolin_add_e2e_test ${T_UNPARSED_ARGUMENTS})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    if(TARVOLIN_SANITIZE)
        set(timeScale 3)
    else()
        set(timeScale 1)
    endif()
    add_test(NAME ${T_NAME}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/${T_NAME}.sh $<TARGET_FILE:tarvolin> ${T_ARGS})
    set_tests_properties(${T_NAME} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        LABELS e2e
        ENVIRONMENT "E2E_ARTEFACTS=${CMAKE_CURRENT_BINARY_DIR};E2E_TIME_SCALE=${timeScale}")
endfunction()

# tarvolin_add_fuzzer(NAME fuzz_x LIBS lib ...): fuzz_x.cpp with libFuzzer's main, one of
# the target "fuzzers".
function(tarvolin_add_fuzzer)
    cmake_parse_arguments(F "" "NAME" "LIBS" ${ARGN})
    tarvolin_reject_unknown_arguments(tarvolin_add_fuzzer ${F_UNPARSED_ARGUMENTS})
    if(NOT TARGET fuzzers)
        add_custom_target(fuzzers)
    endif()
    add_executable(${F_NAME} ${F_NAME}.cpp fuzzsupport.h)
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    target_include_directories(${F_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    set_target_properties(${F_NAME} PROPERTIES
        AUTOMOC OFF
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
    tarvolin_set_warnings(${F_NAME})
    add_dependencies(fuzzers ${F_NAME})
endfunction()

# tarvolin_add_benchmark(NAME bench_x SOURCES a.cpp ... LIBS lib ... [PLAIN])
# A timing program of bench/, with the benchmarks' shared headers and the tests' helpers
# in tests/common. PLAIN: neither Qt Test nor meta-object code, so that a program
# measured against Tarvolin loads nothing it does not need.
function(tarvolin_add_benchmark)
    cmake_parse_arguments(B "PLAIN" "NAME" "SOURCES;LIBS" ${ARGN})
    tarvolin_reject_unknown_arguments(tarvolin_add_benchmark ${B_UNPARSED_ARGUMENTS})
    add_executable(${B_NAME} ${B_SOURCES} benchmain.h benchtable.h benchhistory.h)
    target_link_libraries(${B_NAME} PRIVATE ${B_LIBS})
    if(NOT B_PLAIN)
        target_link_libraries(${B_NAME} PRIVATE Qt6::Test)
    endif()
    # The tests' helpers (tests/common): the fixture, typing key by key.
    target_include_directories(${B_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
        ${PROJECT_SOURCE_DIR}/tests)
    if(B_PLAIN)
        set_target_properties(${B_NAME} PROPERTIES AUTOMOC OFF)
    endif()
    tarvolin_set_warnings(${B_NAME})
endfunction()
