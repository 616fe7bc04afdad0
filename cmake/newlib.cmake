# The C library of console programs: newlib from Debian's newlib-source,
# configured for mipsel-none-elf without its own system calls (sdk/syscalls.c
# has them, over the firmware) and cross-built by the Debian toolchain for the
# R3000A with soft float, debug information included: `make all-target-newlib`
# out of the source tree, then `make install-target-newlib` into a staging
# directory. Programs get libc.a and libm.a and newlib's headers (with
# -nostdinc, after the cross compiler's own include folder).
#
# Set by this file (included by console.cmake, which needs CONSOLE_CC and its
# tools, CONSOLE_CC_INCLUDE and console_cache_entry()):
#   CONSOLE_LIBC_LIBS          ${CMAKE_BINARY_DIR}/sdk/lib/libc.a and libm.a
#   CONSOLE_LIBC_INCLUDE_DIRS  ${CMAKE_BINARY_DIR}/sdk/include: newlib's headers as it installs them
#   CONSOLE_LIBC_LICENSES      newlib's COPYING.NEWLIB, in ${CMAKE_BINARY_DIR}/sdk/share/licenses/newlib
#   CONSOLE_NEWLIB_CFLAGS      what newlib is compiled with
#   target sdk_newlib         builds them
# newlib is built once in a cache entry (console_cache_entry: keyed by the
# tarball, the compiler, the flags, the configure options and the build step)
# and copied to sdk/. The
# build takes the top make's job slots ($(MAKE) with a Makefile generator;
# otherwise make -j with the number of processors).
#
# Run with cmake -P, this file is that build step (see the end).

if(NOT CMAKE_SCRIPT_MODE_FILE)

set(CONSOLE_NEWLIB_TARBALL /usr/src/newlib/newlib-3.3.0.tar.xz CACHE FILEPATH
    "newlib's sources (Debian package newlib-source), for the console programs' C library")
# The target flags go into the compiler's command so that they hold for
# newlib's configure tests and its assembly sources too.
set(CONSOLE_NEWLIB_CC_FLAGS -march=r3000 -mfp32 -msoft-float -mno-abicalls -fno-pic -G0 -nostdinc
    -idirafter ${CONSOLE_CC_INCLUDE})
set(CONSOLE_NEWLIB_CFLAGS -g -O2 -ffunction-sections -fdata-sections)
set(CONSOLE_NEWLIB_CONFIGURE --target=mipsel-none-elf --disable-multilib --disable-newlib-supplied-syscalls
    --enable-newlib-io-c99-formats)  # %zu, %hhd, %ji as C99 has them

set(CONSOLE_LIBC_LIBS ${CMAKE_BINARY_DIR}/sdk/lib/libc.a ${CMAKE_BINARY_DIR}/sdk/lib/libm.a)
set(CONSOLE_LIBC_INCLUDE_DIRS ${CMAKE_BINARY_DIR}/sdk/include)
set(CONSOLE_LIBC_LICENSES ${CMAKE_BINARY_DIR}/sdk/share/licenses/newlib/COPYING.NEWLIB)

if(NOT TARGET sdk_newlib)  # the rules once, in the first directory that includes console.cmake
  if(NOT EXISTS ${CONSOLE_NEWLIB_TARBALL})
    message(FATAL_ERROR "newlib's sources not found at ${CONSOLE_NEWLIB_TARBALL}: install the Debian package "
                        "newlib-source (scripts/setup does), or set CONSOLE_NEWLIB_TARBALL")
  endif()
  file(READ ${CMAKE_CURRENT_LIST_FILE} recipe)  # the build step, at the end of this file
  string(FIND "${recipe}" "# ---- build step" at)
  string(SUBSTRING "${recipe}" ${at} -1 recipe)
  string(SHA256 recipe "${recipe}")
  console_cache_entry(entry newlib ${CONSOLE_NEWLIB_TARBALL} ${recipe} ${CONSOLE_NEWLIB_CC_FLAGS}
                      ${CONSOLE_NEWLIB_CFLAGS} ${CONSOLE_NEWLIB_CONFIGURE})
  if(CMAKE_GENERATOR MATCHES "Makefiles")
    set(make "-DMAKE=$(MAKE)")  # the recursive make joins the top make's job server
  else()
    include(ProcessorCount)
    ProcessorCount(jobs)
    find_program(CONSOLE_MAKE NAMES gmake make REQUIRED)
    set(make "-DMAKE=${CONSOLE_MAKE}" -DJOBS=${jobs})
  endif()
  list(JOIN CONSOLE_NEWLIB_CC_FLAGS " " cc_flags)
  list(JOIN CONSOLE_NEWLIB_CFLAGS " " cflags)
  add_custom_command(
    OUTPUT ${entry}/done.stamp
    COMMAND ${CMAKE_COMMAND} ${make} -DENTRY=${entry} -DTARBALL=${CONSOLE_NEWLIB_TARBALL}
            "-DCC=${CONSOLE_CC} ${cc_flags}" "-DCFLAGS=${cflags}" "-DCONFIGURE=${CONSOLE_NEWLIB_CONFIGURE}"
            -DAR=${CONSOLE_AR} -DAS=${CONSOLE_AS} -DLD=${CONSOLE_LD} -DNM=${CONSOLE_NM} -DRANLIB=${CONSOLE_RANLIB}
            -DOBJDUMP=${CONSOLE_OBJDUMP} -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${CONSOLE_NEWLIB_TARBALL} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Building newlib (log: ${entry}/build/build.log)"
    VERBATIM)
  set(stage ${entry}/stage/mipsel-none-elf)
  set(include ${CMAKE_BINARY_DIR}/sdk/include)
  add_custom_command(
    OUTPUT ${CONSOLE_LIBC_LIBS} ${include}/newlib.h ${CONSOLE_LIBC_LICENSES}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${include}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${stage}/include ${include}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sdk/lib
            ${CMAKE_BINARY_DIR}/sdk/share/licenses/newlib
    COMMAND ${CMAKE_COMMAND} -E copy ${stage}/lib/libc.a ${stage}/lib/libm.a ${CMAKE_BINARY_DIR}/sdk/lib
    COMMAND ${CMAKE_COMMAND} -E copy ${entry}/src/COPYING.NEWLIB ${CMAKE_BINARY_DIR}/sdk/share/licenses/newlib
    COMMAND ${CMAKE_COMMAND} -E touch ${CONSOLE_LIBC_LIBS} ${include}/newlib.h ${CONSOLE_LIBC_LICENSES}
    DEPENDS ${entry}/done.stamp
    VERBATIM)
  add_custom_target(sdk_newlib ${CONSOLE_SDK_ALL} DEPENDS ${CONSOLE_LIBC_LIBS} ${include}/newlib.h ${CONSOLE_LIBC_LICENSES})
endif()

return()
endif()

# ---- build step: cmake -DENTRY= -DTARBALL= -DMAKE= [-DJOBS=] -DCC= -DCFLAGS=
#      -DCONFIGURE= -DAR= -DAS= -DLD= -DNM= -DRANLIB= -DOBJDUMP= -P newlib.cmake ----
# Extracts the tarball into ENTRY/src, configures in ENTRY/build, builds and
# installs into ENTRY/stage, then writes ENTRY/done.stamp. Its output goes to
# ENTRY/build/build.log; on a failure the end of it is shown.
file(MAKE_DIRECTORY ${ENTRY})
file(LOCK ${ENTRY}.lock)  # two build trees sharing a cache build an entry once
if(EXISTS ${ENTRY}/done.stamp)
  return()
endif()
set(src ${ENTRY}/src)
set(build ${ENTRY}/build)
set(log ${build}/build.log)
file(REMOVE_RECURSE ${src} ${build} ${ENTRY}/stage)
file(MAKE_DIRECTORY ${src} ${build})

function(step what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${build} OUTPUT_VARIABLE out ERROR_VARIABLE out
                  RESULT_VARIABLE rc)
  file(APPEND ${log} "---- ${what}: ${ARGN}\n${out}")
  if(NOT rc STREQUAL "0")
    string(LENGTH "${out}" n)
    if(n GREATER 6000)
      math(EXPR from "${n} - 6000")
      string(SUBSTRING "${out}" ${from} -1 out)
    endif()
    message(FATAL_ERROR "newlib: ${what} failed (${rc}); the end of its output:\n${out}\nall of it: ${log}")
  endif()
endfunction()

step("extracting ${TARBALL}" tar -xJf ${TARBALL} -C ${src} --strip-components=1)
step("configuring" ${CMAKE_COMMAND} -E env ${src}/configure ${CONFIGURE} --prefix=${ENTRY}/stage
     CC_FOR_TARGET=${CC} CFLAGS_FOR_TARGET=${CFLAGS} AR_FOR_TARGET=${AR} AS_FOR_TARGET=${AS} LD_FOR_TARGET=${LD}
     NM_FOR_TARGET=${NM} RANLIB_FOR_TARGET=${RANLIB} OBJDUMP_FOR_TARGET=${OBJDUMP})
set(jobs)
if(JOBS)
  set(jobs -j${JOBS})
endif()
step("building" ${MAKE} ${jobs} all-target-newlib)
step("installing" ${MAKE} install-target-newlib)
file(TOUCH ${ENTRY}/done.stamp)
