# Install rules and the Debian package.
#
# `cmake --install build --prefix P` puts the two programs in P/bin, their manual pages in
# P/share/man/man1, and in P/share/doc/wendrop the README, the licence as a machine-readable
# copyright file, the changelog and the example board (its setup file, host tree, run script and
# scheduled-run files). `cpack -G DEB` in the build directory packs the same tree under /usr.

# A Windows build packs a zip instead, whose rules are its own.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-zip.cmake)
  return()
endif()

include(GNUInstallDirs)

# Who answers for the packages this tree builds: the Maintainer field and the changelog's
# signature. The default is an address that cannot be written to, there to be replaced.
set(WENDROP_PACKAGE_CONTACT "Unset Wendrop package contact <wendrop-package-contact@unset.invalid>"
    CACHE STRING "The built package's contact, \"Name <address>\"")

# The copyright file in the machine-readable format, made from LICENSE: its copyright line and,
# indented, the permission text after it.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE WENDROP_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT WENDROP_LICENSE MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE has no copyright line followed by the licence's text")
endif()
set(WENDROP_COPYRIGHT ${CMAKE_MATCH_1})
string(REPLACE "\n\n" "\n.\n" WENDROP_LICENSE_TEXT "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " WENDROP_LICENSE_TEXT " ${WENDROP_LICENSE_TEXT}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/doc/changelog.in changelog @ONLY)

# Manual pages and the changelog go in gzipped, as a Debian package holds them; -n leaves the
# name and time out, so that the same text always gives the same bytes.
find_program(WENDROP_GZIP gzip REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/gzipped)
set(WENDROP_GZIPPED)
foreach(source ${PROJECT_SOURCE_DIR}/doc/wendrop.1 ${PROJECT_SOURCE_DIR}/doc/wendrop-view.1
               ${CMAKE_CURRENT_BINARY_DIR}/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${name}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${WENDROP_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND WENDROP_GZIPPED ${output})
endforeach()
add_custom_target(gzipped_documents ALL DEPENDS ${WENDROP_GZIPPED})

install(TARGETS wendrop wendrop-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install, the package's, also drops the compilers' version notes.
if(CMAKE_OBJCOPY AND NOT WIN32)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program wendrop wendrop-view)
        execute_process(
          COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endforeach()
    endif()")
endif()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gzipped/wendrop.1.gz
              ${CMAKE_CURRENT_BINARY_DIR}/gzipped/wendrop-view.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The package is built by the project itself, so its changelog is the one of a native package.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_BINARY_DIR}/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/gzipped/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Copied byte for byte, so the DOS files keep their CR LF line ends. The display folder's .keep
# comes along: the board needs that directory before the first bulletin is written.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        USE_SOURCE_PERMISSIONS)

# --- The Debian package ----------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wendrop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${WENDROP_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "today's callers bulletin for an Ostrel bulletin-board system")
# One text: separate arguments to set() would make a list, joined by ";".
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Wendrop reads the log of calls of an Ostrel board, picks out the callers\n"
       "who logged on and writes the bulletin the board shows to every caller: a\n"
       "framed, coloured table of the day's calls with the host's colour codes and\n"
       "control words, in the exact format the host reads and shows. DOS drive letters\n"
       "map onto host directories through WENDROP_DRIVE_ variables.\n"
       "\n"
       "The package also holds wendrop-view, which shows a bulletin on the terminal\n"
       "as a caller sees it, and an example board with files for cron, systemd and\n"
       "the host's after-call event.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Multi-Arch: foreign, as the package holds programs and no library: a package of any
# architecture may depend on it. CPack has no setting for the field in every CMake this tree
# builds with, so it rides on the line before it.
string(APPEND CPACK_DEBIAN_PACKAGE_PRIORITY "\nMulti-Arch: foreign")
# libc6 at the version the build machine links against; the C++ runtime is in the programs
# (WENDROP_STATIC_CXX_RUNTIME), or libstdc++6 besides when a build keeps it shared.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

# No source package: CPack would pack the whole directory, build trees and all. A release's
# source is the committed tree, `git archive --prefix=wendrop-VERSION/` (see the README).
file(REMOVE ${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake)
