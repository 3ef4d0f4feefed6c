# Helpers for test runners. Every runner is registered as one CTest test per
# label so `ctest -L unit` runs the fast suite and `ctest -L jack` the real-MIDI one.
include(GoogleTest)

# tonoscope_add_test_runner(NAME <target> LABEL <unit|jack|e2e> SOURCES ... LIBS ... [QT_MAIN core|gui|none])
function(tonoscope_add_test_runner)
  cmake_parse_arguments(T "" "NAME;LABEL;QT_MAIN" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  tonoscope_set_warnings(${T_NAME})
  if(NOT T_QT_MAIN)
    set(T_QT_MAIN core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE tonoscope::test_main_${T_QT_MAIN} ${T_LIBS})
  set(command $<TARGET_FILE:${T_NAME}>)
  if(T_LABEL STREQUAL "jack")
    # The runner shares one private JACK dummy server, started and stopped around it.
    set(command ${PROJECT_SOURCE_DIR}/tests/support/with_jack_server.sh ${command})
  endif()
  add_test(NAME ${T_NAME} COMMAND ${command})
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TONOSCOPE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
