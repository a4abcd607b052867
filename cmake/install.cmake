# Install rules and the Debian package.
#
# `cmake --install build --prefix P` puts the two programs in P/bin, their manual pages in
# P/share/man/man1, and the README with the example board (its setup file, host tree, run
# script and scheduled-run files) in P/share/doc/wendrop. `cpack -G DEB` in the build directory
# packs the same tree under /usr.

include(GNUInstallDirs)

install(TARGETS wendrop wendrop-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/doc/wendrop.1 ${PROJECT_SOURCE_DIR}/doc/wendrop-view.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Copied byte for byte, so the DOS files keep their CR LF line ends. The display folder's .keep
# comes along: the board needs that directory before the first bulletin is written.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        USE_SOURCE_PERMISSIONS)

# --- The Debian package ----------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wendrop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Wendrop developers <wendrop@localhost>")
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
# libc6 and libstdc++6 at the versions the build machine links against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
