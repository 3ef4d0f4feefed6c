# Helpers for test runners. Every runner is registered as one CTest test per
# label so `ctest -L unit` runs the fast suite and `ctest -L jack` the real-MIDI one.
# What runs against the JACK dummy server runs a second time as NAME_pipewire
# (label pipewire instead of jack) against a headless PipeWire through its JACK
# library, the server most Linux desktops have; `ctest -L pipewire` runs those.
include(GoogleTest)

# tonoscope_add_server_test(NAME <name> COMMAND <command> [ARGS...] LABELS <labels...>
#                           [ENVIRONMENT <VAR=value...>] [TIMEOUT <seconds>]
#                           [PIPEWIRE_PENDING <why>])
# Registers the command under tests/support/with_jack_server.sh and its twin under
# with_pipewire_server.sh. PIPEWIRE_PENDING leaves the twin out and says why: a test
# that is known to fail there is not registered until it passes.
function(tonoscope_add_server_test)
  cmake_parse_arguments(S "" "NAME;TIMEOUT;PIPEWIRE_PENDING" "COMMAND;LABELS;ENVIRONMENT" ${ARGN})
  set(names ${S_NAME})
  add_test(NAME ${S_NAME} COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with_jack_server.sh ${S_COMMAND})
  set_tests_properties(${S_NAME} PROPERTIES LABELS "${S_LABELS}")
  if(NOT S_PIPEWIRE_PENDING)
    list(APPEND names ${S_NAME}_pipewire)
    add_test(NAME ${S_NAME}_pipewire COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with_pipewire_server.sh ${S_COMMAND})
    set(labels ${S_LABELS})
    list(TRANSFORM labels REPLACE "^jack$" "pipewire")
    set_tests_properties(${S_NAME}_pipewire PROPERTIES LABELS "${labels}")
  endif()
  if(S_ENVIRONMENT)
    set_tests_properties(${names} PROPERTIES ENVIRONMENT "${S_ENVIRONMENT}")
  endif()
  if(S_TIMEOUT)
    set_tests_properties(${names} PROPERTIES TIMEOUT ${S_TIMEOUT})
  endif()
endfunction()

# tonoscope_add_test_runner(NAME <target> LABEL <unit|jack|e2e> SOURCES ... LIBS ... [QT_MAIN core|gui|none]
#                           [TIMEOUT <seconds>] [PIPEWIRE_PENDING <why>])
function(tonoscope_add_test_runner)
  cmake_parse_arguments(T "" "NAME;LABEL;QT_MAIN;TIMEOUT;PIPEWIRE_PENDING" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  tonoscope_set_warnings(${T_NAME})
  if(NOT T_QT_MAIN)
    set(T_QT_MAIN core)
  endif()
  target_link_libraries(${T_NAME} PRIVATE tonoscope::test_main_${T_QT_MAIN} ${T_LIBS})
  set(environment "QT_QPA_PLATFORM=offscreen;TONOSCOPE_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(T_LABEL STREQUAL "jack")
    # The runner shares one private server, started and stopped around it.
    tonoscope_add_server_test(NAME ${T_NAME} COMMAND $<TARGET_FILE:${T_NAME}> LABELS jack
      ENVIRONMENT ${environment} TIMEOUT "${T_TIMEOUT}" PIPEWIRE_PENDING "${T_PIPEWIRE_PENDING}")
    return()
  endif()
  add_test(NAME ${T_NAME} COMMAND $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME} PROPERTIES LABELS ${T_LABEL} ENVIRONMENT "${environment}")
  if(T_TIMEOUT)
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
endfunction()
