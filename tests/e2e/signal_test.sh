#!/usr/bin/env bash
# A hang-up, a terminate and an interrupt each end the program cleanly with
# status 0: at the title page, and in the middle of a diagram.
#   signal_test.sh KOLVARO_DRAW
set -u
draw=$(realpath "$1")
source "$(dirname "$0")/window_common.sh"
start_xvfb 1024x768

# Job control, so the program starts with SIGINT not ignored as a
# non-interactive shell's background commands otherwise would.
set -m
cd "$work"
for when in title diagram; do
  for sig in HUP TERM INT; do
    start_draw
    if [ "$when" = diagram ]; then
      # The finest diagram: the signal comes while it is computed.
      for k in Return 2 period 8 Return 4 Return 5 0 0 Return 4 Return; do
        xdotool key --window "$win" "$k"
        sleep 0.05
      done
    fi
    kill -s "$sig" "$draw_pid"
    ends_with_0 "SIG$sig at the $when"
  done
done
echo "signals: passed"
