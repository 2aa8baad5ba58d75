# Sourced by the window tests after "set -u". Gives a fresh folder $work,
# removed at exit together with the program ($draw_pid), the window manager
# ($wm_pid) and the X server ($xvfb_pid) a test started; fail MESSAGE, which
# keeps the pictures, logs and scripts in ${KD_E2E_KEEP:-/tmp}/kd-e2e-TEST;
# start_xvfb SIZE and start_wm. The home folder is one of $work's, so a
# screenshot never lands in the machine's own.
# KD_EMULATOR, when set, runs the programs (Wine for the Windows build).
work=$(mktemp -d)
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_STATE_HOME  # kept sessions go to $HOME/.local/state
mkdir -p "$HOME"
xvfb_pid="" wm_pid="" draw_pid=""
e2e_cleanup() {
  [ -n "$draw_pid" ] && { kill -9 "$draw_pid" && wait "$draw_pid"; } 2>/dev/null
  [ -n "$wm_pid" ] && { kill "$wm_pid" && wait "$wm_pid"; } 2>/dev/null
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" && wait "$xvfb_pid"; } 2>/dev/null
  rm -rf "$work"
}
trap e2e_cleanup EXIT

fail() {
  local keep="${KD_E2E_KEEP:-/tmp}/kd-e2e-$(basename "$0" .sh)${case:+-$case}"
  mkdir -p "$keep"
  cp "$work"/*.png "$work"/*.log "$work"/*.script "$keep/" 2>/dev/null
  echo "FAIL: $* (files in $keep)"
  exit 1
}

# Starts an X server of that screen size (e.g. 1024x768) on a display it
# picks itself, so tests may run side by side, and exports DISPLAY. Servers
# starting at the same moment can race for a display, and the loser ends:
# then it starts again. Without -noreset the server resets whenever its last
# client leaves (xdotool's check, or a program the test ended), and a
# program that connects meanwhile is turned away.
start_xvfb() {
  local attempt
  for attempt in 1 2 3; do
    rm -f "$work/display"
    Xvfb -displayfd 3 -noreset -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 400); do
      [ -s "$work/display" ] || ! kill -0 "$xvfb_pid" 2>/dev/null && break
      sleep 0.05
    done
    if [ -s "$work/display" ]; then
      export DISPLAY=":$(head -n 1 "$work/display")"
      for _ in $(seq 200); do
        kill -0 "$xvfb_pid" 2>/dev/null || break
        xdotool getmouselocation >/dev/null 2>&1 && sleep 0.2 && kill -0 "$xvfb_pid" 2>/dev/null &&
          return 0
        sleep 0.1
      done
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
  done
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
}

# Starts a window manager (evilwm) on the display and waits until it is up
# (up to 30 s); false if it is not. SDL looks for one only when the program
# starts.
start_wm() {
  evilwm -fn fixed >"$work/wm.log" 2>&1 &
  wm_pid=$!
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.1
  done
  return 1
}

# The user's pictures folder as this system has it, and a file's name as
# the program spells it: an emulator of another system (tools/wine_run.sh)
# answers both; one of another CPU (QEMU) refuses, and they are as here.
pictures_folder() {
  [ -n "${KD_EMULATOR:-}" ] && "$KD_EMULATOR" --pictures 2>/dev/null || echo "$HOME/Pictures"
}
shown_name() {
  [ -n "${KD_EMULATOR:-}" ] && "$KD_EMULATOR" --shown "$1" 2>/dev/null || echo "$1"
}
# Where the program keeps its session: in %LOCALAPPDATA%\Kolvaro-Draw as an
# emulator of Windows has it, else in the default state folder.
kept_session() {
  local appdata
  if [ -n "${KD_EMULATOR:-}" ] && appdata=$("$KD_EMULATOR" --local-app-data 2>/dev/null); then
    echo "$appdata/Kolvaro-Draw/session.script"
  else
    echo "$HOME/.local/state/kolvaro-draw/session.script"
  fi
}

# window_shows SCRIPT WHAT [CROP]: waits until the window (or its part CROP,
# WxH+X+Y) shows, pixel for pixel, what SCRIPT replays to; the window
# catches up when a diagram is done. The replay must wait for more input.
# Needs $replay, $compare and $win.
window_shows() {
  local script=$1 what=$2 crop=${3:-} status
  for _ in $(seq 120); do
    # A recording may grow meanwhile: replay it as it stands.
    cp "$script" "$work/prefix.script"
    ${KD_EMULATOR:+"$KD_EMULATOR"} "$replay" "$work/prefix.script" -o "$work/expected.png" 2>"$work/replay.log"
    status=$?
    [ $status -eq 2 ] ||
      fail "the replay ($what) should wait for more input, status $status: $(cat "$work/replay.log")"
    if import -window "$win" "$work/window.png" 2>/dev/null &&
      convert "$work/window.png" ${crop:+-crop "$crop" +repage} "$work/actual.png" &&
      "$compare" "$work/expected.png" "$work/actual.png" >"$work/compare.log" 2>&1; then
      return 0
    fi
    sleep 0.25
  done
  fail "window and replay differ ($what): $(cat "$work/compare.log")"
}

# Sets $win to the program's window once it is there (up to 30 s). SDL may
# replace its first X window by another while it sets up the renderer, and
# a search can fail while some window goes away: so the window must still be
# the one found a moment later.
find_window() {
  local found
  win=""
  for _ in $(seq 300); do
    found=$(xdotool search --name "Kolvaro-Draw 1.0" 2>/dev/null | tail -n 1)
    if [ -n "$found" ] && [ "$found" = "$win" ] && xdotool getwindowgeometry "$win" >/dev/null 2>&1; then
      return 0
    fi
    win=$found
    kill -0 "$draw_pid" 2>/dev/null || break
    sleep 0.2
  done
  fail "no window: $(cat "$work/draw.log")"
}

# start_draw ARGS...: starts the program in $work with these arguments, its
# errors in draw.log, and waits for its window ($draw_pid, $win).
start_draw() {
  (cd "$work" && exec ${KD_EMULATOR:+"$KD_EMULATOR"} "$draw" "$@") 2>"$work/draw.log" &
  draw_pid=$!
  find_window
}

# ends_with_0 WHAT: waits (up to 30 s) for the program to end, asked to by
# WHAT, and fails unless it ended with status 0.
ends_with_0() {
  local status
  for _ in $(seq 300); do kill -0 "$draw_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$draw_pid" 2>/dev/null && fail "the program did not end ($1)"
  wait "$draw_pid"
  status=$?
  draw_pid=""
  [ $status -eq 0 ] || fail "exit status $status ($1): $(cat "$work/draw.log")"
}

# Real input to the window ($win), a moment apart, for the tests that
# drive it by hand.
step() { "$@"; sleep 0.05; }
point() { step xdotool mousemove --window "$win" "$1" "$2"; }
click() { point "$1" "$2"; step xdotool click 1; }
# From the title page: the start-up query by the keys (2.8 to 4, 500
# wide, accuracy 2), then "Berechnen:" by Tab and Return.
first_diagram_by_keys() {
  point 630 470
  step xdotool key Return
  step xdotool type --delay 20 2.8
  step xdotool key Return
  step xdotool type --delay 20 4
  step xdotool key Return
  step xdotool type --delay 20 500
  step xdotool key Return
  step xdotool type --delay 20 2
  step xdotool key Return
  step xdotool key Tab Tab Tab Return
}
