#!/usr/bin/env bash
# Measures what a new user waits for: from `git clone` to the program's first
# window on a fresh Debian machine. The machine is a copy of the cached
# minimal bookworm root (tools/clean_root.sh) with git added; inside it, by
# chroot, with a clean environment (nothing of the caller's, TMPDIR say,
# leaks in), the repository is cloned and ./run.sh started, showing on an
# Xvfb server of the host. Prints the seconds until the window is mapped.
#   bench/first_window.sh [REPO [REF]]    (as root; default: this repository, HEAD)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
repo=${1:-$here}
ref=${2:-HEAD}
source "$here/tools/clean_root.sh"
kd_clean_root base

work=$(mktemp -d "${TMPDIR:-/tmp}/kd-first-window.XXXXXX")
root="$work/root"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  kd_root_remove "$root" && rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

cp -a "$base" "$root"
kd_root_mount "$root"
# git is what the user already has; it is not part of the wait.
kd_in_root "$root" DEBIAN_FRONTEND=noninteractive apt-get -q update >/dev/null
kd_in_root "$root" DEBIAN_FRONTEND=noninteractive apt-get -q install -y --no-install-recommends \
  git ca-certificates >/dev/null
installed() { kd_in_root "$root" dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii'; }
before=$(installed)
git clone -q --bare "$repo" "$root/srv/repo.git"
git -C "$root/srv/repo.git" update-ref refs/heads/measured "$(git -C "$repo" rev-parse "$ref")"
git -C "$root/srv/repo.git" symbolic-ref HEAD refs/heads/measured

kd_start_xvfb $((60 + RANDOM % 200)) 1920x1080x24
xvfb_pid=$KD_XVFB_PID
display=$KD_XVFB_DISPLAY
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"

start=$(date +%s.%N)
# Each line of the log carries the seconds since the start, so the wait can
# be split into installing, building and opening.
kd_in_root "$root" DISPLAY="$display" bash -c \
  'cd /root && git clone -q /srv/repo.git kolvaro-draw && cd kolvaro-draw && ./run.sh' 2>&1 |
  while IFS= read -r line; do
    awk -v a="$start" -v b="$(date +%s.%N)" -v l="$line" 'BEGIN { printf "%7.1f %s\n", b - a, l }'
  done >"$work/run.log" &
run_pid=$!
seen=
# However slow the machine, a new user would have given up after 15 minutes.
deadline=$((SECONDS + 900))
while kill -0 "$run_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do
  if DISPLAY=$display xdotool search --onlyvisible --name 'Kolvaro-Draw' >/dev/null 2>&1; then
    seen=$(date +%s.%N)
    break
  fi
  sleep 0.2
done
# The program, or whatever still runs when time is up, inside this root only.
kd_root_kill "$root"
wait "$run_pid" 2>/dev/null || true
# KD_FIRST_WINDOW_LOG keeps the timed log of the run for a closer look.
[ -n "${KD_FIRST_WINDOW_LOG:-}" ] && cp "$work/run.log" "$KD_FIRST_WINDOW_LOG"
if [ -z "$seen" ]; then
  tail -n 30 "$work/run.log"
  echo "no window appeared" >&2
  exit 1
fi
packages=$(installed)
# The build starts with ninja's first step.
built=$(awk '$2 ~ /^\[1\// { print $1; exit }' "$work/run.log")
awk -v a="$start" -v b="$seen" -v p="$packages" -v n="$before" -v c="$(nproc)" -v m="${built:-0}" 'BEGIN {
  printf "clone to first window: %.0f s (until the build starts: %.0f s; %d packages in the root afterwards, %d of them installed by run.sh; %d cores)\n", b - a, m, p, p - n, c }'
