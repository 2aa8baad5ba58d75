#!/usr/bin/env bash
# Recordings and messages that cannot be written, in the real window: the
# program says why, keeps its window, and ends with status 1 when the
# recording stopped; what was written ends on a whole line and replays.
#   record_faults_test.sh KOLVARO_DRAW KOLVARO_REPLAY
# As root (the tests' user) a device node with /dev/full's numbers and a
# small full tmpfs of our own, in the temporary folder; without root those
# cases are skipped.
set -u
draw=$(realpath "$1") replay=$(realpath "$2")
source "$(dirname "$0")/window_common.sh"
trap 'umount "$work/small" 2>/dev/null; e2e_cleanup' EXIT
start_xvfb 1024x768
cd "$work"
root=$([ "$(id -u)" -eq 0 ] && echo yes)
[ -n "$root" ] || echo "record faults: not root, the full device and the full disk skipped"

# Moves the pointer N times over the window, each move a line of the recording.
moves() {
  local i
  for i in $(seq "$1"); do
    xdotool mousemove --window "$win" $((10 + i % 300)) $((10 + i % 7)) 2>/dev/null
  done
}
# Waits until draw.log holds TEXT, moving the pointer meanwhile (up to LIMIT moves).
moves_until() {
  local text=$1 limit=$2 done=0
  while ! grep -qF "$text" "$work/draw.log"; do
    [ $done -lt "$limit" ] || fail "after $done moves draw.log lacks '$text': $(cat "$work/draw.log")"
    moves 20
    done=$((done + 20))
  done
}
# Asks the program to end (as a closed window); its status in $status.
end_draw() {
  kill -0 "$draw_pid" 2>/dev/null || fail "the program ended by itself: $(cat "$work/draw.log")"
  kill -TERM "$draw_pid"
  for _ in $(seq 300); do kill -0 "$draw_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$draw_pid"
  status=$?
  draw_pid=""
}
# reader_on FIFO COMMAND... OUT: starts COMMAND reading FIFO into OUT, and
# returns once it waits in the FIFO's open ($reader_pid), where it counts as
# the reader, however long it takes a busy machine to start it.
reader_on() {
  local fifo=$1 out=${*: -1}
  "${@:2:$#-2}" "$fifo" >"$out" &
  reader_pid=$!
  for _ in $(seq 300); do
    [ "$(cat "/proc/$reader_pid/wchan" 2>/dev/null)" = wait_for_partner ] && return 0
    sleep 0.1
  done
  fail "$2 does not wait in the open of $fifo: $(cat "/proc/$reader_pid/wchan" 2>&1)"
}
# Starts the program with these arguments in the background, as start_draw
# does, but lets the caller choose its other streams.
started() {
  draw_pid=$1
  find_window
}

# 1. A FIFO nobody reads is refused at once (the window is not held up).
mkfifo "$work/lonely"
timeout 60 "$draw" --record "$work/lonely" 2>"$work/draw.log"
status=$?
[ $status -eq 1 ] || fail "a FIFO nobody reads: status $status"
grep -qF "kolvaro-draw: cannot write $work/lonely: No such device or address (a FIFO nobody reads)" \
  "$work/draw.log" || fail "a FIFO nobody reads: $(cat "$work/draw.log")"

# 2. A device that takes nothing (our own node with /dev/full's numbers):
# the header fails, status 1 at once, the node stays.
if [ -n "$root" ]; then
  mknod "$work/full" c 1 7
  timeout 60 "$draw" --record "$work/full" 2>"$work/draw.log"
  status=$?
  [ $status -eq 1 ] || fail "--record on a full device: status $status"
  grep -qF "kolvaro-draw: cannot write $work/full: No space left on device" "$work/draw.log" ||
    fail "full device: $(cat "$work/draw.log")"
  [ -c "$work/full" ] || fail "the device node is gone"
fi

# 3. A disk that fills up during the session: the message, the window stays,
# status 1; the file ends on a whole line and replays (to its end: status 2).
if [ -n "$root" ]; then
  mkdir "$work/small"
  mount -t tmpfs -o size=16k tmpfs "$work/small" || fail "cannot mount a small tmpfs"
  # Three of its four pages taken: one page, 4 KiB, is left for the recording.
  dd if=/dev/zero of="$work/small/filler" bs=4k count=3 2>/dev/null
  (exec "$draw" --record "$work/small/rec.script") 2>"$work/draw.log" &
  started $!
  moves_until "recording to $work/small/rec.script stopped: No space left on device" 2000
  moves 5
  end_draw
  [ $status -eq 1 ] || fail "a recording that stopped on a full disk: status $status"
  [ "$(tail -c 1 "$work/small/rec.script" | od -An -c | tr -d ' ')" = '\n' ] ||
    fail "the recording ends mid-line: $(tail -c 40 "$work/small/rec.script")"
  cp "$work/small/rec.script" "$work/full_disk.script"
  "$replay" "$work/full_disk.script" 2>"$work/replay.log"
  status=$?
  [ $status -eq 2 ] || fail "what the full disk kept does not replay: $status, $(cat "$work/replay.log")"
  umount "$work/small"
fi

# 4. A FIFO whose reader goes away after two lines: "stopped", the window
# stays, status 1 (not killed by SIGPIPE).
mkfifo "$work/pipe"
reader_on "$work/pipe" head -n 2 "$work/head.out"
head_pid=$reader_pid
(exec "$draw" --record "$work/pipe") 2>"$work/draw.log" &
started $!
moves_until "recording to $work/pipe stopped: Broken pipe" 400
wait "$head_pid"
end_draw
[ $status -eq 1 ] || fail "a FIFO whose reader left: status $status"
grep -q '^# A session' "$work/head.out" || fail "the reader got: $(cat "$work/head.out")"

# 5. --record /dev/stdout | head -n 1: the same, through standard output.
(exec "$draw" --record /dev/stdout) 2>"$work/draw.log" > >(head -n 1 >"$work/head1.out") &
started $!
moves_until "recording to /dev/stdout stopped: Broken pipe" 400
end_draw
[ $status -eq 1 ] || fail "--record /dev/stdout | head -n 1: status $status"
grep -q '^# A session' "$work/head1.out" || fail "head got: $(cat "$work/head1.out")"

# 6. A FIFO with a reader that stays: the recording ends with "close", status 0.
mkfifo "$work/kept"
reader_on "$work/kept" cat "$work/kept.script"
cat_pid=$reader_pid
(exec "$draw" --record "$work/kept") 2>"$work/draw.log" &
started $!
moves 10
end_draw
wait "$cat_pid"
[ $status -eq 0 ] || fail "a recording into a FIFO that is read: status $status, $(cat "$work/draw.log")"
[ "$(tail -n 1 "$work/kept.script")" = close ] || fail "no close line: $(tail -n 2 "$work/kept.script")"

# 7. Standard error into a pipe nobody reads, then F12: the screenshot is
# written, its message is lost, the program lives on and ends with status 0.
mkdir "$work/shots"
(exec "$draw" --screenshot-dir "$work/shots") 2> >(exit 0) &
started $!
# The window takes keys once it is set up, which takes a machine its own
# time: F12 again each second until a screenshot is there.
for _ in $(seq 30); do
  xdotool key --window "$win" F12
  for _ in $(seq 10); do ls "$work/shots"/kolvaro-draw-*.png >/dev/null 2>&1 && break 2; sleep 0.1; done
done
ls "$work/shots"/kolvaro-draw-*.png >/dev/null 2>&1 || fail "F12 wrote no screenshot"
moves 3
end_draw
[ $status -eq 0 ] || fail "standard error into a closed pipe and F12: status $status"
echo "record faults: passed"
