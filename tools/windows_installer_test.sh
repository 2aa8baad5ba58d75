#!/usr/bin/env bash
# The Windows installer, for real, under Wine; run by tools/windows_test.sh:
#   KD_WINEPREFIX=PREFIX windows_installer_test.sh SETUP.exe PROJECT.nsi SCRIPT GOLDEN.png WORK
# Twice: for all users (silently; Wine's user is an administrator), then for
# this user alone (/CurrentUser). Each time the files must be where they
# belong, the Start menu's entry must start the program (Wine's `start` on
# the .lnk: its window comes up), the help's entry must open the installed
# HELP.html through the .html files' association (a recorder stands for the
# browser: no browser of this machine is started), the uninstall entry must
# be as Windows reads it, and the installed replay must draw GOLDEN from
# another folder; then it is uninstalled silently and nothing of it may be
# left: files, Start-menu entries, registry keys. The program offered on the
# last page and the pictures of the pages are checked in the script NSIS
# built from (PROJECT.nsi).
set -uo pipefail
setup=$1 nsi=$2 script=$3 golden=$4 work=$5
wine_run=$(cd "$(dirname "$0")" && pwd)/wine_run.sh
# shellcheck source=tools/png_session.sh
source "$(dirname "$0")/png_session.sh"
# shellcheck source=tools/xvfb.sh
source "$(dirname "$0")/xvfb.sh"
mkdir -p "$work"
xvfb=""
status=0
problem() {
  echo "$*"
  status=1
}
finish() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
}
trap finish EXIT

# An X server of its own.
kd_xvfb "$work" || { echo "Xvfb did not start: $(cat "$work/xvfb.log")"; exit 1; }
prefix=$("$wine_run" --pictures)
prefix=${prefix%/drive_c/*}
user=$(id -un)
w() { WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine "$@"; }
settle() { timeout 120 env WINEPREFIX="$prefix" wineserver -w || problem "Wine did not settle in 120 s"; }
windows_path() { WINEPREFIX=$prefix WINEDEBUG=-all winepath -w "$1" 2>/dev/null; }

# The browser of this prefix: a recorder of the page it is asked to open.
opened='C:\help-opened.txt'
w reg add 'HKCR\.html' /ve /d htmlfile /f >/dev/null 2>&1
w reg add 'HKCR\htmlfile\shell\open\command' /ve /f \
  /d "C:\\windows\\system32\\cmd.exe /c echo %1> $opened" >/dev/null 2>&1
settle

# What the last page offers to run, and the pages' pictures.
run=$(sed -n 's/^!define MUI_FINISHPAGE_RUN "\$INSTDIR\\\(.*\)"$/\1/p' "$nsi" | sed 's/^\.\\//')
[ -n "$run" ] || problem "the last page offers nothing to run"
for picture in MUI_ICON MUI_HEADERIMAGE_BITMAP MUI_WELCOMEFINISHPAGE_BITMAP; do
  file=$(sed -n "s/^!define $picture \"\\(.*\\)\"$/\\1/p" "$nsi")
  [ -s "$file" ] || problem "the installer has no $picture"
done

# One install, its checks, its removal: MODE all or user.
install_and_check() {
  local mode=$1 programs menu hive args
  if [ "$mode" = all ]; then
    args=(/S)
    programs="$prefix/drive_c/Program Files/Kolvaro-Draw"
    menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kolvaro-Draw"
    hive=$prefix/system.reg
  else
    args=(/S /CurrentUser)
    programs="$prefix/drive_c/users/$user/AppData/Local/Programs/Kolvaro-Draw"
    menu="$prefix/drive_c/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kolvaro-Draw"
    hive=$prefix/user.reg
  fi
  w "$(windows_path "$setup")" "${args[@]}" || problem "$mode: the installer failed"
  settle
  local f
  for f in kolvaro-draw.exe kolvaro-replay.exe fonts/HELV.FON README.txt LICENSE.txt HELP.html Uninstall.exe \
    "${run//\\//}"; do
    [ -f "$programs/$f" ] || problem "$mode: not installed in $programs: $f"
  done
  for f in Kolvaro-Draw.lnk "Kolvaro-Draw Help.lnk" Uninstall.lnk; do
    [ -f "$menu/$f" ] || problem "$mode: no Start-menu entry $menu/$f"
  done

  # The uninstall entry: numbers where Windows reads numbers, the size near
  # what was installed.
  local entry size installed
  entry=$(awk '/^\[/ { p = index($0, "\\\\Uninstall\\\\Kolvaro-Draw]") > 0 } p' "$hive")
  for f in NoModify NoRepair; do
    grep -q "^\"$f\"=dword:00000001" <<<"$entry" || problem "$mode: $f is not the DWORD 1: $(grep "\"$f\"" <<<"$entry")"
  done
  size=$(sed -n 's/^"EstimatedSize"=dword:\([0-9a-f]*\)/\1/p' <<<"$entry")
  installed=$(du -sk --apparent-size "$programs" | cut -f1)
  if [ -z "$size" ] || [ $((16#$size)) -lt $((installed * 9 / 10)) ] || [ $((16#$size)) -gt $((installed + 16)) ]; then
    problem "$mode: EstimatedSize ${size:-missing} (KiB, hex) for $installed KiB installed"
  fi

  # The Start menu's entry starts the program: its window comes up; Alt+F4
  # closes it.
  local win="" deadline=$((SECONDS + 120))
  if w start "$(windows_path "$menu/Kolvaro-Draw.lnk")"; then
    while [ -z "$win" ] && [ $SECONDS -lt $deadline ]; do
      win=$(timeout 10 xdotool search --onlyvisible --name '^Kolvaro-Draw' 2>/dev/null | tail -n 1)
      [ -n "$win" ] || sleep 0.3
    done
    if [ -n "$win" ]; then
      xdotool key --window "$win" alt+F4 2>/dev/null
    else
      problem "$mode: the Start menu's entry showed no window of Kolvaro-Draw in 120 s"
    fi
  else
    problem "$mode: start of the program's entry failed"
  fi
  settle

  # The help's entry opens the installed page.
  local recorded=$prefix/drive_c/help-opened.txt page
  rm -f "$recorded"
  w start "$(windows_path "$menu/Kolvaro-Draw Help.lnk")" || problem "$mode: start of the help's entry failed"
  settle
  page=$(windows_path "$programs/HELP.html")
  if [ ! -f "$recorded" ]; then
    problem "$mode: the help's entry opened nothing"
  elif [ "$(tr -d '\r"' <"$recorded" | sed 's/ *$//' | tr '[:upper:]' '[:lower:]')" != "$(tr '[:upper:]' '[:lower:]' <<<"$page")" ]; then
    problem "$mode: the help's entry opened $(cat "$recorded"), not $page"
  fi
  rm -f "$recorded"

  # The installed replay, from another folder.
  rm -rf "$work/elsewhere"
  mkdir -p "$work/elsewhere"
  (cd "$work/elsewhere" && w "$(windows_path "$programs/kolvaro-replay.exe")" "$script" -o screen.png) &&
    kd_same_but_session "$work/elsewhere/screen.png" "$golden" || problem "$mode: the installed replay did not draw $golden"

  w "$(windows_path "$programs/Uninstall.exe")" /S || problem "$mode: the uninstaller failed"
  settle
  local left
  # The session the started program kept (%LOCALAPPDATA%\Kolvaro-Draw) is
  # the user's, not the install's: an uninstaller leaves it, as it leaves
  # the user's pictures.
  left=$(find "$prefix/drive_c" -iname '*kolvaro*' -not -path '*/AppData/Local/Kolvaro-Draw' \
    -not -path '*/AppData/Local/Kolvaro-Draw/*'
    grep -il 'kolvaro' "$prefix"/*.reg)
  [ -z "$left" ] || problem "$mode: left after uninstalling: $left"
  [ $status = 0 ] && echo "$mode: installed into $(windows_path "$programs"), the program and its help" \
    "started from the Start menu, uninstalled leaving nothing"
}
install_and_check all
install_and_check user
exit $status
