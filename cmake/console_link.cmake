# cmake -DMAP=name.map -DELF=name.elf -DFORBIDDEN=dir|dir... -P console_link.cmake
# After a console program's link: every file that the linker loaded (the
# map's LOAD lines) must lie outside the FORBIDDEN directories, the cross
# compiler's own library directories, whose libgcc and C library are built
# for a later MIPS than the R3000A. Otherwise the ELF file is removed, so
# that the build stops here and tries again the next time.
string(REPLACE "|" ";" forbidden "${FORBIDDEN}")
file(STRINGS ${MAP} loads REGEX "^LOAD ")
set(bad "")
set(count 0)
foreach(line ${loads})
  string(REGEX REPLACE "^LOAD " "" path "${line}")
  get_filename_component(real "${path}" REALPATH)
  math(EXPR count "${count} + 1")
  foreach(dir ${forbidden})
    string(FIND "${real}/" "${dir}/" at)
    if(at EQUAL 0)
      string(APPEND bad "  ${path}\n")
    endif()
  endforeach()
endforeach()
if(count EQUAL 0)
  file(REMOVE ${ELF})
  message(FATAL_ERROR "${MAP} lists no file that the linker loaded: cannot check where they came from")
endif()
if(bad)
  file(REMOVE ${ELF})
  message(FATAL_ERROR "${ELF} links files from the cross compiler's own library directories "
                      "(${FORBIDDEN}), built for a later MIPS than the console's:\n${bad}"
                      "console programs link the SDK's runtime and C library alone; see ${MAP}")
endif()
