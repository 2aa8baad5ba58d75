#!/usr/bin/env bash
# CPU time an idle program uses: kolvaro-draw under Xvfb, brought to its
# menu with a diagram shown, then left alone for 10 seconds. A measurement,
# not a test.   bench/idle_cpu.sh [build/src/kolvaro-draw]
set -eu
draw=${1:-build/src/kolvaro-draw}
draw=$(realpath "$draw")
display=$(mktemp)
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$display" >/dev/null 2>&1 &
xvfb=$!
pid=""
trap 'kill $pid $xvfb 2>/dev/null; rm -f "$display"' EXIT
for _ in $(seq 100); do [ -s "$display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n 1 "$display")"
"$draw" &
pid=$!
win=$(timeout 10 xdotool search --sync --name "Kolvaro-Draw 1.0" | head -n 1)
xdotool mousemove --window "$win" 630 470
xdotool key Return; xdotool type 2.8; xdotool key Return; xdotool type 4; xdotool key Return
xdotool type 500; xdotool key Return; xdotool type 1; xdotool key Return
xdotool key Tab Tab Tab Return
sleep 2
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(cpu)
sleep 10
after=$(cpu)
echo "idle menu loop: $(( (after - before) * 1000 / ticks )) ms of CPU in 10 s" \
  "($(awk -v t=$(( after - before )) -v k="$ticks" 'BEGIN { printf "%.2f", t / k / 10 * 100 }') % of one core)"
