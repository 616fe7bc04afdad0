# cmake -DIN=file.bin -DOUT=file.h -DNAME=name -P bin2h.cmake
# Writes the bytes of IN as "const unsigned char NAME[]" into OUT, 16 a line.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
set(body "")
foreach(at RANGE 0 ${n} 32)
  string(SUBSTRING "${hex}" ${at} 32 line)
  if(line STREQUAL "")
    break()
  endif()
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," line "${line}")
  string(APPEND body "  ${line}\n")
endforeach()
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n#pragma once\n"
  "static const unsigned char ${NAME}[${size}] = {\n${body}};\n")
