# What `cmake --install` puts where, and the packages CPack makes of it.
#
# POSIX, by GNUInstallDirs under CMAKE_INSTALL_PREFIX (and DESTDIR):
#   bin/cellua, share/man/man1/cellua.1, share/doc/cellua/{README.md,docs/,examples/}
#   cpack -G DEB: cellua_<version>_<arch>.deb, installed under /usr.
# Windows, flat, as the zip unpacks:
#   cellua.exe, README.txt, docs/, examples/
#   cpack -G ZIP: cellua-<version>-win64.zip.
include(GNUInstallDirs)

if(WIN32)
  set(CELLUA_INSTALL_BINDIR .)
  set(CELLUA_INSTALL_DOCDIR .)
else()
  set(CELLUA_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(CELLUA_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS cellua RUNTIME DESTINATION ${CELLUA_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CELLUA_INSTALL_DOCDIR}/examples)
# The man page's source is no document of its own.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CELLUA_INSTALL_DOCDIR}/docs PATTERN "*.in" EXCLUDE)

if(WIN32)
  # Notepad and every Windows editor read CRLF.
  configure_file(${PROJECT_SOURCE_DIR}/docs/README-windows.txt.in ${PROJECT_BINARY_DIR}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CELLUA_INSTALL_DOCDIR})
  # The man page names the installed examples, so it is made when installing,
  # for the prefix of that install (`--prefix`, or /usr in the package).
  install(CODE "
    set(PROJECT_VERSION ${PROJECT_VERSION})
    set(CELLUA_DOCDIR [[${CMAKE_INSTALL_DOCDIR}]])
    if(NOT IS_ABSOLUTE \"\${CELLUA_DOCDIR}\")
      set(CELLUA_DOCDIR \"\${CMAKE_INSTALL_PREFIX}/\${CELLUA_DOCDIR}\")
    endif()
    configure_file([[${PROJECT_SOURCE_DIR}/docs/cellua.1.in]] [[${PROJECT_BINARY_DIR}/cellua.1]] @ONLY)")
  install(FILES ${PROJECT_BINARY_DIR}/cellua.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME cellua)
set(CPACK_PACKAGE_VENDOR "cellua")
set(CELLUA_PACKAGE_CONTACT "cellua maintainers <maintainers@cellua.invalid>"
    CACHE STRING "The Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${CELLUA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "run a Lua 5.1 script as a text-mode program on a console")
set(CPACK_PACKAGE_DESCRIPTION
    "cellua runs one Lua 5.1 script as an interactive text-mode program: a game
or a tool that draws with character cells and colours and reacts to the
keyboard, the mouse, focus changes and resizes, through 51 global functions
that mirror the Windows console API. It shows the console in the terminal it
runs in, or runs headless for testing scripts in CI.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # Installs with the package's own prefix, so the man page names its paths.
  set(CPACK_SET_DESTDIR ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION interpreters)
  # Depends from the libraries the executable actually links, whatever they
  # are in this build (dpkg-shlibdeps, from dpkg-dev).
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The console fonts that pictures of the screen (CELLUA_PNG) draw with are
  # read when a picture is made; a run without pictures needs none.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS console-setup-linux)
endif()

include(CPack)
