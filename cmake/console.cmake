# Console programs: C and assembly built with the Debian MIPS cross toolchain
# against sdk/, the C library (newlib, cmake/newlib.cmake) and the compiler
# runtime (GCC's libgcc2 and soft-fp, cmake/runtime.cmake), linked at
# 0x80010000 and converted by elf2exe.
#
#   add_console_program(name src1.c [src2.S ...] [NOLIBC] [HOST_COMPARE]
#                       [TEST test] [LABELS label...] [WHOLE_OUTPUT] [EXIT_ZERO])
#
# builds ${CMAKE_CURRENT_BINARY_DIR}/name.elf (with its debug information),
# name.map (the linker's map) and name.exe (target console_name). Programs
# are compiled with -g and link crt0.o, the SDK's library, newlib's libc.a and
# libm.a, the system calls under them and the runtime, and nothing of the
# cross compiler's own libraries: the link fails if its map names a file from
# their directories. With NOLIBC a program is built without the C library,
# freestanding, against the firmware's C-library calls (sdk/bioslibc.S,
# declared by bios.h) and the runtime.
# When name.expected lies beside the sources, a test (console_name or TEST,
# label example or LABELS) runs the program under tixa with
# ${CMAKE_BINARY_DIR}/bios (with an installed SDK: its tixa and firmware)
# and compares what it prints with that file: what follows the loader's
# line, or with WHOLE_OUTPUT all that tixa prints. With HOST_COMPARE the
# sources are also built for the host (name_host, with CONSOLE_HOST defined)
# and the test compares the console program's output, line by line, with the
# host program's instead. With EXIT_ZERO the test also
# fails unless tixa exits with status 0. Every program also gets the test
# TEST.mips1 (label mips1): firmware/tests/check-instructions on its ELF.
#
# What the other parts of the build (and the install rules) can use, all
# built for the R3000A with -g into ${CMAKE_BINARY_DIR}/sdk:
#   CONSOLE_CRT0               sdk/lib/crt0.o, first in every link
#   CONSOLE_LINKER_SCRIPT      sdk/console.ld (the sources' copy)
#   CONSOLE_SDK_INCLUDE_DIR    the SDK's headers (sdk/include in the sources)
#   CONSOLE_SDK_LIBS           sdk/lib/libconsole.a: firmware calls, vsync, text
#   CONSOLE_SYSCALLS_LIBS      sdk/lib/libconsolesys.a: newlib's system calls over the firmware
#   CONSOLE_BIOSC_LIBS         sdk/lib/libbiosc.a: the firmware's C-library calls (NOLIBC programs)
#   CONSOLE_LIBC_LIBS, CONSOLE_LIBC_INCLUDE_DIRS, CONSOLE_LIBC_LICENSES  newlib (cmake/newlib.cmake)
#   CONSOLE_RUNTIME_LIBS, CONSOLE_RUNTIME_LICENSES                       the runtime (cmake/runtime.cmake)
#   CONSOLE_CFLAGS, CONSOLE_NOLIBC_CFLAGS, CONSOLE_LDFLAGS, CONSOLE_LINK_LIBS, CONSOLE_NOLIBC_LINK_LIBS
#                              how a program is compiled and linked with and without the C library:
#                              CONSOLE_CC <cflags> CONSOLE_LDFLAGS CONSOLE_CRT0 objects
#                              -Wl,--start-group <link libs> -Wl,--end-group
#   CONSOLE_CC_INCLUDE         the cross compiler's own headers (stddef.h, stdarg.h, float.h)
#   CONSOLE_CC_LIBRARY_DIRS    its library directories, which no console program may link from
#   CONSOLE_CHECK_INSTRUCTIONS the instruction check (firmware/tests/check-instructions)
#   CONSOLE_SDK_TARGETS        the targets that build all of them: sdk_libs, sdk_syscalls,
#                              sdk_newlib, sdk_runtime
# The runtime and newlib are built once per cache entry, keyed by their
# sources, the compiler and the flags, in TIXA_CONSOLE_CACHE (default
# ${CMAKE_BINARY_DIR}/console-cache); build trees given the same directory
# build them once between them.
#
# Included by an installed SDK's TixaSDKConfig.cmake (find_package(TixaSDK)),
# which sets TIXA_SDK_ROOT first, the same variables name the installed
# files, nothing of the SDK is built, programs are converted by the installed
# elf2exe (TixaSDK::elf2exe) and their tests run the installed tixa
# (TixaSDK::tixa) with the installed firmware (TIXA_SDK_BIOS).
#
# Run with cmake -P, this file is that test's runner (see the end).

if(NOT CMAKE_SCRIPT_MODE_FILE)
include_guard(DIRECTORY)  # its variables are seen in this directory and below

find_program(CONSOLE_CC mipsel-linux-gnu-gcc)
find_program(CONSOLE_OBJCOPY mipsel-linux-gnu-objcopy)
find_program(CONSOLE_OBJDUMP mipsel-linux-gnu-objdump)
find_program(CONSOLE_NM mipsel-linux-gnu-nm)
find_program(CONSOLE_AR mipsel-linux-gnu-ar)
find_program(CONSOLE_AS mipsel-linux-gnu-as)
find_program(CONSOLE_LD mipsel-linux-gnu-ld)
find_program(CONSOLE_RANLIB mipsel-linux-gnu-ranlib)
foreach(tool CC OBJCOPY OBJDUMP NM AR AS LD RANLIB)
  if(NOT CONSOLE_${tool})
    message(FATAL_ERROR "MIPS cross toolchain not found (mipsel-linux-gnu-gcc, -objcopy, -objdump, -nm, -ar, "
                        "-as, -ld, -ranlib): install the Debian packages gcc-mipsel-linux-gnu and "
                        "binutils-mipsel-linux-gnu")
  endif()
endforeach()

set(CONSOLE_RUNNER ${CMAKE_CURRENT_LIST_FILE})
if(DEFINED TIXA_SDK_ROOT)  # installed: lib/tixa-sdk
  set(CONSOLE_SDK_INCLUDE_DIR ${TIXA_SDK_ROOT}/include)
  set(CONSOLE_LINKER_SCRIPT ${TIXA_SDK_ROOT}/console.ld)
  set(CONSOLE_CHECK_INSTRUCTIONS ${TIXA_SDK_ROOT}/check-instructions)
  set(CONSOLE_ELF2EXE TixaSDK::elf2exe)
  set(CONSOLE_TIXA TixaSDK::tixa)
  set(CONSOLE_BIOS ${TIXA_SDK_BIOS})
else()
  get_filename_component(CONSOLE_SDK_DIR ${CMAKE_CURRENT_LIST_DIR}/../sdk ABSOLUTE)
  set(CONSOLE_SDK_INCLUDE_DIR ${CONSOLE_SDK_DIR}/include)
  set(CONSOLE_LINKER_SCRIPT ${CONSOLE_SDK_DIR}/console.ld)
  set(CONSOLE_CHECK_INSTRUCTIONS ${CMAKE_CURRENT_LIST_DIR}/../firmware/tests/check-instructions)
  set(CONSOLE_ELF2EXE elf2exe)
  set(CONSOLE_TIXA tixa)
  set(CONSOLE_BIOS ${CMAKE_BINARY_DIR}/bios)
  set(TIXA_CONSOLE_CACHE ${CMAKE_BINARY_DIR}/console-cache CACHE PATH
      "Where the console runtime and newlib are built, once per set of sources and flags; build trees can share one")
endif()

# The cross compiler's own headers (stddef.h, stdint.h, stdarg.h, float.h)
# and the directories its libraries come from, which no console program links.
execute_process(COMMAND ${CONSOLE_CC} -print-file-name=include
                OUTPUT_VARIABLE CONSOLE_CC_INCLUDE OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CONSOLE_CC} -dumpmachine OUTPUT_VARIABLE triple OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CONSOLE_CC} -print-search-dirs OUTPUT_VARIABLE dirs)
string(REGEX MATCH "\nlibraries: =([^\n]*)" dirs "\n${dirs}")
string(REPLACE ":" ";" dirs "${CMAKE_MATCH_1}")
set(CONSOLE_CC_LIBRARY_DIRS)
foreach(dir ${dirs})
  get_filename_component(dir ${dir} REALPATH)
  if(dir MATCHES "${triple}" AND NOT dir IN_LIST CONSOLE_CC_LIBRARY_DIRS)
    list(APPEND CONSOLE_CC_LIBRARY_DIRS ${dir})
  endif()
endforeach()

# console_cache_entry(var name tarball input...): the directory
# ${TIXA_CONSOLE_CACHE}/name-KEY, KEY a hash of the tarball's contents, the
# cross compiler (its version and where it is) and the other inputs.
function(console_cache_entry var name tarball)
  file(SHA256 ${tarball} sources)
  execute_process(COMMAND ${CONSOLE_CC} --version OUTPUT_VARIABLE version)
  string(SHA256 key "${sources};${CONSOLE_CC};${version};${ARGN}")
  string(SUBSTRING ${key} 0 16 key)
  set(${var} ${TIXA_CONSOLE_CACHE}/${name}-${key} PARENT_SCOPE)
endfunction()

# The SDK's libraries are part of "all" in the whole project; the firmware's
# own (cmake -S firmware), whose programs are NOLIBC, builds the C library
# only if a program asks for it.
set(CONSOLE_SDK_ALL ALL)
if(NOT CMAKE_PROJECT_NAME STREQUAL "tixa")
  set(CONSOLE_SDK_ALL "")
endif()

if(DEFINED TIXA_SDK_ROOT)
  set(lib ${TIXA_SDK_ROOT}/lib)
  set(CONSOLE_RUNTIME_LIBS ${lib}/libgcc.a)
  set(CONSOLE_LIBC_LIBS ${lib}/libc.a ${lib}/libm.a)
  set(CONSOLE_LIBC_INCLUDE_DIRS ${TIXA_SDK_ROOT}/newlib/include)
  set(CONSOLE_SDK_TARGETS)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/runtime.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/newlib.cmake)
  set(lib ${CMAKE_BINARY_DIR}/sdk/lib)
  set(CONSOLE_SDK_TARGETS sdk_libs sdk_syscalls sdk_newlib sdk_runtime)
endif()

# MIPS I, no floating point unit (soft float through the runtime), absolute
# addressing, no small-data area, debug information.
set(CONSOLE_BASE_CFLAGS
    -march=r3000 -msoft-float -mno-abicalls -fno-pic -G0 -mno-check-zero-division -O2 -g -Wall -Wextra
    -ffunction-sections -fdata-sections -fno-stack-protector -nostdinc -I${CONSOLE_SDK_INCLUDE_DIR})
if(TIXA_WERROR)
  list(APPEND CONSOLE_BASE_CFLAGS -Werror)
endif()
set(CONSOLE_CFLAGS ${CONSOLE_BASE_CFLAGS} -isystem ${CONSOLE_CC_INCLUDE})
foreach(dir ${CONSOLE_LIBC_INCLUDE_DIRS})
  list(APPEND CONSOLE_CFLAGS -isystem ${dir})
endforeach()
set(CONSOLE_NOLIBC_CFLAGS ${CONSOLE_BASE_CFLAGS} -ffreestanding -isystem ${CONSOLE_CC_INCLUDE})
set(CONSOLE_LDFLAGS -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,--fatal-warnings
    -T ${CONSOLE_LINKER_SCRIPT})

# The SDK's own objects: crt0, the library every program links (every other
# source in sdk/), the firmware's C-library calls and newlib's system calls.
set(CONSOLE_CRT0 ${lib}/crt0.o)
set(CONSOLE_SDK_LIBS ${lib}/libconsole.a)
set(CONSOLE_BIOSC_LIBS ${lib}/libbiosc.a)
set(CONSOLE_SYSCALLS_LIBS ${lib}/libconsolesys.a)
set(CONSOLE_LINK_LIBS ${CONSOLE_SDK_LIBS} ${CONSOLE_SYSCALLS_LIBS} ${CONSOLE_LIBC_LIBS} ${CONSOLE_RUNTIME_LIBS})
set(CONSOLE_NOLIBC_LINK_LIBS ${CONSOLE_SDK_LIBS} ${CONSOLE_BIOSC_LIBS} ${CONSOLE_RUNTIME_LIBS})

# console_compile(objects_var objdir flags_var [DEPENDS target...] SOURCES src...):
# one object per source, objdir/name.o, with the flags in flags_var.
function(console_compile var objdir flags)
  cmake_parse_arguments(PARSE_ARGV 3 opt "" "" "DEPENDS;SOURCES")
  set(objects)
  foreach(src ${opt_SOURCES})
    get_filename_component(src ${src} ABSOLUTE)
    get_filename_component(base ${src} NAME)
    set(obj ${objdir}/${base}.o)
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${objdir}
      COMMAND ${CONSOLE_CC} ${${flags}} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src} ${opt_DEPENDS}
      DEPFILE ${obj}.d
      COMMENT "Compiling console source ${base}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(${var} ${objects} PARENT_SCOPE)
endfunction()

# console_archive(archive objects...)
function(console_archive archive)
  get_filename_component(dir ${archive} DIRECTORY)
  add_custom_command(
    OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${archive}
    COMMAND ${CONSOLE_AR} rcs ${archive} ${ARGN}
    DEPENDS ${ARGN}
    VERBATIM)
endfunction()

if(NOT DEFINED TIXA_SDK_ROOT AND NOT TARGET sdk_libs)  # the rules once, in the first directory that includes this file
  file(GLOB sources CONFIGURE_DEPENDS ${CONSOLE_SDK_DIR}/*.c ${CONSOLE_SDK_DIR}/*.S)
  list(REMOVE_ITEM sources ${CONSOLE_SDK_DIR}/crt0.S ${CONSOLE_SDK_DIR}/bioslibc.S ${CONSOLE_SDK_DIR}/syscalls.c)
  set(objdir ${CMAKE_BINARY_DIR}/sdk/obj)
  console_compile(crt0 ${objdir} CONSOLE_NOLIBC_CFLAGS SOURCES ${CONSOLE_SDK_DIR}/crt0.S)
  add_custom_command(OUTPUT ${CONSOLE_CRT0} COMMAND ${CMAKE_COMMAND} -E copy ${crt0} ${CONSOLE_CRT0}
                     DEPENDS ${crt0} VERBATIM)
  console_compile(objects ${objdir} CONSOLE_NOLIBC_CFLAGS SOURCES ${sources})
  console_archive(${CONSOLE_SDK_LIBS} ${objects})
  console_compile(objects ${objdir} CONSOLE_NOLIBC_CFLAGS SOURCES ${CONSOLE_SDK_DIR}/bioslibc.S)
  console_archive(${CONSOLE_BIOSC_LIBS} ${objects})
  add_custom_target(sdk_libs ${CONSOLE_SDK_ALL} DEPENDS ${CONSOLE_CRT0} ${CONSOLE_SDK_LIBS} ${CONSOLE_BIOSC_LIBS})
  console_compile(objects ${objdir} CONSOLE_CFLAGS DEPENDS sdk_newlib SOURCES ${CONSOLE_SDK_DIR}/syscalls.c)
  console_archive(${CONSOLE_SYSCALLS_LIBS} ${objects})
  add_custom_target(sdk_syscalls ${CONSOLE_SDK_ALL} DEPENDS ${CONSOLE_SYSCALLS_LIBS})
endif()

function(add_console_program name)
  cmake_parse_arguments(PARSE_ARGV 1 opt "NOLIBC;HOST_COMPARE;WHOLE_OUTPUT;EXIT_ZERO" "TEST" "LABELS")
  set(sources ${opt_UNPARSED_ARGUMENTS})
  if(NOT sources)
    message(FATAL_ERROR "add_console_program(${name}): no source files")
  endif()
  set(objdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.objs)
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.elf)
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe)
  if(opt_NOLIBC)
    set(flags CONSOLE_NOLIBC_CFLAGS)
    set(libs ${CONSOLE_NOLIBC_LINK_LIBS})
    set(needs sdk_libs sdk_runtime)
  else()
    set(flags CONSOLE_CFLAGS)
    set(libs ${CONSOLE_LINK_LIBS})
    set(needs sdk_libs sdk_syscalls sdk_newlib sdk_runtime)
  endif()
  if(DEFINED TIXA_SDK_ROOT)
    set(needs "")  # installed, built already
  endif()
  console_compile(objects ${objdir} ${flags} DEPENDS ${needs} SOURCES ${sources})
  string(REPLACE ";" "|" forbidden "${CONSOLE_CC_LIBRARY_DIRS}")
  add_custom_command(
    OUTPUT ${elf} ${map}
    COMMAND ${CONSOLE_CC} ${${flags}} ${CONSOLE_LDFLAGS} -Wl,-Map=${map} ${CONSOLE_CRT0} ${objects}
            -Wl,--start-group ${libs} -Wl,--end-group -o ${elf}
    COMMAND ${CMAKE_COMMAND} -DMAP=${map} -DELF=${elf} -DFORBIDDEN=${forbidden}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/console_link.cmake
    DEPENDS ${objects} ${CONSOLE_LINKER_SCRIPT} ${CONSOLE_CRT0} ${libs} ${needs}
    COMMENT "Linking console program ${name}.elf"
    VERBATIM)
  add_custom_command(
    OUTPUT ${exe}
    COMMAND ${CONSOLE_ELF2EXE} ${elf} ${exe}
    DEPENDS ${CONSOLE_ELF2EXE} ${elf}
    COMMENT "Converting ${name}.elf to ${name}.exe"
    VERBATIM)
  add_custom_target(console_${name} ALL DEPENDS ${exe})
  set_target_properties(console_${name} PROPERTIES CONSOLE_ELF ${elf} CONSOLE_EXE ${exe})

  if(NOT opt_TEST)
    set(opt_TEST console_${name})
  endif()
  if(NOT opt_LABELS)
    set(opt_LABELS example)
  endif()
  if(BUILD_TESTING)
    add_test(NAME ${opt_TEST}.mips1 COMMAND ${CONSOLE_CHECK_INSTRUCTIONS} ${CONSOLE_OBJDUMP} ${elf})
    set_tests_properties(${opt_TEST}.mips1 PROPERTIES LABELS mips1)
  endif()
  set(expected ${CMAKE_CURRENT_SOURCE_DIR}/${name}.expected)
  set(host "")
  if(opt_HOST_COMPARE AND BUILD_TESTING)
    add_executable(${name}_host ${sources})
    target_compile_definitions(${name}_host PRIVATE CONSOLE_HOST)
    target_compile_options(${name}_host PRIVATE -ffp-contract=off)  # one rounding per operation, as on the console
    target_link_libraries(${name}_host PRIVATE m)
    set(host $<TARGET_FILE:${name}_host>)
    set(expected "")
  elseif(NOT EXISTS ${expected})
    return()
  endif()
  if(BUILD_TESTING AND TARGET ${CONSOLE_TIXA})
    add_test(NAME ${opt_TEST}
             COMMAND ${CMAKE_COMMAND} -DTIXA=$<TARGET_FILE:${CONSOLE_TIXA}> -DBIOS=${CONSOLE_BIOS}
                     -DEXE=${exe} -DEXPECTED=${expected} -DHOST=${host} -DWHOLE_OUTPUT=${opt_WHOLE_OUTPUT}
                     -DEXIT_ZERO=${opt_EXIT_ZERO} -P ${CONSOLE_RUNNER})
    set_tests_properties(${opt_TEST} PROPERTIES LABELS "${opt_LABELS}" TIMEOUT 120
                         SKIP_REGULAR_EXPRESSION "no firmware image")
  endif()
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/shots.cmake)

return()
endif()

# ---- test runner: cmake -DTIXA= -DBIOS= -DEXE= (-DEXPECTED= | -DHOST=)
#      [-DWHOLE_OUTPUT=ON] [-DEXIT_ZERO=ON] -P console.cmake ----
# What the program prints is everything after the loader's "Loading exec"
# line, up to and including the emulator's exit message. With HOST, the
# program's own lines (up to the exit message, which must come) are compared
# with what the host program HOST prints.
cmake_policy(VERSION 3.20)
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
set(failed "")
if(HOST)
  execute_process(COMMAND ${HOST} OUTPUT_VARIABLE expected ERROR_VARIABLE host_err RESULT_VARIABLE host_rc
                  TIMEOUT 100)
  string(APPEND reproduce "\n           ${HOST}")
  if(NOT host_rc STREQUAL "0" OR expected STREQUAL "")
    message(FATAL_ERROR "the host build ${HOST} ended with \"${host_rc}\" after printing "
                        "\"${expected}\", expected status 0 and its results\nstderr:\n${host_err}\n${reproduce}")
  endif()
  set(bye "Exit System Call received...Bye!\n")
  string(LENGTH "${printed}" n)
  string(LENGTH "${bye}" m)
  set(tail "")
  if(n GREATER_EQUAL m)
    math(EXPR n "${n} - ${m}")
    string(SUBSTRING "${printed}" ${n} -1 tail)
  endif()
  if(NOT tail STREQUAL bye)
    string(APPEND failed "${file} did not end through the firmware's exit (exit ${rc}); its last lines:\n")
    string(REGEX MATCH "([^\n]*\n?){0,10}$" last "${printed}")
    string(APPEND failed "${last}\n")
  else()
    string(SUBSTRING "${printed}" 0 ${n} printed)
  endif()
  if(NOT printed STREQUAL expected)  # line by line: the first ten that differ
    string(ASCII 1 lb)  # CMake lists do not split inside [ ]: brackets stand aside while they are lists
    string(ASCII 2 rb)
    foreach(v e g)
      if(v STREQUAL "e")
        set(text "${expected}")
      else()
        set(text "${printed}")
      endif()
      string(REPLACE "[" "${lb}" text "${text}")
      string(REPLACE "]" "${rb}" text "${text}")
      string(REPLACE ";" "\\;" text "${text}")
      string(REPLACE "\n" ";" ${v} "${text}")
    endforeach()
    list(LENGTH e ne)
    list(LENGTH g ng)
    set(shown 0)
    set(line 0)
    foreach(want got IN ZIP_LISTS e g)
      math(EXPR line "${line} + 1")
      if(line GREATER ne)
        set(want "(nothing)")
      endif()
      if(line GREATER ng)
        set(got "(nothing)")
      endif()
      if(NOT want STREQUAL got AND shown LESS 10)
        foreach(v want got)
          string(REPLACE "${lb}" "[" ${v} "${${v}}")
          string(REPLACE "${rb}" "]" ${v} "${${v}}")
        endforeach()
        string(APPEND failed "line ${line}: expected (host) \"${want}\"\n         got (console) \"${got}\"\n")
        math(EXPR shown "${shown} + 1")
      endif()
    endforeach()
    string(PREPEND failed "output of ${file} differs from the host build's (${ne} lines expected, ${ng} came):\n")
  endif()
else()
  file(READ ${EXPECTED} expected)
  if(NOT printed STREQUAL expected)
    string(APPEND failed "output of ${file} differs from ${EXPECTED}\n--- expected:\n${expected}--- got:\n${printed}"
                         "--- (exit ${rc})\n")
  endif()
endif()
if(EXIT_ZERO AND NOT rc STREQUAL "0")
  string(APPEND failed "${file}: tixa ended with \"${rc}\", expected exit status 0\nstderr:\n${err}\n")
endif()
if(failed)
  message(FATAL_ERROR "${failed}${reproduce}")
endif()
