#!/usr/bin/env bash
# Back and forward in the real window with the real keys (xdotool), and
# --continue after the session ended.
#   history_test.sh KOLVARO_DRAW KOLVARO_REPLAY PNG_COMPARE CASE
# CASE "keys": two diagrams; Ctrl+Z shows the first, Ctrl+Y and
# Ctrl+Shift+Z the second again, a Back before the first says so in the
# title; the --record file, its back and forward where they were pressed,
# replays to the window's screen at each step. CASE "closed", "killed",
# "ende": the session ends so, and kolvaro-draw --continue shows what the
# kept session replays to (after a kill, the last checkpoint's; after
# "Ende:", the last diagram). A window is closed by SIGTERM, or by the key
# KD_E2E_CLOSE_KEY names where the system's close is a key of the window's
# (Alt+F4 on Windows); files are given to the program by its own names.
set -u
draw=$1 replay=$2 compare=$3 case=$4
source "$(dirname "$0")/window_common.sh"
start_xvfb 1024x768
kept=$(kept_session)

recording="$work/session.script"
start_draw --record "$recording"
same_as_recording() { window_shows "$recording" "$1"; }
# Ends the program as a closed window does; the window must be gone. (Wine
# ends a program at SIGTERM, status 143: there the window's key closes it.)
close_window() {
  if [ -n "${KD_E2E_CLOSE_KEY:-}" ]; then
    xdotool key --window "$win" "$KD_E2E_CLOSE_KEY"
  else
    kill -TERM "$draw_pid"
  fi
  ends_with_0 "$1"
  window_gone
}
# A --continue must not find the window of the program that ended.
window_gone() {
  for _ in $(seq 100); do
    xdotool getwindowgeometry "$win" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the ended program's window is still there"
}
title_says() {
  for _ in $(seq 100); do
    xdotool getwindowname "$win" 2>/dev/null | grep -q "$1" && return 0
    sleep 0.1
  done
  fail "the title never said '$1': $(xdotool getwindowname "$win")"
}

first_diagram_by_keys
same_as_recording "the first diagram"
cp "$recording" "$work/first.script"
point 435 400
step xdotool mousedown 1
point 452 100
step xdotool mouseup 1
click 567 357
same_as_recording "the zoomed diagram"
cp "$recording" "$work/zoomed.script"
point 200 150
same_as_recording "the pointer over the zoomed diagram"

case "$case" in
  keys)
    step xdotool key ctrl+z
    title_says "Back: diagram 1 of 2"
    window_shows "$work/first.script" "Back: the first diagram"
    same_as_recording "Back, as recorded"
    step xdotool key ctrl+z
    title_says "nothing to go back to"
    step xdotool key ctrl+y
    window_shows "$work/zoomed.script" "Forward: the zoomed diagram"
    same_as_recording "Forward, as recorded"
    step xdotool key ctrl+z
    step xdotool key ctrl+shift+z
    window_shows "$work/zoomed.script" "Ctrl+Shift+Z: the zoomed diagram"
    same_as_recording "Back and Ctrl+Shift+Z, as recorded"
    grep -q '^back$' "$recording" && grep -q '^forward$' "$recording" ||
      fail "no back or forward in the recording"
    grep -qiE '^key (Ctrl\+[zy]|26 |25 )' "$recording" && fail "Ctrl+Z or Ctrl+Y reached the program"
    # F12's picture holds the session: --continue PICTURE.png goes on from it.
    step xdotool key ctrl+z
    window_shows "$work/first.script" "Back before the screenshot"
    step xdotool key F12
    for _ in $(seq 300); do grep -q "screenshot written" "$work/draw.log" && break; sleep 0.1; done
    # (A Windows program's lines end with CR LF.)
    written=$(sed -n 's/^kolvaro-draw: screenshot written to //p' "$work/draw.log" | tr -d '\r' | tail -n 1)
    picture=""
    for f in "$(pictures_folder)"/Kolvaro-Draw/kolvaro-draw-*.png "$work"/kolvaro-draw-*.png; do
      [ -f "$f" ] && [ "$(shown_name "$f")" = "$written" ] && picture=$f
    done
    [ -n "$picture" ] || fail "F12 wrote no screenshot: $(cat "$work/draw.log")"
    close_window "closed"
    start_draw --continue "$(shown_name "$picture")"
    for _ in $(seq 120); do
      import -window "$win" "$work/window.png" 2>/dev/null &&
        "$compare" "$picture" "$work/window.png" >"$work/compare.log" 2>&1 && break
      sleep 0.25
    done
    "$compare" "$picture" "$work/window.png" >"$work/compare.log" 2>&1 ||
      fail "--continue PICTURE.png is not the picture: $(cat "$work/compare.log")"
    # Ctrl+Z goes on from the picture's session: it held no diagram before.
    step xdotool key ctrl+z
    title_says "nothing to go back to"
    close_window "closed after --continue PICTURE.png"
    # A picture without a session, a script with a bad line: named, status 1.
    convert -size 8x8 xc:white "$work/plain.png"
    ${KD_EMULATOR:+"$KD_EMULATOR"} "$draw" --continue "$(shown_name "$work/plain.png")" 2>"$work/plain.log"
    [ $? -eq 1 ] && grep -q "holds no session" "$work/plain.log" ||
      fail "a picture without a session: $(cat "$work/plain.log")"
    printf 'key Return\nfly 3\n' >"$work/bad.script"
    ${KD_EMULATOR:+"$KD_EMULATOR"} "$draw" --continue "$(shown_name "$work/bad.script")" 2>"$work/bad.log"
    [ $? -eq 1 ] && grep -q "script line 2" "$work/bad.log" ||
      fail "a malformed script: $(cat "$work/bad.log")"
    ;;
  closed | killed | ende)
    import -window "$win" "$work/before.png"
    if [ "$case" = ende ]; then
      click 567 407
      ends_with_0 "Ende:"
      window_gone
    elif [ "$case" = closed ]; then
      close_window "closed"
    else
      kill -KILL "$draw_pid"
      wait "$draw_pid" 2>/dev/null
      draw_pid=""
      window_gone
    fi
    [ -f "$kept" ] || fail "no kept session in $kept"
    # A closed window is kept as it was; a killed program and "Ende:" leave
    # the last diagram's checkpoint, the pointer on "Berechnen:".
    ${KD_EMULATOR:+"$KD_EMULATOR"} "$replay" "$kept" -o "$work/kept.png" 2>"$work/replay.log"
    if [ "$case" = closed ]; then
      "$compare" "$work/before.png" "$work/kept.png" >"$work/compare.log" 2>&1 ||
        fail "the kept session is not the window's: $(cat "$work/compare.log")"
    else
      ${KD_EMULATOR:+"$KD_EMULATOR"} "$replay" "$work/zoomed.script" -o "$work/zoomed.png" 2>>"$work/replay.log"
      "$compare" "$work/zoomed.png" "$work/kept.png" >"$work/compare.log" 2>&1 ||
        fail "the kept session is not the last diagram's: $(cat "$work/compare.log")"
    fi
    cp "$kept" "$work/expected.script"
    start_draw --continue
    window_shows "$work/expected.script" "continued after $case"
    close_window "closed after --continue"
    ;;
esac
echo "history test $case: passed"
