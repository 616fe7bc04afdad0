# What `cmake --install` and the packages put where, in two components:
#   player  tixa, our firmware where tixa finds it by itself (relative to the
#           executable, see TIXA_RELATIVE_BIOS), its man page, a desktop file
#   sdk     elf2exe, the SDK's headers, start-up code, linker script, runtime
#           and C library, and the CMake package TixaSDK (find_package(TixaSDK)
#           then add_console_program(game main.c))
# `cpack -G DEB` in the build tree makes tixa_<version>_<arch>.deb and
# tixa-sdk_<version>_<arch>.deb from them.
include(GNUInstallDirs)

# ---- player --------------------------------------------------------------------
install(TARGETS tixa RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT player)
install(FILES ${CMAKE_BINARY_DIR}/bios DESTINATION ${CMAKE_INSTALL_DATADIR}/tixa COMPONENT player)

# The man page, with this build's version and firmware path, compressed as
# Debian keeps man pages.
set(TIXA_MAN ${CMAKE_BINARY_DIR}/packaging/tixa.6)
configure_file(${PROJECT_SOURCE_DIR}/packaging/tixa.6 ${TIXA_MAN} @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${TIXA_MAN}.gz
                   COMMAND ${GZIP} -9 -n -c ${TIXA_MAN} > ${TIXA_MAN}.gz
                   DEPENDS ${TIXA_MAN}
                   COMMENT "Compressing the man page")
add_custom_target(man_page ALL DEPENDS ${TIXA_MAN}.gz)
install(FILES ${TIXA_MAN}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT player)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/tixa.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT player)

# ---- SDK -----------------------------------------------------------------------
# lib/tixa-sdk holds what console programs are built with (MIPS code and
# headers, the same on every host): include/ (the SDK's headers),
# newlib/include/, lib/ (crt0.o and the libraries), the linker script and the
# instruction check; lib/cmake/TixaSDK the CMake package. Both below lib/
# itself, not a multiarch folder: find_package looks there whatever the
# project's languages.
set(TIXA_SDK_ROOT lib/tixa-sdk)
set(TIXA_SDK_BIOS ${CMAKE_INSTALL_DATADIR}/tixa/bios)
set(TIXA_SDK_BINDIR ${CMAKE_INSTALL_BINDIR})
set(TIXA_SDK_CMAKEDIR lib/cmake/TixaSDK)
install(TARGETS elf2exe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT sdk)
install(DIRECTORY ${CONSOLE_SDK_INCLUDE_DIR}/ DESTINATION ${TIXA_SDK_ROOT}/include COMPONENT sdk)
install(DIRECTORY ${CONSOLE_LIBC_INCLUDE_DIRS}/ DESTINATION ${TIXA_SDK_ROOT}/newlib/include COMPONENT sdk)
install(FILES ${CONSOLE_CRT0} ${CONSOLE_SDK_LIBS} ${CONSOLE_SYSCALLS_LIBS} ${CONSOLE_BIOSC_LIBS} ${CONSOLE_LIBC_LIBS}
              ${CONSOLE_RUNTIME_LIBS}
        DESTINATION ${TIXA_SDK_ROOT}/lib COMPONENT sdk)
install(FILES ${CONSOLE_LINKER_SCRIPT} DESTINATION ${TIXA_SDK_ROOT} COMPONENT sdk)
install(PROGRAMS ${CONSOLE_CHECK_INSTRUCTIONS} DESTINATION ${TIXA_SDK_ROOT} COMPONENT sdk)
install(FILES ${CONSOLE_LIBC_LICENSES} ${CONSOLE_RUNTIME_LICENSES} DESTINATION ${CMAKE_INSTALL_DOCDIR}-sdk
        COMPONENT sdk)

include(CMakePackageConfigHelpers)
configure_package_config_file(${PROJECT_SOURCE_DIR}/packaging/TixaSDKConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/packaging/TixaSDKConfig.cmake
                              INSTALL_DESTINATION ${TIXA_SDK_CMAKEDIR}
                              PATH_VARS TIXA_SDK_ROOT TIXA_SDK_BIOS TIXA_SDK_BINDIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/packaging/TixaSDKConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/packaging/TixaSDKConfig.cmake ${CMAKE_BINARY_DIR}/packaging/TixaSDKConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/console.cmake ${PROJECT_SOURCE_DIR}/cmake/console_link.cmake
              ${PROJECT_SOURCE_DIR}/cmake/shots.cmake
        DESTINATION ${TIXA_SDK_CMAKEDIR} COMPONENT sdk)

# ---- packages ------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tixa)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tixa")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tixa developers <tixa@localhost>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL player sdk)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the libraries tixa and elf2exe load, by dpkg-shlibdeps
set(CPACK_DEBIAN_PLAYER_PACKAGE_NAME tixa)
set(CPACK_DEBIAN_PLAYER_PACKAGE_SECTION games)
# loaded when the window opens, for game controllers; the keyboard plays without it
set(CPACK_DEBIAN_PLAYER_PACKAGE_RECOMMENDS libsdl2-2.0-0)
set(CPACK_DEBIAN_PLAYER_DESCRIPTION "emulator of a 1990s games console
The console's MIPS R3000A, its geometry coprocessor, its GPU drawn through
OpenGL and its pad played on the keyboard or a game controller, with Tixa's
own free firmware.")
set(CPACK_DEBIAN_SDK_PACKAGE_NAME tixa-sdk)
set(CPACK_DEBIAN_SDK_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_SDK_PACKAGE_DEPENDS "tixa (= ${PROJECT_VERSION}), gcc-mipsel-linux-gnu, binutils-mipsel-linux-gnu, cmake")
set(CPACK_DEBIAN_SDK_DESCRIPTION "SDK for programs of the games console Tixa emulates
Write console programs in C: headers, start-up code, compiler runtime and C
library for the console's CPU, the converter elf2exe and a CMake package
(find_package(TixaSDK), add_console_program).")
include(CPack)
