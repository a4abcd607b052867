# The zip of a Windows build, what a Windows sysop unpacks and runs: no installer, no registry,
# nothing outside the folder. `cmake --workflow --preset windows32` (or `windows`) configures,
# builds and packs build-windows32/wendrop-VERSION-win32.zip (build-windows/...-win64.zip), one
# folder of
#   wendrop.exe, wendrop-view.exe   the programs, statically linked; WENDROP.EXE to DOS
#   README.txt, LICENSE.txt         the README and the licence, with CR LF line ends
#   wendrop.html, wendrop-view.html the manual pages, made by mandoc at build time
#   examples\                       the example board byte for byte (its DOS files keep CR LF),
#                                   run-example.cmd, and the after-call batch file

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(WENDROP_WINDOWS_KIND win32)
else()
  set(WENDROP_WINDOWS_KIND win64)
endif()

# Notepad before Windows 10 shows a text of LF line ends as one long line.
foreach(pair "README.md;README.txt" "LICENSE;LICENSE.txt")
  list(GET pair 0 source)
  list(GET pair 1 name)
  file(READ ${PROJECT_SOURCE_DIR}/${source} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/zip/${name} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${source})
endforeach()

# The manual pages as web pages, which any Windows opens; mandoc's pages carry their own style.
find_program(WENDROP_MANDOC mandoc)
if(NOT WENDROP_MANDOC)
  message(FATAL_ERROR "The Windows zip's manual pages need mandoc (Debian package mandoc)")
endif()
set(WENDROP_MANUAL_PAGES)
foreach(page wendrop wendrop-view)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/zip/${page}.html)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${WENDROP_MANDOC} -T html ${PROJECT_SOURCE_DIR}/doc/${page}.1 > ${output}
    DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page}.1
    VERBATIM)
  list(APPEND WENDROP_MANUAL_PAGES ${output})
endforeach()
add_custom_target(manual_pages_html ALL DEPENDS ${WENDROP_MANUAL_PAGES})

install(TARGETS wendrop wendrop-view RUNTIME DESTINATION .)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zip/README.txt ${CMAKE_CURRENT_BINARY_DIR}/zip/LICENSE.txt
              ${WENDROP_MANUAL_PAGES} DESTINATION .)
# The Linux board's own files stay out: its run script and its cron, systemd and logrotate
# files.
install(
  DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
  DESTINATION examples
  PATTERN run-example.sh EXCLUDE
  PATTERN afterjob.sh EXCLUDE
  REGEX "/scheduled/wendrop\\.[^/]*$" EXCLUDE)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME wendrop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME wendrop-${PROJECT_VERSION}-${WENDROP_WINDOWS_KIND})
set(CPACK_STRIP_FILES ON)
include(CPack)
file(REMOVE ${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake)
