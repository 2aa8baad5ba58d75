# What `cmake --install` puts beside the two programs and the fonts (whose
# rules stand with their targets): desktop entry, AppStream metainfo, icons,
# manual pages, documentation; and the Debian package made from all of it by
# `cpack -G DEB`.

# The icons are cut from a screen the replay tool computes, so a cross build
# installs this only where its tools run here, under an emulator (the arm64
# build under QEMU); the Windows build packages itself.
if(NOT TARGET kolvaro-draw OR NOT TARGET kolvaro-replay OR WIN32
   OR (CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR))
  return()
endif()

# Relocations resolved at start and then made read-only, as Debian builds
# its programs.
foreach(program kolvaro-draw kolvaro-replay)
  target_link_options(${program} PRIVATE -Wl,-z,relro,-z,now)
endforeach()

set(KD_APP_ID example.kolvarodraw.KolvaroDraw)
set(kd_pkg ${PROJECT_SOURCE_DIR}/packaging)
set(kd_out ${PROJECT_BINARY_DIR}/packaging)
set(kd_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/kolvaro-draw)
file(MAKE_DIRECTORY ${kd_out})

# Icons from the program's own diagram: kolvaro-replay draws it, make_icons
# cuts a square around the period doublings and the chaos beyond them (r from
# about 3.14 to 3.86), and scales it. Drawn at build time, they follow the
# program and need no picture tool and no generated files in git.
set(KD_ICON_SIZES 16 22 24 32 48 64 128 256)
set(kd_icon_files)
foreach(size IN LISTS KD_ICON_SIZES)
  list(APPEND kd_icon_files ${kd_out}/icons/${size}x${size}/apps/kolvaro-draw.png)
endforeach()
add_custom_command(
  OUTPUT ${kd_icon_files}
  COMMAND kolvaro-replay ${PROJECT_SOURCE_DIR}/examples/first_steps.script -o ${kd_out}/icon-screen.png
  COMMAND make_icons ${kd_out}/icon-screen.png 150 100 300 ${kd_out}/icons ${KD_ICON_SIZES}
  DEPENDS kolvaro-replay make_icons ${PROJECT_SOURCE_DIR}/examples/first_steps.script
  COMMENT "Drawing the icons"
  VERBATIM)

# Manual pages are installed compressed, as Debian wants them.
set(kd_man_files)
foreach(page kolvaro-draw kolvaro-replay)
  add_custom_command(
    OUTPUT ${kd_out}/${page}.1.gz
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${kd_pkg}/${page}.1 ${kd_out}/${page}.1.gz
    DEPENDS ${kd_pkg}/${page}.1
    VERBATIM)
  list(APPEND kd_man_files ${kd_out}/${page}.1.gz)
endforeach()
add_custom_command(
  OUTPUT ${kd_out}/changelog.Debian.gz
  COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${kd_pkg}/changelog ${kd_out}/changelog.Debian.gz
  DEPENDS ${kd_pkg}/changelog
  VERBATIM)
add_custom_target(kd_install_files ALL DEPENDS ${kd_icon_files} ${kd_man_files}
  ${kd_out}/changelog.Debian.gz)

install(DIRECTORY ${kd_out}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${kd_man_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${kd_pkg}/${KD_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${kd_pkg}/${KD_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/docs/HELP.md ${PROJECT_SOURCE_DIR}/docs/SCRIPTS.md
  DESTINATION ${kd_doc})
# What only the Debian package carries (Debian's copyright file and
# changelog, lintian's overrides) goes only into /usr, the package's prefix,
# which cpack's staging tree ends in too; an install into ~/.local or
# /usr/local leaves it out. The prefix is the install's, not the build's.
install(CODE "
  if(CMAKE_INSTALL_PREFIX MATCHES \"(^|/)usr/?$\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${kd_doc}\" TYPE FILE
      FILES \"${kd_pkg}/copyright\" \"${kd_out}/changelog.Debian.gz\")
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\"
      TYPE FILE RENAME kolvaro-draw FILES \"${kd_pkg}/lintian-overrides\")
  endif()")
install(FILES ${PROJECT_SOURCE_DIR}/examples/typical_run.script
  ${PROJECT_SOURCE_DIR}/examples/first_steps.script DESTINATION ${kd_doc}/examples)

set(CPACK_PACKAGE_NAME kolvaro-draw)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kolvaro-Draw developers")
set(CPACK_PACKAGE_CONTACT "Kolvaro-Draw developers <info@kolvaro-draw.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bifurcation diagram of the logistic map, as a DOS program drew it")
set(CPACK_PACKAGE_DESCRIPTION
  "Kolvaro-Draw draws the bifurcation diagram of the logistic map and lets\n"
  "you explore it: type the interval of r, the width and the accuracy, read r\n"
  "and x under the mouse pointer, drag over a region to zoom into it. It is a\n"
  "faithful re-creation of an old German DOS program (640 x 480, 16 colours,\n"
  "bitmap fonts), shown in a window that scales by whole factors.\n"
  "kolvaro-replay runs it headless on an input script and writes the last\n"
  "screen as a PNG picture.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross build's package is for the other architecture (CPack would name
# the machine's own); dpkg-shlibdeps reads the programs' ELF class and looks
# among that architecture's multiarch libraries by itself.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
    OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
