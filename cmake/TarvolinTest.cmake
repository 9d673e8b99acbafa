# tarvolin_add_test(NAME tst_x SOURCES a.cpp ... LIBS lib ... [GUI] [TIMEOUT s])
# One executable per test file. GUI tests run on the offscreen platform.
# TARVOLIN_FIXTURES names the test folder's fixture directory.
function(tarvolin_add_test)
    cmake_parse_arguments(T "GUI" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
    target_compile_definitions(${T_NAME} PRIVATE
        TARVOLIN_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
    tarvolin_set_warnings(${T_NAME})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
    if(T_GUI)
        set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()
