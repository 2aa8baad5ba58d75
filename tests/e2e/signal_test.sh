#!/usr/bin/env bash
# A hang-up, a terminate and an interrupt each end the program cleanly with
# status 0: at the title page, and in the middle of a diagram.
#   signal_test.sh KOLVARO_DRAW
set -u
draw=$(realpath "$1")
work=$(mktemp -d)
xvfb_pid="" draw_pid=""
cleanup() {
  [ -n "$draw_pid" ] && kill -9 "$draw_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$work/display")"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# Job control, so the program starts with SIGINT not ignored as a
# non-interactive shell's background commands otherwise would.
set -m
cd "$work"
for when in title diagram; do
  for sig in HUP TERM INT; do
    "$draw" 2>"$work/draw.log" &
    draw_pid=$!
    win=$(timeout 10 xdotool search --sync --name "Kolvaro-Draw 1.0" | head -n 1)
    [ -n "$win" ] || fail "no window: $(cat "$work/draw.log")"
    if [ "$when" = diagram ]; then
      # The finest diagram: the signal comes while it is computed.
      for k in Return 2 period 8 Return 4 Return 5 0 0 Return 4 Return; do
        xdotool key --window "$win" "$k"
        sleep 0.05
      done
    fi
    kill -s "$sig" "$draw_pid"
    for _ in $(seq 100); do kill -0 "$draw_pid" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$draw_pid" 2>/dev/null && fail "SIG$sig at the $when did not end the program"
    wait "$draw_pid"
    status=$?
    draw_pid=""
    [ $status -eq 0 ] || fail "SIG$sig at the $when: status $status: $(cat "$work/draw.log")"
  done
done
echo "signals: passed"
