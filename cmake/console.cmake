# Console programs: C and assembly built with the Debian MIPS cross toolchain
# against sdk/, linked at 0x80010000 and converted by elf2exe.
#
#   add_console_program(name src1.c [src2.S ...]
#                       [TEST test] [LABELS label...] [WHOLE_OUTPUT] [EXIT_ZERO])
#
# builds ${CMAKE_CURRENT_BINARY_DIR}/name.elf and name.exe (target
# console_name). When name.expected lies beside the sources, a test
# (console_name or TEST, label example or LABELS) runs the program under tixa
# with ${CMAKE_BINARY_DIR}/bios and compares what it prints with that file:
# what follows the loader's line, or with WHOLE_OUTPUT all that tixa prints.
# With EXIT_ZERO the test also fails unless tixa exits with status 0.
#
# Run with cmake -P, this file is that test's runner (see the end).

if(NOT CMAKE_SCRIPT_MODE_FILE)
include_guard(DIRECTORY)  # its variables are seen in this directory and below

find_program(CONSOLE_CC mipsel-linux-gnu-gcc)
find_program(CONSOLE_OBJCOPY mipsel-linux-gnu-objcopy)
find_program(CONSOLE_NM mipsel-linux-gnu-nm)
if(NOT CONSOLE_CC OR NOT CONSOLE_OBJCOPY OR NOT CONSOLE_NM)
  message(FATAL_ERROR "MIPS cross toolchain not found (mipsel-linux-gnu-gcc, -objcopy, -nm): "
                      "install the Debian packages gcc-mipsel-linux-gnu and binutils-mipsel-linux-gnu")
endif()

get_filename_component(CONSOLE_SDK_DIR ${CMAKE_CURRENT_LIST_DIR}/../sdk ABSOLUTE)
set(CONSOLE_RUNNER ${CMAKE_CURRENT_LIST_FILE})
# The SDK's library: every source in sdk/, crt0 first. Programs keep only
# what they use (--gc-sections).
file(GLOB CONSOLE_SDK_SOURCES CONFIGURE_DEPENDS ${CONSOLE_SDK_DIR}/*.c ${CONSOLE_SDK_DIR}/*.S)
list(REMOVE_ITEM CONSOLE_SDK_SOURCES ${CONSOLE_SDK_DIR}/crt0.S)
list(PREPEND CONSOLE_SDK_SOURCES ${CONSOLE_SDK_DIR}/crt0.S)

# gcc's own freestanding headers (stddef.h, stdint.h, stdarg.h) only: no libc.
execute_process(COMMAND ${CONSOLE_CC} -print-file-name=include
                OUTPUT_VARIABLE CONSOLE_CC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)

set(CONSOLE_CFLAGS
    -march=r3000 -msoft-float -mno-abicalls -fno-pic -G0 -ffreestanding -nostdlib
    -mno-check-zero-division -O2 -Wall -Wextra -ffunction-sections -fdata-sections
    -fno-stack-protector -nostdinc -isystem ${CONSOLE_CC_INCLUDE} -I${CONSOLE_SDK_DIR}/include)
if(TIXA_WERROR)
  list(APPEND CONSOLE_CFLAGS -Werror)
endif()
# No libgcc: Debian's is built for a later MIPS than the R3000A. So no
# floating point and no 64-bit division in console programs.
set(CONSOLE_LDFLAGS -static -no-pie -Wl,--gc-sections -Wl,--build-id=none
    -Wl,--fatal-warnings -T ${CONSOLE_SDK_DIR}/console.ld)

function(add_console_program name)
  cmake_parse_arguments(PARSE_ARGV 1 opt "WHOLE_OUTPUT;EXIT_ZERO" "TEST" "LABELS")
  set(sources ${opt_UNPARSED_ARGUMENTS})
  if(NOT sources)
    message(FATAL_ERROR "add_console_program(${name}): no source files")
  endif()
  set(objdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.objs)
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe)
  set(objects)
  foreach(src ${CONSOLE_SDK_SOURCES} ${sources})
    get_filename_component(src ${src} ABSOLUTE)
    get_filename_component(base ${src} NAME)
    set(dir ${objdir})
    if(src IN_LIST CONSOLE_SDK_SOURCES)
      set(dir ${objdir}/sdk)  # a program's own text.c is not the SDK's
    endif()
    set(obj ${dir}/${base}.o)
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CONSOLE_CC} ${CONSOLE_CFLAGS} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "Compiling console source ${base}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  add_custom_command(
    OUTPUT ${elf}
    COMMAND ${CONSOLE_CC} ${CONSOLE_CFLAGS} ${CONSOLE_LDFLAGS} ${objects} -o ${elf}
    DEPENDS ${objects} ${CONSOLE_SDK_DIR}/console.ld
    COMMENT "Linking console program ${name}.elf"
    VERBATIM)
  add_custom_command(
    OUTPUT ${exe}
    COMMAND elf2exe ${elf} ${exe}
    DEPENDS elf2exe ${elf}
    COMMENT "Converting ${name}.elf to ${name}.exe"
    VERBATIM)
  add_custom_target(console_${name} ALL DEPENDS ${exe})
  set_target_properties(console_${name} PROPERTIES CONSOLE_ELF ${elf} CONSOLE_EXE ${exe})

  set(expected ${CMAKE_CURRENT_SOURCE_DIR}/${name}.expected)
  if(BUILD_TESTING AND TARGET tixa AND EXISTS ${expected})
    if(NOT opt_TEST)
      set(opt_TEST console_${name})
    endif()
    if(NOT opt_LABELS)
      set(opt_LABELS example)
    endif()
    add_test(NAME ${opt_TEST}
             COMMAND ${CMAKE_COMMAND} -DTIXA=$<TARGET_FILE:tixa> -DBIOS=${CMAKE_BINARY_DIR}/bios
                     -DEXE=${exe} -DEXPECTED=${expected} -DWHOLE_OUTPUT=${opt_WHOLE_OUTPUT}
                     -DEXIT_ZERO=${opt_EXIT_ZERO} -P ${CONSOLE_RUNNER})
    set_tests_properties(${opt_TEST} PROPERTIES LABELS "${opt_LABELS}" TIMEOUT 120
                         SKIP_REGULAR_EXPRESSION "no firmware image")
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/shots.cmake)

return()
endif()

# ---- test runner: cmake -DTIXA= -DBIOS= -DEXE= -DEXPECTED= [-DWHOLE_OUTPUT=ON]
#      [-DEXIT_ZERO=ON] -P console.cmake ----
# What the program prints is everything after the loader's "Loading exec"
# line, up to and including the emulator's exit message.
if(NOT EXISTS ${BIOS})
  message("no firmware image at ${BIOS}: test skipped")
  return()
endif()
get_filename_component(dir ${EXE} DIRECTORY)
get_filename_component(file ${EXE} NAME)
set(command ${TIXA} --bios=${BIOS} ${file})
execute_process(COMMAND ${command} WORKING_DIRECTORY ${dir} OUTPUT_VARIABLE out ERROR_VARIABLE err
                RESULT_VARIABLE rc TIMEOUT 100)
set(reproduce "reproduce: cd ${dir} && ${TIXA} --bios=${BIOS} ${file}")
set(loaded "# Tixa # Loading exec ${file} ... OK\n")
string(FIND "${out}" "${loaded}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${file} was not loaded.\nstdout:\n${out}\nstderr:\n${err}\n${reproduce}")
endif()
if(WHOLE_OUTPUT)
  set(printed "${out}")
else()
  string(LENGTH "${loaded}" skip)
  math(EXPR at "${at} + ${skip}")
  string(SUBSTRING "${out}" ${at} -1 printed)
endif()
file(READ ${EXPECTED} expected)
set(failed "")
if(NOT printed STREQUAL expected)
  string(APPEND failed "output of ${file} differs from ${EXPECTED}\n--- expected:\n${expected}--- got:\n${printed}"
                       "--- (exit ${rc})\n")
endif()
if(EXIT_ZERO AND NOT rc STREQUAL "0")
  string(APPEND failed "${file}: tixa ended with \"${rc}\", expected exit status 0\nstderr:\n${err}\n")
endif()
if(failed)
  message(FATAL_ERROR "${failed}${reproduce}")
endif()
