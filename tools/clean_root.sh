# Clean minimal Debian roots (bookworm, trixie) for install tests and
# measurements, and an X server for programs inside them; sourced. A root is
# made once with debootstrap (about a minute, most of it download) and kept
# outside the repository, so every later run and every fresh clone reuses
# it. Nobody writes into a cached root: callers copy it.
#   KD_ROOT_CACHE  the folder that keeps them (default /var/cache/kolvaro-draw)

# Sets the variable named by $1 to the cached root of Debian release $2
# (default bookworm), making it when absent.
kd_clean_root() {
  local cache=${KD_ROOT_CACHE:-/var/cache/kolvaro-draw} suite=${2:-bookworm}
  local root="$cache/$suite-root"
  if [ ! -x "$root/usr/bin/apt-get" ]; then
    mkdir -p "$cache"
    rm -rf "$root.tmp"
    echo "Making a minimal $suite root in $root (once)"
    local start=$SECONDS
    debootstrap --variant=minbase "$suite" "$root.tmp" http://deb.debian.org/debian >"$cache/debootstrap-$suite.log" 2>&1 ||
      { tail -n 20 "$cache/debootstrap-$suite.log"; return 1; }
    mv "$root.tmp" "$root"
    echo "debootstrap took $((SECONDS - start)) s"
  fi
  printf -v "$1" '%s' "$root"
}

# The file systems a package manager and a program need inside a root.
kd_root_mount() {
  local root=$1
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  mount -t proc proc "$root/proc"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
}

kd_root_unmount() {
  local root=$1 m
  for m in tmp/.X11-unix dev/pts dev proc; do
    # A process still running inside keeps a mount busy: detach it lazily,
    # so it is out of the tree before anything is removed.
    if mountpoint -q "$root/$m" 2>/dev/null; then
      umount "$root/$m" 2>/dev/null || umount -l "$root/$m"
    fi
  done
  return 0
}

# Runs a command inside a root with a clean environment: nothing of the
# caller's (TMPDIR, a locale, proxies) leaks in, so a package's scripts there
# see what they would on a fresh machine.
#   kd_in_root ROOT [NAME=VALUE...] COMMAND [ARG...]
kd_in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"
}

# Ends every process running inside a root (only ours run there), by id.
kd_root_kill() {
  local root=$1 p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill "${p#/proc/}" 2>/dev/null
  done
  return 0
}

# Removes a copied root, but never while anything is still mounted in it.
kd_root_remove() {
  local root=$1
  [ -d "$root" ] || return 0
  kd_root_kill "$root"
  kd_root_unmount "$root"
  if grep -q " $root/" /proc/mounts; then
    echo "still mounted in $root; left in place" >&2
    return 1
  fi
  rm -rf --one-file-system "$root"
}

# Starts Xvfb on a free display from $1 up, for programs inside a root to
# show on (bind /tmp/.X11-unix into it); sets KD_XVFB_DISPLAY and
# KD_XVFB_PID.
kd_start_xvfb() {
  local n=$1 size=${2:-1280x1024x24}
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  # -noreset: else the server resets as each xdotool poll leaves, and a
  # program connecting meanwhile is turned away.
  Xvfb ":$n" -noreset -screen 0 "$size" -nolisten tcp >/dev/null 2>&1 &
  KD_XVFB_PID=$!
  KD_XVFB_DISPLAY=:$n
  for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.1; done
  echo "Xvfb did not start on :$n" >&2
  return 1
}

# Sets the variable named by $1 to a cached root of Debian release $2 named
# $3, with the packages $4... (and what they depend on) installed by
# debootstrap. It is made once, and made anew only when its release or
# package list changes (the list is kept in the root's /.kd-packages). Such a
# root is a toolchain used in place, not copied: a caller holds a shared lock
# on $KD_ROOT_CACHE/$3.lock (kd_root_lock) while it runs in it, so the root
# is never replaced under it.
kd_package_root() {
  local var=$1 suite=$2 name=$3
  shift 3
  local cache=${KD_ROOT_CACHE:-/var/cache/kolvaro-draw}
  local root="$cache/$name-root" want="$suite $*" lock
  mkdir -p "$cache" || return 1
  exec {lock}>"$cache/$name.lock"
  flock -x "$lock"
  if [ "$(cat "$root/.kd-packages" 2>/dev/null)" != "$want" ]; then
    echo "Making a $suite root with $* in $root (once; about a minute)"
    local start=$SECONDS log="$cache/debootstrap-$name.log"
    kd_root_remove "$root.tmp" || { exec {lock}>&-; return 1; }
    # In a mount namespace of its own, so the /proc it mounts in the new
    # root never shows in the machine's mount table.
    if ! unshare -m --propagation private debootstrap --variant=minbase --include="$(IFS=,; echo "$*")" "$suite" "$root.tmp" \
      http://deb.debian.org/debian >"$log" 2>&1; then
      tail -n 20 "$log"
      exec {lock}>&-
      return 1
    fi
    # apt's downloaded packages are not needed once installed.
    rm -f "$root.tmp"/var/cache/apt/archives/*.deb
    echo "$want" >"$root.tmp/.kd-packages"
    kd_root_remove "$root" || { exec {lock}>&-; return 1; }
    mv "$root.tmp" "$root"
    echo "The $suite root took $((SECONDS - start)) s, $(du -sm "$root" | cut -f1) MB"
  fi
  exec {lock}>&-
  printf -v "$var" '%s' "$root"
}

# Runs COMMAND with a shared lock on the package root NAME: kd_package_root
# waits for it before it replaces that root.
#   kd_root_lock NAME COMMAND [ARG...]
kd_root_lock() {
  local cache=${KD_ROOT_CACHE:-/var/cache/kolvaro-draw} name=$1
  shift
  flock -s "$cache/$name.lock" "$@"
}
