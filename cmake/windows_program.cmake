# What the Windows build adds to the two programs, and what a Windows user
# downloads: kolvaro-draw.exe is a windowed program (no console pops up from
# the Start menu), kolvaro-replay.exe a console one; both carry a version
# and a manifest (UTF-8 as their code page), the window program the icon.
# `cpack -G ZIP` makes kolvaro-draw-VERSION-win64.zip, `cpack -G NSIS` the
# installer kolvaro-draw-VERSION-win64-setup.exe (Debian's makensis).
if(NOT TARGET kolvaro-replay)
  return()
endif()

set(kd_win ${PROJECT_BINARY_DIR}/windows)
set(KD_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
set(KD_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/kolvaro.manifest ${kd_win}/kolvaro.manifest @ONLY)
set(KD_RC_MANIFEST ${kd_win}/kolvaro.manifest)

# The icon, drawn as the desktop's are (cmake/install.cmake): the replay
# draws the diagram, make_icons cuts and scales it; run under the emulator.
set(kd_ico_sizes 16 24 32 48 64 128 256)
set(kd_ico_pngs)
foreach(size IN LISTS kd_ico_sizes)
  list(APPEND kd_ico_pngs ${kd_win}/icons/${size}x${size}/apps/kolvaro-draw.png)
endforeach()
add_custom_command(
  OUTPUT ${kd_win}/kolvaro-draw.ico
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:kolvaro-replay>
          ${PROJECT_SOURCE_DIR}/examples/first_steps.script -o ${kd_win}/icon-screen.png
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:make_icons> ${kd_win}/icon-screen.png
          150 100 300 ${kd_win}/icons ${kd_ico_sizes}
  COMMAND ${PROJECT_SOURCE_DIR}/tools/png_to_ico.sh ${kd_win}/kolvaro-draw.ico ${kd_ico_pngs}
  DEPENDS kolvaro-replay make_icons ${PROJECT_SOURCE_DIR}/examples/first_steps.script
          ${PROJECT_SOURCE_DIR}/tools/png_to_ico.sh
  COMMENT "Drawing the Windows icon"
  VERBATIM)
add_custom_target(kd_windows_icon DEPENDS ${kd_win}/kolvaro-draw.ico)

foreach(program kolvaro-draw kolvaro-replay)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(KD_RC_NAME ${program})
  if(program STREQUAL kolvaro-draw)
    set(KD_RC_DESCRIPTION "Kolvaro-Draw: the bifurcation diagram of the logistic map")
    set(KD_RC_ICON "1 ICON \"${kd_win}/kolvaro-draw.ico\"")
  else()
    set(KD_RC_DESCRIPTION "Kolvaro-Draw's replay: a session played without a window")
    set(KD_RC_ICON "")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${kd_win}/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${kd_win}/${program}.rc)
  set_property(SOURCE ${kd_win}/${program}.rc APPEND PROPERTY OBJECT_DEPENDS ${kd_win}/kolvaro.manifest)
endforeach()

if(TARGET kolvaro-draw)
  set_source_files_properties(${kd_win}/kolvaro-draw.rc PROPERTIES OBJECT_DEPENDS
    "${kd_win}/kolvaro.manifest;${kd_win}/kolvaro-draw.ico")
  # SDL's header renames main to SDL_main; SDL2main's WinMain calls it with
  # the command line in UTF-8.
  add_dependencies(kolvaro-draw kd_windows_icon)
  find_package(SDL2 REQUIRED)
  set_target_properties(kolvaro-draw PROPERTIES WIN32_EXECUTABLE ON)
  target_link_libraries(kolvaro-draw PRIVATE SDL2::SDL2main)
endif()

# What a Windows user downloads: both programs, fonts\ beside them, the
# licences, a short README and the example scripts; as a zip and as an
# installer. The installer is 64-bit (NSIS's amd64 stub: the default 32-bit
# one would look in the 32-bit registry and folders), asks for no more than
# the user has: with administrator's rights for all users in Program Files,
# else for the user alone; a Start-menu entry with the icon, an uninstaller.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${kd_win}/README.txt @ONLY)
install(FILES ${kd_win}/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/examples/typical_run.script
  ${PROJECT_SOURCE_DIR}/examples/first_steps.script DESTINATION examples)

set(CPACK_PACKAGE_NAME kolvaro-draw)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kolvaro-Draw developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bifurcation diagram of the logistic map, as a DOS program drew it")
set(CPACK_PACKAGE_FILE_NAME kolvaro-draw-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Kolvaro-Draw)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Kolvaro-Draw)
set(CPACK_PACKAGE_EXECUTABLES kolvaro-draw Kolvaro-Draw)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_NSIS_PACKAGE_NAME Kolvaro-Draw)
set(CPACK_NSIS_DISPLAY_NAME "Kolvaro-Draw ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${kd_win}/kolvaro-draw.ico)
set(CPACK_NSIS_MUI_UNIICON ${kd_win}/kolvaro-draw.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME kolvaro-draw.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_DEFINES "Target amd64-unicode\n  RequestExecutionLevel highest")
# The uninstaller leaves no empty key of the vendor's behind (it runs after
# CPack's own removal of the program's key).
set(CPACK_NSIS_DELETE_ICONS_EXTRA "DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")
# The installer's own name ends in -setup.
file(WRITE ${kd_win}/cpack_options.cmake
  "if(CPACK_GENERATOR STREQUAL \"NSIS\")\n"
  "  set(CPACK_PACKAGE_FILE_NAME kolvaro-draw-${PROJECT_VERSION}-win64-setup)\n"
  "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${kd_win}/cpack_options.cmake)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
