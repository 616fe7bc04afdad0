# The compiler runtime of console programs, built for the R3000A (MIPS I, no
# FPU) from GCC's own sources as Debian ships them (gcc-12-source), under
# GCC's runtime library exception (the sources carry the notices; COPYING3
# and COPYING.RUNTIME are copied beside the archive):
#   libgcc2.c  64-bit multiply, divide, modulo, shifts, negation and compares,
#              the trapping (-ftrapv) arithmetic, bit counts and byte swaps
#              (__clz_tab from L_clz), __powisf2/__powidf2, complex multiply
#              and divide, one object per routine;
#   soft-fp    single and double add, sub, mul, div, neg, compares and
#              unordered, conversions to and from 32- and 64-bit integers,
#              float <-> double (the 36 files of libgcc's t-softfp for sf, df).
# Only these files are taken out of the tarball. Console programs link no
# other libgcc: Debian's is built for MIPS32.
#
# Set by this file (included by console.cmake, which needs CONSOLE_CC,
# CONSOLE_AR, CONSOLE_CC_INCLUDE and console_cache_entry()):
#   CONSOLE_RUNTIME_LIBS      ${CMAKE_BINARY_DIR}/sdk/lib/libgcc.a
#   CONSOLE_RUNTIME_LICENSES  COPYING3 and COPYING.RUNTIME, in ${CMAKE_BINARY_DIR}/sdk/share/licenses/gcc
#   CONSOLE_RUNTIME_CFLAGS    the flags its objects are compiled with
#   target sdk_runtime        builds them
# The objects and the archive are made once in a cache entry
# (console_cache_entry: keyed by the tarball, the compiler, the flags, the
# routines and the stand-in headers) and copied to sdk/lib.

set(CONSOLE_GCC_TARBALL /usr/src/gcc-12/gcc-12.2.0-dfsg.tar.xz CACHE FILEPATH
    "GCC's sources (Debian package gcc-12-source), for the console programs' compiler runtime")
set(CONSOLE_RUNTIME_CFLAGS -march=r3000 -msoft-float -mno-abicalls -fno-pic -G0 -O2 -g -fno-stack-protector
    -nostdinc -isystem ${CONSOLE_CC_INCLUDE})

# libgcc2.c's routines that a program can reach on a 32-bit target with
# single and double only (libgcc's Makefile.in lib2funcs and
# LIB2_DIVMOD_FUNCS, less what soft-fp replaces, the XF, TF and HF modes,
# and start-up and cache helpers that have no use here).
set(CONSOLE_LIBGCC2_ROUTINES
    _muldi3 _negdi2 _lshrdi3 _ashldi3 _ashrdi3 _cmpdi2 _ucmpdi2        # 64-bit arithmetic
    _divdi3 _moddi3 _divmoddi4 _udivdi3 _umoddi3 _udivmoddi4           # 64-bit division
    _absvsi2 _absvdi2 _addvsi3 _addvdi3 _subvsi3 _subvdi3              # -ftrapv
    _mulvsi3 _mulvdi3 _negvsi2 _negvdi2
    _clz _clzsi2 _clzdi2 _ctzsi2 _ctzdi2 _clrsbsi2 _clrsbdi2 _ffssi2 _ffsdi2  # bit counts
    _popcount_tab _popcountsi2 _popcountdi2 _paritysi2 _paritydi2 _bswapsi2 _bswapdi2
    _powisf2 _powidf2 _mulsc3 _muldc3 _divsc3 _divdc3)                 # float helpers
# soft-fp: libgcc's t-softfp with softfp_float_modes sf df, softfp_int_modes
# si di, the sfdf extension and dfsf truncation.
set(CONSOLE_SOFTFP_ROUTINES)
foreach(m sf df)
  foreach(f add${m}3 div${m}3 eq${m}2 ge${m}2 le${m}2 mul${m}3 neg${m}2 sub${m}3 unord${m}2)
    list(APPEND CONSOLE_SOFTFP_ROUTINES ${f})
  endforeach()
  foreach(i si di)
    list(APPEND CONSOLE_SOFTFP_ROUTINES fix${m}${i} fixuns${m}${i} float${i}${m} floatun${i}${m})
  endforeach()
endforeach()
list(APPEND CONSOLE_SOFTFP_ROUTINES extendsfdf2 truncdfsf2)

set(CONSOLE_RUNTIME_LIBS ${CMAKE_BINARY_DIR}/sdk/lib/libgcc.a)
set(CONSOLE_RUNTIME_LICENSES ${CMAKE_BINARY_DIR}/sdk/share/licenses/gcc/COPYING3
    ${CMAKE_BINARY_DIR}/sdk/share/licenses/gcc/COPYING.RUNTIME)

if(NOT TARGET sdk_runtime)  # the rules once, in the first directory that includes console.cmake
  if(NOT EXISTS ${CONSOLE_GCC_TARBALL})
    message(FATAL_ERROR "GCC's sources not found at ${CONSOLE_GCC_TARBALL}: install the Debian package "
                        "gcc-12-source (scripts/setup does), or set CONSOLE_GCC_TARBALL")
  endif()
  # libgcc2.c outside GCC's build tree: the macros that GCC's build defines
  # for it, and stand-ins for the headers that the build would generate
  # (empty, or what a target without a configured libc needs).
  set(libgcc2_flags -fbuilding-libgcc -DIN_LIBGCC2 -DMIN_UNITS_PER_WORD=4 -DLONG_LONG_TYPE_SIZE=64
      -DLIBGCC2_UNITS_PER_WORD=4)
  set(empty_header "/* Nothing: the target's macros are the compiler's own. */\n")
  set(tsystem_header
      "#include <stddef.h>\n#define CHAR_BIT __CHAR_BIT__\nextern void abort (void) __attribute__ ((__noreturn__));\n")
  set(members */COPYING3 */COPYING.RUNTIME */include/longlong.h */libgcc/libgcc2.c */libgcc/libgcc2.h
      */libgcc/config/mips/sfp-machine.h */libgcc/soft-fp/*)  # below the tarball's top folder
  console_cache_entry(entry runtime ${CONSOLE_GCC_TARBALL} ${members} ${CONSOLE_RUNTIME_CFLAGS} ${libgcc2_flags}
                      ${CONSOLE_LIBGCC2_ROUTINES} ${CONSOLE_SOFTFP_ROUTINES} "${empty_header}" "${tsystem_header}")
  set(src ${entry}/src)

  # The parts of the tarball that the objects are built from, and the licence texts.
  add_custom_command(
    OUTPUT ${entry}/src.stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${src}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${src} ${entry}/obj
    COMMAND tar -xJf ${CONSOLE_GCC_TARBALL} -C ${src} --strip-components=1 --wildcards --no-wildcards-match-slash
            ${members}
    COMMAND ${CMAKE_COMMAND} -E touch ${entry}/src.stamp
    DEPENDS ${CONSOLE_GCC_TARBALL}
    COMMENT "Extracting libgcc2 and soft-fp from ${CONSOLE_GCC_TARBALL}"
    VERBATIM)

  set(stub ${entry}/stub)
  foreach(h tconfig.h coretypes.h tm.h libgcc_tm.h)
    file(CONFIGURE OUTPUT ${stub}/${h} CONTENT "${empty_header}")
  endforeach()
  file(CONFIGURE OUTPUT ${stub}/tsystem.h CONTENT "${tsystem_header}")

  set(objects)
  foreach(r ${CONSOLE_LIBGCC2_ROUTINES})
    set(obj ${entry}/obj/${r}.o)
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CONSOLE_CC} ${CONSOLE_RUNTIME_CFLAGS} ${libgcc2_flags} -DL${r} -I${stub} -I${src}/libgcc
              -I${src}/include -c ${src}/libgcc/libgcc2.c -o ${obj}
      DEPENDS ${entry}/src.stamp ${stub}/tsystem.h
      COMMENT "Compiling runtime routine ${r}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  foreach(r ${CONSOLE_SOFTFP_ROUTINES})
    set(obj ${entry}/obj/${r}.o)
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CONSOLE_CC} ${CONSOLE_RUNTIME_CFLAGS} -I${src}/libgcc/soft-fp -I${src}/libgcc/config/mips
              -I${src}/include -c ${src}/libgcc/soft-fp/${r}.c -o ${obj}
      DEPENDS ${entry}/src.stamp
      COMMENT "Compiling runtime routine ${r}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()

  add_custom_command(
    OUTPUT ${entry}/libgcc.a
    COMMAND ${CMAKE_COMMAND} -E rm -f ${entry}/libgcc.a
    COMMAND ${CONSOLE_AR} rcs ${entry}/libgcc.a ${objects}
    DEPENDS ${objects}
    COMMENT "Archiving the console runtime"
    VERBATIM)
  set(licenses ${CMAKE_BINARY_DIR}/sdk/share/licenses/gcc)
  add_custom_command(
    OUTPUT ${CONSOLE_RUNTIME_LIBS} ${CONSOLE_RUNTIME_LICENSES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/sdk/lib ${licenses}
    COMMAND ${CMAKE_COMMAND} -E copy ${entry}/libgcc.a ${CONSOLE_RUNTIME_LIBS}
    COMMAND ${CMAKE_COMMAND} -E copy ${src}/COPYING3 ${src}/COPYING.RUNTIME ${licenses}
    COMMAND ${CMAKE_COMMAND} -E touch ${CONSOLE_RUNTIME_LIBS} ${CONSOLE_RUNTIME_LICENSES}
    DEPENDS ${entry}/libgcc.a
    VERBATIM)
  add_custom_target(sdk_runtime ${CONSOLE_SDK_ALL} DEPENDS ${CONSOLE_RUNTIME_LIBS} ${CONSOLE_RUNTIME_LICENSES})
endif()
