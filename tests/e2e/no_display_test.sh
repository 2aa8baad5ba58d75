#!/usr/bin/env bash
# Without a display the program says so in one line and exits with status 1.
set -u
draw=$1
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 ${KD_EMULATOR:+"$KD_EMULATOR"} "$draw" 2>&1 >/dev/null)
status=$?
[ $status -eq 1 ] || { echo "FAIL: status $status, expected 1"; exit 1; }
[ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || { echo "FAIL: more than one line: $err"; exit 1; }
case "$err" in
  *"cannot open a window"*kolvaro-replay*) echo "no display: passed" ;;
  *) echo "FAIL: unclear message: $err"; exit 1 ;;
esac
