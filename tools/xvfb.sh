# An X server of the cross tests' own; sourced by tools/cross_test.sh and
# tools/windows_installer_test.sh.
#
#   kd_xvfb DIR   starts Xvfb (1024 x 768) on a display it picks itself,
#                 sets $xvfb to its process and exports DISPLAY; false if
#                 it did not start (DIR/xvfb.log says why). Servers
#                 starting at the same moment may race for a display, and
#                 the loser ends: then it starts again.

kd_xvfb() {
  local dir=$1 attempt
  for attempt in 1 2 3; do
    rm -f "$dir/display"
    Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
    xvfb=$!
    for _ in $(seq 200); do
      [ -s "$dir/display" ] || ! kill -0 "$xvfb" 2>/dev/null && break
      sleep 0.1
    done
    if [ -s "$dir/display" ] && kill -0 "$xvfb" 2>/dev/null; then
      export DISPLAY=":$(head -n 1 "$dir/display")"
      return 0
    fi
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
    xvfb=""
  done
  return 1
}
