#!/usr/bin/env bash
# The window's size on X servers without a window manager: the largest
# whole factor that fits the desktop (room left for a title bar), --scale,
# and the minimum of 640 x 480 held when something makes it smaller.
#   window_size_test.sh KOLVARO_DRAW
set -u
draw=$1
source "$(dirname "$0")/window_common.sh"

geometry() { xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p'; }
# open SCREEN ARGS...: starts the program on a fresh X server of that size.
open_window() {
  local screen=$1
  shift
  [ -n "$draw_pid" ] && kill "$draw_pid" 2>/dev/null && wait "$draw_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  start_xvfb "$screen"
  start_draw "$@"
}

# screen, arguments (- for none), first size
while read -r screen args size; do
  [ "$args" = - ] && args=""
  # shellcheck disable=SC2086
  open_window "$screen" $args
  for _ in $(seq 300); do [ "$(geometry)" = "$size" ] && break; sleep 0.1; done
  [ "$(geometry)" = "$size" ] || fail "on $screen with '$args': $(geometry), expected $size"
done <<'TABLE'
1920x1080 - 1280x960
1024x768 - 640x480
1920x1000 - 1280x960
1920x990 - 640x480
3840x2160 - 2560x1920
1920x1080 --scale=1 640x480
1024x768 --scale=2 1280x960
1280x1024 --fullscreen 1280x1024
TABLE

# Made smaller from outside, the window grows back to the minimum.
open_window 1024x768 --scale=1
xdotool windowsize "$win" 320 200
for _ in $(seq 300); do [ "$(geometry)" = 640x480 ] && break; sleep 0.1; done
[ "$(geometry)" = 640x480 ] || fail "made smaller, the window stayed $(geometry)"
xdotool windowsize "$win" 700 500
for _ in $(seq 300); do [ "$(geometry)" = 700x500 ] && break; sleep 0.1; done
[ "$(geometry)" = 700x500 ] || fail "a larger size was not kept: $(geometry)"
echo "window sizes: passed"
