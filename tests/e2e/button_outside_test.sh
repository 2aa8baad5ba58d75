#!/usr/bin/env bash
# A zoom drag whose button is let go over another window: while it is held
# the focus goes to that window (a window manager's switch, a window that
# pops up), so the window loses its hold of the pointer and never sees the
# release. Coming back, the window delivers it: the zoom ends there, a click
# on "Berechnen:" draws the region, and the recording holds the release and
# replays to the window's screen pixel for pixel.
#   button_outside_test.sh KOLVARO_DRAW KOLVARO_REPLAY PNG_COMPARE CASE
# CASE "enter": the pointer comes back into the window, which ends the zoom
# where it enters; then a slow click. CASE "focus": the focus comes back
# while the pointer is still outside, which ends the zoom where the pointer
# was last seen; then a quick click. Under evilwm when it is there.
set -u
draw=$1 replay=$2 compare=$3 case=$4
source "$(dirname "$0")/window_common.sh"
# Each step: what xdotool does, and the same in the expected script.
script="$work/input.script" step_pause=0.05
source "$(dirname "$0")/scripted_input.sh"
start_xvfb 1600x800
other_pid=""
trap '[ -n "$other_pid" ] && kill "$other_pid"; e2e_cleanup' EXIT
if command -v evilwm >/dev/null && command -v xprop >/dev/null; then
  start_wm
fi

# The other window, beside the program's (at scale 1 it spans 480 to 1119).
xmessage -geometry 300x200+1250+100 "another window" 2>"$work/other.log" &
other_pid=$!
other=""
for _ in $(seq 300); do
  other=$(xdotool search --class xmessage 2>/dev/null | tail -n 1)
  [ -n "$other" ] && xdotool getwindowgeometry "$other" >/dev/null 2>&1 && break
  sleep 0.1
done
[ -n "$other" ] || fail "no second window: $(cat "$work/other.log")"

recording="$work/recorded.script"
start_draw --scale 1 --record "$recording"

# The window must show what the expected script and the recording replay to.
same() { window_shows "$script" "$1"; window_shows "$recording" "$1, recorded"; }

point 630 470
key Return
text 2.8; key Return; text 4; key Return; text 500; key Return; text 2; key Return
key Tab; key Tab; key Tab; key Return
same "the first diagram"

point 435 400; down; point 452 100
step xdotool windowfocus --sync "$other"
# Out over the other window once the window has let go of the pointer (the
# focus change takes it a moment): the pointer is then last seen on the
# window's own edge, not beyond it.
last_move() { grep '^move' "$recording" | tail -n 1; }
for _ in $(seq 50); do
  step xdotool mousemove --window "$other" 150 100
  for _ in $(seq 50); do [ "$(last_move)" != "move 452 100" ] && break; sleep 0.05; done
  [ "$(last_move | cut -d ' ' -f 2)" -lt 640 ] 2>/dev/null && break
  step xdotool mousemove --window "$win" 452 100
done
[ "$(last_move | cut -d ' ' -f 2)" -lt 640 ] 2>/dev/null ||
  fail "the window kept the pointer: $(last_move)"
step xdotool mouseup 1
sleep 0.5
# The window really missed it: nothing after the drag's press yet.
[ "$(grep -v '^wait' "$recording" | tail -n 1)" != "release left" ] ||
  fail "the release over the other window reached the window: no lost release to test"

if [ "$case" = enter ]; then
  point 300 200
  echo "release left" >>"$script"
else
  step xdotool windowfocus --sync "$win"
  for _ in $(seq 100); do
    [ "$(grep -v '^wait' "$recording" | tail -n 1)" = "release left" ] && break
    sleep 0.1
  done
  [ "$(grep -v '^wait' "$recording" | tail -n 1)" = "release left" ] ||
    fail "no release when the focus came back: $(tail -n 3 "$recording")"
  # Where the pointer was last seen: where it left the window.
  grep -v '^wait' "$recording" | tail -n 2 | head -n 1 >>"$script"
  echo "release left" >>"$script"
  point 300 200
fi
same "the zoom ended"

point 567 357
if [ "$case" = enter ]; then
  down; sleep 0.3; up
else
  step xdotool click 1
  printf 'press left\nrelease left\n' >>"$script"
fi
point 630 470
same "the zoomed diagram"

# "Ende:" ends the program and its recording with status 0.
step xdotool mousemove --window "$win" 567 407
xdotool click 1
ends_with_0 "Ende:"
${KD_EMULATOR:+"$KD_EMULATOR"} "$replay" "$recording" -o "$work/replayed.png" 2>"$work/replay.log"
status=$?
[ $status -eq 0 ] || fail "the recording ends with status $status: $(cat "$work/replay.log")"
echo "button outside test $case: passed"
