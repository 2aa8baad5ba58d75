#!/usr/bin/env bash
# A session in the real window with --record on, driven by xdotool; the
# recording, replayed by kolvaro-replay, must show the window's screen pixel
# for pixel and end with the program's exit status.
#   record_test.sh KOLVARO_DRAW KOLVARO_REPLAY PNG_COMPARE CASE
# CASE "session": title, query, Berechnen, a zoom drag, Berechnen, Hilfe, Ende.
# CASE "killed": the program is killed mid-session; the partial recording
# replays to the screen it had reached. CASE "closed": it is asked to end
# (SIGTERM, as a closed window, or the key KD_E2E_CLOSE_KEY names): the
# recording ends there too, status 0.
set -u
draw=$1 replay=$2 compare=$3 case=$4
source "$(dirname "$0")/window_common.sh"
start_xvfb 1024x768

cd "$work"
# A recording that cannot be written is said at once, with status 1.
${KD_EMULATOR:+"$KD_EMULATOR"} "$draw" --record "$work/no/such.script" 2>"$work/draw.log"
status=$?
[ $status -eq 1 ] || fail "an unwritable recording gave status $status"
grep -q "kolvaro-draw: cannot write $work/no/such.script" "$work/draw.log" ||
  fail "no message: $(cat "$work/draw.log")"

recording="$work/session.script"
start_draw --record "$recording"

# Quick steps (window_common.sh's step), as a user's: the recording must
# hold whatever the timing.
# The window must show what the recording so far replays to.
same_as_recording() { window_shows "$recording" "$1"; }

# F12 is the window's: a screenshot, and the title page stays (unrecorded).
step xdotool key F12
for _ in $(seq 300); do grep -q "screenshot written" "$work/draw.log" && break; sleep 0.1; done
grep -q "screenshot written" "$work/draw.log" || fail "F12 wrote no screenshot"
same_as_recording "the title page after F12"
grep -q '^key' "$recording" && fail "F12 reached the program: $(cat "$recording")"
first_diagram_by_keys
same_as_recording "the first diagram"
# A zoom drag over the period-3 window, then Berechnen: draws it.
point 435 400
step xdotool mousedown 1
point 440 300
point 452 100
step xdotool mouseup 1
click 567 357
point 200 150
same_as_recording "the zoomed diagram"

if [ "$case" = killed ] || [ "$case" = closed ]; then
  if [ "$case" = closed ] && [ -n "${KD_E2E_CLOSE_KEY:-}" ]; then
    # Where the system's close is a key of the window's (Alt+F4 on Windows).
    xdotool key --window "$win" "$KD_E2E_CLOSE_KEY"
    for _ in $(seq 300); do kill -0 "$draw_pid" 2>/dev/null || break; sleep 0.1; done
  else
    kill "-$([ "$case" = killed ] && echo KILL || echo TERM)" "$draw_pid"
  fi
  wait "$draw_pid" 2>/dev/null
  live=$?
  draw_pid=""
  ${KD_EMULATOR:+"$KD_EMULATOR"} "$replay" "$recording" -o "$work/replayed.png" 2>"$work/replay.log"
  status=$?
  if [ "$case" = killed ]; then
    [ $status -eq 2 ] || fail "the partial recording should wait for input, status $status"
  else
    [ $live -eq 0 ] || fail "asked to end, the program's status was $live"
    [ $status -eq 0 ] || fail "the recording of a closed window ends with status $status"
  fi
  "$compare" "$work/actual.png" "$work/replayed.png" >"$work/compare.log" ||
    fail "the partial recording replays elsewhere: $(cat "$work/compare.log")"
  echo "record test $case: passed"
  exit 0
fi

click 567 382
same_as_recording "the help page"
# "Ende:" ends the program with status 0; so must the recording.
click 567 407
ends_with_0 "Ende:"
${KD_EMULATOR:+"$KD_EMULATOR"} "$replay" "$recording" -o "$work/replayed.png" 2>"$work/replay.log"
status=$?
[ $status -eq 0 ] || fail "the recording ends with status $status: $(cat "$work/replay.log")"
# The program ends as the button goes down: that is the recording's last event.
[ "$(grep -v '^wait' "$recording" | tail -n 2 | tr '\n' ' ')" = "move 567 407 press left " ] ||
  fail "the recording does not end with the Ende: click: $(tail -n 3 "$recording")"
echo "record test $case: passed"
