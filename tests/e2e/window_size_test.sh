#!/usr/bin/env bash
# The window's size on X servers without a window manager: the largest
# whole factor that fits the desktop (room left for a title bar), --scale
# (the largest factor that fits when it asks for more, and a line saying
# so), and the minimum of 640 x 480 held when something makes it smaller.
# The window's class is the desktop entry's StartupWMClass.
#   window_size_test.sh KOLVARO_DRAW
set -u
draw=$1
desktop_entry=$(dirname "$0")/../../packaging/example.kolvarodraw.KolvaroDraw.desktop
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

# screen, arguments (- for none), first size, what stderr says (- nothing)
while read -r screen args size note; do
  [ "$args" = - ] && args=""
  # shellcheck disable=SC2086
  open_window "$screen" $args
  for _ in $(seq 300); do [ "$(geometry)" = "$size" ] && break; sleep 0.1; done
  [ "$(geometry)" = "$size" ] || fail "on $screen with '$args': $(geometry), expected $size"
  if [ "$note" = - ]; then
    [ -s "$work/draw.log" ] && fail "on $screen with '$args', stderr: $(cat "$work/draw.log")"
  else
    # The line may come a moment after the window (a slower system, Wine).
    for _ in $(seq 100); do grep -qF "$note" "$work/draw.log" && break; sleep 0.1; done
    grep -qF "$note" "$work/draw.log" || fail "on $screen with '$args', stderr lacks '$note': $(cat "$work/draw.log")"
  fi
done <<'TABLE'
1920x1080 - 1280x960 -
1024x768 - 640x480 -
1920x1000 - 1280x960 -
1920x990 - 640x480 -
3840x2160 - 2560x1920 -
1920x1080 --scale=1 640x480 -
1920x1080 --scale=2 1280x960 -
1024x768 --scale=2 640x480 kolvaro-draw: a window of 2 x 640 x 480 does not fit the desktop (1024 x 768 usable); scale 1 instead
1280x720 --scale=2 640x480 does not fit the desktop (1280 x 720 usable); scale 1 instead
3840x2160 --scale=16 2560x1920 a window of 16 x 640 x 480 does not fit the desktop (3840 x 2160 usable); scale 4 instead
1280x1024 --fullscreen 1280x1024 -
TABLE

# Docks and shells match the window to its launcher by its class: the
# program's own, whatever its file is called (SDL would take that name).
class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
[ -n "$class" ] || fail "no StartupWMClass in $desktop_entry"
if [ -n "${KD_EMULATOR:-}" ]; then
  echo "the window's class is the emulator's (Wine names it after the .exe): not checked"
elif command -v xprop >/dev/null; then
  mkdir -p "$work/renamed"
  cp "$draw" "$work/renamed/kd-renamed"
  ln -s "$(cd "$(dirname "$draw")" && pwd)/fonts" "$work/renamed/fonts"
  draw="$work/renamed/kd-renamed"
  open_window 1024x768
  xprop -id "$win" WM_CLASS | grep -qF "= \"$class\", \"$class\"" ||
    fail "the window's class is not $class: $(xprop -id "$win" WM_CLASS)"
else
  echo "xprop missing: the window's class is not checked"
fi

# Made smaller from outside, the window grows back to the minimum; a
# larger size is kept.
if [ -n "${KD_EMULATOR:-}" ]; then
  # On Windows the system holds the minimum (SDL's minimum tracking size)
  # and sizes the window by its frame; under Wine an X resize from outside
  # bypasses both, and whether Wine keeps it or puts the X window back is
  # its own timing (a larger size came back as 640 x 480 in 1 of 5 runs).
  echo "window sizes: passed (resized from outside: the system's own under an emulator, not checked)"
  exit 0
fi
open_window 1024x768 --scale=1
xdotool windowsize "$win" 320 200
for _ in $(seq 300); do [ "$(geometry)" = 640x480 ] && break; sleep 0.1; done
[ "$(geometry)" = 640x480 ] || fail "made smaller, the window stayed $(geometry)"
xdotool windowsize "$win" 700 500
for _ in $(seq 300); do [ "$(geometry)" = 700x500 ] && break; sleep 0.1; done
[ "$(geometry)" = 700x500 ] || fail "a larger size was not kept: $(geometry)"
echo "window sizes: passed"
