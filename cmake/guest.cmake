# Cross-assembly of guest programs and firmware images with the Debian
# mipsel toolchain (gcc-mipsel-linux-gnu, binutils-mipsel-linux-gnu).
#
#   add_guest_exe(name src.S... [ADDRESS addr] [DEFINES NAME=VALUE...])
#     console executable ${CMAKE_CURRENT_BINARY_DIR}/name.exe: 2 KiB header,
#     text from file offset 0x800, loaded at ADDRESS (default 0x80010000),
#     entry at the symbol _start.
#   add_guest_bios(name src.S... [DEFINES NAME=VALUE...])
#     raw firmware image ${CMAKE_CURRENT_BINARY_DIR}/name.bin linked at
#     0xbfc00000, entry at its first byte.
#
# Each makes a target guest_<name> that is part of ALL.
include_guard(GLOBAL)

set(GUEST_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

foreach(tool gcc as ld objcopy)
  string(TOUPPER "GUEST_${tool}" var)
  find_program(${var} mipsel-linux-gnu-${tool})
  if(NOT ${var})
    message(FATAL_ERROR "mipsel-linux-gnu-${tool} not found: guest programs need the "
                        "Debian packages gcc-mipsel-linux-gnu and binutils-mipsel-linux-gnu")
  endif()
endforeach()

# R3000A, absolute addressing, no gp-relative data, little-endian.
set(GUEST_ASFLAGS -march=r3000 -mfp32 -mno-abicalls -fno-pic -nostdlib -EL -G0 -Wa,--fatal-warnings)
set(GUEST_LDFLAGS -EL --fatal-warnings --no-warn-rwx-segments)

# Assembles SOURCES (with the C preprocessor and DEFS) into objects; the
# object list goes to out_var.
function(_guest_assemble name out_var)
  cmake_parse_arguments(PARSE_ARGV 2 A "" "" "DEFS;SOURCES")
  set(objs)
  foreach(src IN LISTS A_SOURCES)
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(base ${src} NAME_WE)
    set(obj ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir/${base}.o)
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir
      COMMAND ${GUEST_GCC} ${GUEST_ASFLAGS} ${A_DEFS} -MD -MF ${obj}.d -c ${abs} -o ${obj}
      DEPENDS ${abs}
      DEPFILE ${obj}.d
      COMMENT "Assembling guest ${name}: ${src}"
      VERBATIM)
    list(APPEND objs ${obj})
  endforeach()
  set(${out_var} ${objs} PARENT_SCOPE)
endfunction()

# Links objs with script into elf, then strips it to the raw image out.
function(_guest_link name script out objs extra_ldflags)
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${name}.dir/${name}.elf)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${GUEST_LD} ${GUEST_LDFLAGS} ${extra_ldflags} -T ${script} -o ${elf} ${objs}
    COMMAND ${GUEST_OBJCOPY} -O binary ${elf} ${out}
    DEPENDS ${objs} ${script}
    COMMENT "Linking guest ${name}"
    VERBATIM)
  add_custom_target(guest_${name} ALL DEPENDS ${out})
endfunction()

function(add_guest_exe name)
  cmake_parse_arguments(PARSE_ARGV 1 G "" "ADDRESS" "DEFINES")
  if(NOT G_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_guest_exe(${name}): no sources")
  endif()
  if(NOT G_ADDRESS)
    set(G_ADDRESS 0x80010000)
  endif()
  list(TRANSFORM G_DEFINES PREPEND -D)
  _guest_assemble(${name} objs DEFS ${G_DEFINES} SOURCES ${G_UNPARSED_ARGUMENTS})
  _guest_link(${name} ${GUEST_CMAKE_DIR}/guest_exe.ld ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe
              "${objs}" "--defsym=GUEST_LOAD_ADDRESS=${G_ADDRESS}")
endfunction()

function(add_guest_bios name)
  cmake_parse_arguments(PARSE_ARGV 1 G "" "" "DEFINES")
  if(NOT G_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "add_guest_bios(${name}): no sources")
  endif()
  list(TRANSFORM G_DEFINES PREPEND -D)
  _guest_assemble(${name} objs DEFS ${G_DEFINES} SOURCES ${G_UNPARSED_ARGUMENTS})
  _guest_link(${name} ${GUEST_CMAKE_DIR}/guest_bios.ld ${CMAKE_CURRENT_BINARY_DIR}/${name}.bin
              "${objs}" "")
endfunction()
