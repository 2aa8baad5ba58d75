#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly, in a prefix of the build's own:
#   KD_WINEPREFIX=PREFIX tools/wine_run.sh PROGRAM.exe ARGS...
# A Wine server keeps the X screen it met first, so with a DISPLAY set each
# X server gets its own copy of PREFIX (made once, in under a second) in
# KD_WINE_COPIES (default: beside PREFIX), keyed on the display and its
# socket; without one PREFIX itself is used. With KD_WINE_SERVER_STAYS set
# the prefix's Wine server is started to stay until killed: a server that
# ends as its last client leaves can meet a new client on its way out,
# which then fails to start (the caller kills it: wineserver -k). For the
# tests that look for what a program wrote:
#   wine_run.sh --pictures       the user's Pictures folder in that prefix
#   wine_run.sh --local-app-data the user's %LOCALAPPDATA% in that prefix
#   wine_run.sh --shown PATH     PATH as a Windows program names it
set -u
base=${KD_WINEPREFIX:?KD_WINEPREFIX names the Wine prefix to run in}
prefix=$base
if [ -n "${DISPLAY:-}" ]; then
  number=${DISPLAY#*:}
  number=${number%%.*}
  socket=/tmp/.X11-unix/X$number
  # (A socket's inode alone may come again for a later server.)
  id=$number-$(stat -c %i-%.9Y "$socket" 2>/dev/null || echo tcp)
  copies=${KD_WINE_COPIES:-$(dirname "$base")/wine-displays}
  prefix=$copies/$id
  if [ ! -d "$prefix" ]; then
    mkdir -p "$copies"
    temp=$(mktemp -d "$copies/.new-XXXXXX")
    # Hard links: the system folder's DLLs take hundreds of MB. Wine
    # replaces the registry's files rather than writing into them, but
    # they are copied anyway.
    cp -al "$base/." "$temp/" && for reg in "$base"/*.reg; do
      cp --remove-destination "$reg" "$temp/"
    done && mv -T "$temp" "$prefix" 2>/dev/null || rm -rf "$temp"
  fi
fi
# Wine keeps a prefix's server in a folder under TMPDIR, found by the
# folder's name the prefix holds: a client with another TMPDIR (the tests
# set it for files of their own) would start a second server on the same
# prefix. So Wine runs without it, under /tmp, as everywhere else.
unset TMPDIR
# Wine reads Unix file names in the locale's character set.
case "${LC_ALL:-${LC_CTYPE:-${LANG:-}}}" in
*UTF-8* | *utf8*) ;;
*) export LC_ALL=C.UTF-8 ;;
esac
case "${1:-}" in
--pictures)
  echo "$prefix/drive_c/users/$(id -un)/Pictures"
  exit 0
  ;;
--local-app-data)
  echo "$prefix/drive_c/users/$(id -un)/AppData/Local"
  exit 0
  ;;
--shown)
  WINEPREFIX="$prefix" WINEDEBUG=-all winepath -w "$2" 2>/dev/null
  exit
  ;;
esac
if [ -n "${KD_WINE_SERVER_STAYS:-}" ]; then
  # Fails, quietly, where one is already running: that one stays too.
  WINEPREFIX="$prefix" wineserver -p 2>/dev/null || true
fi
exec env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wine "$@"
