# cmake -DNM=nm -DELF=file.elf -DPREFIX=prefix -DOUT=file.h -P symbols.cmake
# Writes the address of every global function of ELF whose name starts with
# PREFIX into OUT as "inline constexpr uint32_t guest_NAME = 0x...;".
execute_process(COMMAND ${NM} --defined-only ${ELF} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} ${ELF} failed: ${rc}")
endif()
string(REGEX MATCHALL "[0-9a-f]+ T ${PREFIX}[A-Za-z0-9_]*" found "${out}")
if(NOT found)
  message(FATAL_ERROR "${ELF} has no function named ${PREFIX}...")
endif()
set(body "")
set(x8 "[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]")
foreach(symbol ${found})  # a MIPS nm prints 32-bit addresses sign-extended to 64 bits: their low 8 digits
  string(REGEX REPLACE "^[0-9a-f]*(${x8}) T (.*)$" "inline constexpr uint32_t guest_\\2 = 0x\\1;\n" line "${symbol}")
  string(APPEND body "${line}")
endforeach()
file(WRITE ${OUT} "// Generated from ${ELF}; do not edit.\n#pragma once\n#include <cstdint>\n\n${body}")
