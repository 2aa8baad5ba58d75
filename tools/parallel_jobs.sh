# Runs the cross tests' programs side by side; sourced by tools/cross_test.sh
# and tools/windows_test.sh, which set $jobs and $logs before the first launch.
#
#   launch NAME COMMAND...   runs COMMAND in the background, at most $jobs at
#                            once; its output goes to $logs/NAME.log and its
#                            status to $logs/NAME.status

launch() {
  local name=$1
  shift
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  (
    set +e
    "$@" >"$logs/$name.log" 2>&1
    echo $? >"$logs/$name.status"
  ) &
}
