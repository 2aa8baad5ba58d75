#!/usr/bin/env bash
# End to end in a real window: Xvfb, the real kolvaro-draw, xdotool typing
# and clicking; the window's picture must equal, pixel for pixel, what
# kolvaro-replay shows for the same input.
#   window_test.sh KOLVARO_DRAW KOLVARO_REPLAY PNG_COMPARE CASE
# CASE is "typical" (the typical run), "zoom" (a drag and a new diagram),
# "fullscreen" (Alt+Enter on and off on an X server without a window manager)
# or "fullscreen_wm" (the same under a window manager, evilwm).
set -u
draw=$1 replay=$2 compare=$3 case=$4
source "$(dirname "$0")/window_common.sh"
# Each step: what xdotool does, and the same in the replay script.
script="$work/input.script" step_pause=0.15
source "$(dirname "$0")/scripted_input.sh"
start_xvfb 1024x768
if [ "$case" = fullscreen_wm ]; then
  start_wm || fail "no window manager: $(cat "$work/wm.log")"
fi

cd "$work"
# Full screen moves the window under the pointer: only a recording knows
# where that leaves the pointer, so those cases compare with it.
recording="$work/recorded.script"
start_draw --record "$recording"

# The window must show what the replay of the input so far shows.
same_as_replay() { window_shows "$script" "$1"; }

point 630 470
key Return
text 2.8; key Return; text 4; key Return; text 500; key Return; text 2; key Return
key Tab; key Tab; key Tab; key Return
same_as_replay "the typical run"
if [ "$case" = zoom ]; then
  point 435 400; down; point 452 100; up
  point 567 357; down; up
  point 630 470
  same_as_replay "the zoomed diagram"
fi

if [ "$case" = fullscreen ] || [ "$case" = fullscreen_wm ]; then
  # The window covers the display, the picture letterboxed in its middle;
  # then it comes back as it was.
  if [ "$case" = fullscreen_wm ]; then
    kill -0 "$wm_pid" 2>/dev/null || fail "the window manager is gone: $(cat "$work/wm.log")"
  fi
  geometry=$(xdotool getwindowgeometry "$win" | grep -E 'Position|Geometry')
  step xdotool key alt+Return
  for _ in $(seq 300); do
    xdotool getwindowgeometry "$win" | grep -q "Geometry: 1024x768" && break
    sleep 0.1
  done
  xdotool getwindowgeometry "$win" | grep -q "Geometry: 1024x768" || fail "no full screen"
  window_shows "$recording" "full screen" 640x480+192+144
  step xdotool key alt+Return
  for _ in $(seq 300); do
    [ "$(xdotool getwindowgeometry "$win" | grep -E 'Position|Geometry')" = "$geometry" ] && break
    sleep 0.1
  done
  [ "$(xdotool getwindowgeometry "$win" | grep -E 'Position|Geometry')" = "$geometry" ] ||
    fail "the window did not come back: $(xdotool getwindowgeometry "$win")"
  window_shows "$recording" "after full screen"
fi

# F12 writes the screen, as the replay shows it, into the pictures folder
# (started without a terminal); two presses within a second give two
# files, and the title says where.
xdotool key F12 key F12
for _ in $(seq 300); do
  [ "$(grep -c "screenshot written" "$work/draw.log")" -ge 2 ] && break
  sleep 0.1
done
pictures=$(pictures_folder)
shots=$(ls "$pictures"/Kolvaro-Draw/kolvaro-draw-*.png 2>/dev/null)
[ "$(echo "$shots" | grep -c png)" -eq 2 ] || fail "two presses gave: $shots $(cat "$work/draw.log")"
for shot in $shots; do
  "$compare" "$work/expected.png" "$shot" >/dev/null || fail "the screenshot differs from the screen"
  grep -qF "screenshot written to $(shown_name "$shot")" "$work/draw.log" || fail "no message for $shot"
done
xdotool getwindowname "$win" | grep -qF "$(shown_name "$pictures/Kolvaro-Draw")" ||
  fail "the title does not say where: $(xdotool getwindowname "$win")"

# "Ende:" ends the program with status 0.
step xdotool mousemove --window "$win" 567 407
xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
ends_with_0 "Ende:"
echo "window test $case: passed"
