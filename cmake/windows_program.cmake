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

# The English help as a page Windows opens: what the web page's help panel
# shows (the first steps and docs/HELP.md), made by the same script.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${kd_win}/HELP.html
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/windows/HELP.html
          ${kd_win}/HELP.html.new
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/web_help.py ${kd_win}/HELP.html.new
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/HELP.md
  COMMAND ${CMAKE_COMMAND} -E rename ${kd_win}/HELP.html.new ${kd_win}/HELP.html
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/HELP.html ${PROJECT_SOURCE_DIR}/tools/web_help.py
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/HELP.md
  COMMENT "Making the English help page"
  VERBATIM)
# The installer's pictures, from the icon.
add_custom_command(
  OUTPUT ${kd_win}/header.bmp ${kd_win}/side.bmp
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/windows/page_bitmaps.py
          ${kd_win}/icons/48x48/apps/kolvaro-draw.png ${kd_win}/icons/128x128/apps/kolvaro-draw.png
          ${kd_win}/header.bmp ${kd_win}/side.bmp
  DEPENDS ${kd_win}/kolvaro-draw.ico ${PROJECT_SOURCE_DIR}/packaging/windows/page_bitmaps.py
  COMMENT "Drawing the installer's pictures"
  VERBATIM)
add_custom_target(kd_windows_package_files ALL
  DEPENDS ${kd_win}/HELP.html ${kd_win}/header.bmp ${kd_win}/side.bmp)

# What a Windows user downloads: both programs, fonts\ beside them, the
# licences, a short README (in Windows' line ends), the English help and
# the example scripts; as a zip and as an installer. The installer is
# 64-bit (NSIS's amd64 stub: the default 32-bit one would look in the
# 32-bit registry and folders), asks for no more than the user has: with
# administrator's rights for all users in Program Files, else (or with
# /CurrentUser) for the user alone in %LOCALAPPDATA%\Programs; Start-menu
# entries for the program and its help, an uninstaller.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${kd_win}/README.txt @ONLY
  NEWLINE_STYLE CRLF)
install(FILES ${kd_win}/README.txt ${kd_win}/HELP.html DESTINATION .)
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
# The programs sit at the top of the folder, not in CPack's bin\.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_NSIS_PACKAGE_NAME Kolvaro-Draw)
set(CPACK_NSIS_DISPLAY_NAME "Kolvaro-Draw ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_MUI_ICON ${kd_win}/kolvaro-draw.ico)
set(CPACK_NSIS_MUI_UNIICON ${kd_win}/kolvaro-draw.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME kolvaro-draw.exe)
set(CPACK_PACKAGE_ICON ${kd_win}/header.bmp)
set(CPACK_NSIS_MUI_WELCOMEFINISHPAGE_BITMAP ${kd_win}/side.bmp)
set(CPACK_NSIS_MUI_UNWELCOMEFINISHPAGE_BITMAP ${kd_win}/side.bmp)
# "Run Kolvaro-Draw" on the last page.
set(CPACK_NSIS_MUI_FINISHPAGE_RUN kolvaro-draw.exe)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_DEFINES "Target amd64-unicode\n  RequestExecutionLevel highest\n  !include FileFunc.nsh")
# The Start menu's entries, named and pointing where the files are.
set(CPACK_NSIS_CREATE_ICONS_EXTRA [=[
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Kolvaro-Draw.lnk" "$INSTDIR\kolvaro-draw.exe"
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\Kolvaro-Draw Help.lnk" "$INSTDIR\HELP.html"]=])
# The uninstaller removes them and leaves no empty key of the vendor's behind
# (it runs after CPack's own removal of the program's key).
set(CPACK_NSIS_DELETE_ICONS_EXTRA "  Delete \"$SMPROGRAMS\\$MUI_TEMP\\Kolvaro-Draw.lnk\"
  Delete \"$SMPROGRAMS\\$MUI_TEMP\\Kolvaro-Draw Help.lnk\"
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")
# The uninstall entry as Windows reads it: its flags as numbers (CPack writes
# them as text), and the size of what was installed, in KiB.
set(kd_uninstall_key "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "  WriteRegDWORD SHCTX \"${kd_uninstall_key}\" \"NoModify\" 1
  WriteRegDWORD SHCTX \"${kd_uninstall_key}\" \"NoRepair\" 1
  \${GetSize} \"$INSTDIR\" \"/S=0K\" $0 $1 $2
  IntFmt $0 \"0x%08X\" $0
  WriteRegDWORD SHCTX \"${kd_uninstall_key}\" \"EstimatedSize\" \"$0\"")

# CPack's own NSIS script, mended where it decides for whom to install: a
# user without an administrator's rights was given Documents, then Program
# Files (a folder they cannot write); Windows keeps a user's own programs in
# %LOCALAPPDATA%\Programs. /CurrentUser asks for that from an
# administrator too. The uninstaller removes the entries of the install it
# belongs to: this user's when this user's registry names its folder.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in kd_nsis)
# (A function: a macro would read the NSIS script's ${...} as CMake's.)
function(kd_nsis_replace_between begin end by)
  string(FIND "${kd_nsis}" "${begin}" at)
  string(FIND "${kd_nsis}" "${end}" to)
  if(at LESS 0 OR to LESS at)
    message(FATAL_ERROR "CPack's NSIS.template.in has changed: no \"${begin}\" before \"${end}\"")
  endif()
  string(SUBSTRING "${kd_nsis}" 0 ${at} head)
  string(SUBSTRING "${kd_nsis}" ${to} -1 tail)
  set(kd_nsis "${head}${by}${tail}" PARENT_SCOPE)
endfunction()
kd_nsis_replace_between([=[  StrCpy $SV_ALLUSERS "JustMe"]=]
  [=[  StrCmp "@CPACK_NSIS_MODIFY_PATH@" "ON" 0 noOptionsPage]=] [=[  StrCpy $SV_ALLUSERS "AllUsers"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  IfErrors 0 kd_just_me
  UserInfo::GetAccountType
  Pop $R1
  StrCmp $R1 "Admin" kd_all_users
  kd_just_me:
    StrCpy $SV_ALLUSERS "JustMe"
    SetShellVarContext current
    StrCmp "$IS_DEFAULT_INSTALLDIR" "1" 0 +2
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\@CPACK_PACKAGE_INSTALL_DIRECTORY@"
    Goto kd_context_done
  kd_all_users:
    SetShellVarContext all
  kd_context_done:

]=])
kd_nsis_replace_between([=[Function un.onInit]=] [=[;--- Add/Remove callback functions: ---]=]
  [=[Function un.onInit
  ReadRegStr $R0 HKCU "Software\@CPACK_PACKAGE_VENDOR@\@CPACK_PACKAGE_INSTALL_REGISTRY_KEY@" ""
  StrCmp $R0 $INSTDIR +2
    SetShellVarContext all
FunctionEnd

]=])
file(WRITE ${kd_win}/nsis/NSIS.template.in "${kd_nsis}")
set(CPACK_MODULE_PATH ${kd_win}/nsis)
# The installer's own name ends in -setup.
file(WRITE ${kd_win}/cpack_options.cmake
  "if(CPACK_GENERATOR STREQUAL \"NSIS\")\n"
  "  set(CPACK_PACKAGE_FILE_NAME kolvaro-draw-${PROJECT_VERSION}-win64-setup)\n"
  "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${kd_win}/cpack_options.cmake)
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
