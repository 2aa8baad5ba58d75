#!/usr/bin/env bash
# A hang-up, a terminate and an interrupt each end the program cleanly with
# status 0: at the title page, and once the finest diagram has been asked
# for: during it or after it, as the machine's speed has it (a level-4
# diagram takes 0.1 s on 15 cores), so what is checked holds either way:
# status 0, and a recording that ends by "close" (or "close N" during the
# computation) and replays to the end. A close at a given point of the
# computation is Recording.AWindowClosedDuringAComputationReplaysHalfDrawn's.
#   signal_test.sh KOLVARO_DRAW KOLVARO_REPLAY
set -u
draw=$(realpath "$1") replay=$(realpath "$2")
source "$(dirname "$0")/window_common.sh"
start_xvfb 1024x768

# Job control, so the program starts with SIGINT not ignored as a
# non-interactive shell's background commands otherwise would.
set -m
cd "$work"
for when in title diagram; do
  for sig in HUP TERM INT; do
    start_draw --record "$work/session.script"
    if [ "$when" = diagram ]; then
      # The finest diagram, then "Berechnen:" by Tab Tab Tab and Return.
      for k in Return 2 period 8 Return 4 Return 5 0 0 Return 4 Return Tab Tab Tab Return; do
        xdotool key --window "$win" "$k"
        sleep 0.05
      done
      # Signalled once the window has the keys (each a line of the recording).
      for _ in $(seq 300); do [ "$(grep -c '^key' "$work/session.script")" -ge 17 ] && break; sleep 0.1; done
      [ "$(grep -c '^key' "$work/session.script")" -ge 17 ] ||
        fail "the keys did not all reach the window: $(cat "$work/session.script")"
    fi
    kill -s "$sig" "$draw_pid"
    ends_with_0 "SIG$sig at the $when"
    tail -n 1 "$work/session.script" | grep -qE '^close( [0-9]+)?$' ||
      fail "SIG$sig at the $when: the recording ends $(tail -n 1 "$work/session.script")"
    "$replay" "$work/session.script" 2>"$work/replay.log" ||
      fail "SIG$sig at the $when: the recording replays with status $?: $(cat "$work/replay.log")"
  done
done
echo "signals: passed"
