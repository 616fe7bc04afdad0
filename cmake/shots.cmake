# Screenshot tests: a console program run without a display for a number of
# frames, its screenshot then looked at by tests/shots/shot_check.
#
#   add_screenshot_test(NAME test [EXE program.exe] FRAMES n [ARGS tixa-args...]
#                       [LABELS label...] CHECKS check...)
#
# runs tixa with ${CMAKE_BINARY_DIR}/bios (without EXE, the firmware alone)
# and writes the picture to ${CMAKE_CURRENT_BINARY_DIR}/test.png. The checks
# are shot_check's. Label example unless LABELS says otherwise.
#
# Run with cmake -P, this file is that test's runner (see the end).

if(NOT CMAKE_SCRIPT_MODE_FILE)
include_guard(GLOBAL)

function(add_screenshot_test)
  cmake_parse_arguments(PARSE_ARGV 0 opt "" "NAME;EXE;FRAMES" "ARGS;LABELS;CHECKS")
  if(NOT opt_NAME OR NOT opt_FRAMES OR NOT opt_CHECKS)
    message(FATAL_ERROR "add_screenshot_test: NAME, FRAMES and CHECKS are needed")
  endif()
  if(NOT BUILD_TESTING OR NOT TARGET tixa OR NOT TARGET shot_check)
    return()
  endif()
  if(NOT opt_LABELS)
    set(opt_LABELS example)
  endif()
  string(REPLACE ";" "|" args "${opt_ARGS}")
  string(REPLACE ";" "|" checks "${opt_CHECKS}")
  add_test(NAME ${opt_NAME}
           COMMAND ${CMAKE_COMMAND} -DTIXA=$<TARGET_FILE:tixa> -DBIOS=${CMAKE_BINARY_DIR}/bios
                   -DCHECK=$<TARGET_FILE:shot_check> -DEXE=${opt_EXE} -DFRAMES=${opt_FRAMES}
                   -DARGS=${args} -DCHECKS=${checks} -DSHOT=${CMAKE_CURRENT_BINARY_DIR}/${opt_NAME}.png
                   -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  set_tests_properties(${opt_NAME} PROPERTIES LABELS "${opt_LABELS}" TIMEOUT 120)
endfunction()

return()
endif()

# ---- runner: cmake -DTIXA= -DBIOS= -DCHECK= [-DEXE=] -DFRAMES= -DARGS=a|b
#      -DCHECKS=c|d -DSHOT= -P shots.cmake ----
string(REPLACE "|" ";" args "${ARGS}")
string(REPLACE "|" ";" checks "${CHECKS}")
set(command ${TIXA} --bios=${BIOS} --fps=0 --frames=${FRAMES} --screenshot=${SHOT} ${args})
set(dir ${CMAKE_CURRENT_BINARY_DIR})
if(EXE)
  get_filename_component(dir ${EXE} DIRECTORY)
  get_filename_component(file ${EXE} NAME)
  list(APPEND command ${file})
endif()
file(REMOVE ${SHOT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${command} WORKING_DIRECTORY ${dir}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 100)
string(REPLACE ";" " " shown "${command}")
set(reproduce "reproduce: cd ${dir} && env -u DISPLAY ${shown}")
if(NOT rc STREQUAL "0" OR NOT out MATCHES "# Tixa # Frame limit reached")
  message(FATAL_ERROR "tixa ended with \"${rc}\" before its frame limit\nstdout:\n${out}\nstderr:\n${err}\n${reproduce}")
endif()
execute_process(COMMAND ${CHECK} ${SHOT} ${checks} OUTPUT_VARIABLE found ERROR_VARIABLE found RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "${found}picture kept in ${SHOT}\n${reproduce}")
endif()
message("${found}")
