#!/usr/bin/env bash
# The replay tool end to end: a script that ends the program, leaving the
# golden screen's very bytes with the script in its session chunk, one that
# runs out of input, and a program
# without any font; scripts that are not files or too large, and -o names
# that cannot take the picture (a full device, a full disk, a FIFO nobody
# reads), which must be left as they were. Device nodes and the small disk
# are our own, in the temporary folder (as root; without root those parts
# are skipped).
# KD_EMULATOR, when set, runs the replay (Wine for the Windows build);
# there the parts that need POSIX's device nodes, FIFOs and mounts are left
# out.
set -u
replay=$1
example=$2
golden=$3
work=$(mktemp -d)
trap 'umount "$work/small" 2>/dev/null; rm -rf --one-file-system "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { ${KD_EMULATOR:+"$KD_EMULATOR"} "$@"; }
# kd_without_session and kd_same_but_session.
source "$(dirname "$0")/../tools/png_session.sh"
# The session PNG $1 holds is the script $2, byte for byte: the links made of both agree.
holds() { [ "$(run "$replay" --link "$1")" = "$(run "$replay" --link "$2")" ]; }

run "$replay" "$example" -o "$work/final.png" || fail "the example script did not end by Ende: ($?)"
[ -s "$work/final.png" ] || fail "no screen written"
kd_without_session "$work/final.png" "$work/bare.png" || fail "the screen holds no session"
cmp -s "$work/bare.png" "$golden" || fail "the screen written differs from $golden"
holds "$work/final.png" "$example" || fail "the screen holds another session than its script"

printf 'key Return\ntype 2.8\n' > "$work/short.script"
run "$replay" "$work/short.script" 2> "$work/err.txt"
status=$?
[ $status -eq 2 ] || fail "a script that runs out should exit 2, not $status"
grep -q "after line 2" "$work/err.txt" || fail "no script line in: $(cat "$work/err.txt")"

printf 'jump\n' > "$work/bad.script"
run "$replay" "$work/bad.script" 2> "$work/err.txt" && fail "a malformed script was accepted"
grep -q "script line 1" "$work/err.txt" || fail "no line in: $(cat "$work/err.txt")"

# Alone in an empty folder the program finds no font: a message and status 1.
mkdir "$work/alone"
alone=$work/alone/$(basename "$replay")
cp "$replay" "$alone"
(cd "$work/alone" && run "$alone" "$example" -o screen.png) 2> "$work/err.txt"
status=$?
[ $status -eq 1 ] || fail "without fonts the status should be 1, not $status"
grep -q "kolvaro-replay: no font found" "$work/err.txt" || fail "no font message in: $(cat "$work/err.txt")"
[ -e "$work/alone/screen.png" ] && fail "a program that could not start wrote a PNG"

# "-" is standard input.
run "$replay" - -o "$work/stdin.png" < "$example" || fail "the script from standard input failed ($?)"
kd_same_but_session "$work/stdin.png" "$golden" || fail "the script from standard input drew another screen"

# The example with an old Mac editor's line ends (lone CRs) draws the same
# screen; saved as UTF-16 it is named as such.
tr '\n' '\r' < "$example" > "$work/cr.script"
run "$replay" "$work/cr.script" -o "$work/cr.png" || fail "the example with CR line ends failed ($?)"
kd_same_but_session "$work/cr.png" "$golden" || fail "the example with CR line ends drew another screen"
iconv -f UTF-8 -t UTF-16 < "$example" > "$work/utf16.script"
run "$replay" "$work/utf16.script" 2> "$work/err.txt" && fail "a UTF-16 script was accepted"
grep -q "looks like UTF-16; save it as UTF-8" "$work/err.txt" || fail "UTF-16 not named: $(cat "$work/err.txt")"

if [ -n "${KD_EMULATOR:-}" ]; then
  echo "replay: all checks passed (device nodes, FIFOs and the small disk are POSIX's: left out)"
  exit 0
fi

root=$([ "$(id -u)" -eq 0 ] && echo yes)
[ -n "$root" ] || echo "replay: not root, device nodes and the small disk skipped"

# A script that cannot be read: the reason, status 1, no PNG.
mkdir "$work/folder"
truncate -s $((64 * 1024 * 1024 + 1)) "$work/huge.script"
reads="folder|not a regular file but a directory
none.script|cannot be opened: No such file or directory
huge.script|too large: scripts are read up to 64 MiB"
if [ -n "$root" ]; then
  mknod "$work/null" c 1 3
  mknod "$work/zero" c 1 5
  reads="$reads
null|not a regular file but a device
zero|not a regular file but a device"
fi
while IFS='|' read -r name why; do
  rm -f "$work/out.png"
  "$replay" "$work/$name" -o "$work/out.png" 2> "$work/err.txt"
  status=$?
  [ $status -eq 1 ] || fail "$name as the script: status $status, not 1"
  grep -qF "kolvaro-replay: $work/$name: $why" "$work/err.txt" || fail "$name: $(cat "$work/err.txt")"
  [ -e "$work/out.png" ] && fail "$name as the script wrote a PNG"
done <<<"$reads"
if [ -n "$root" ]; then
  # An endless standard input stops at the cap.
  "$replay" - < "$work/zero" 2> "$work/err.txt" && fail "an endless standard input was accepted"
  grep -qF "standard input: too large" "$work/err.txt" || fail "endless input: $(cat "$work/err.txt")"
fi

# -o names that cannot take the picture keep what they were; the reason is said.
mkfifo "$work/fifo"
outs="fifo|cannot write: No such device or address (a FIFO nobody reads)|p
folder|cannot write: Is a directory|d"
if [ -n "$root" ]; then
  mknod "$work/full" c 1 7  # the numbers of /dev/full
  outs="$outs
full|cannot write: No space left on device|c"
fi
while IFS='|' read -r name why kind; do
  "$replay" "$example" -o "$work/$name" 2> "$work/err.txt"
  status=$?
  [ $status -eq 1 ] || fail "-o $name: status $status, not 1"
  grep -qF "kolvaro-replay: $work/$name: $why" "$work/err.txt" || fail "-o $name: $(cat "$work/err.txt")"
  [ -"$kind" "$work/$name" ] || fail "-o $name: it is gone or changed"
done <<<"$outs"

# A full disk: the picture that was there stays whole, nothing is left beside it.
if [ -n "$root" ]; then
  mkdir "$work/small"
  mount -t tmpfs -o size=16k tmpfs "$work/small" || fail "cannot mount a small tmpfs"
  printf 'an older picture' > "$work/small/screen.png"
  dd if=/dev/zero of="$work/small/filler" bs=1k count=64 2>/dev/null
  "$replay" "$example" -o "$work/small/screen.png" 2> "$work/err.txt"
  status=$?
  [ $status -eq 1 ] || fail "-o on a full disk: status $status, not 1"
  grep -qF "cannot write: No space left on device" "$work/err.txt" || fail "full disk: $(cat "$work/err.txt")"
  [ "$(cat "$work/small/screen.png")" = "an older picture" ] || fail "the older picture was harmed"
  [ "$(ls -A "$work/small" | tr '\n' ' ')" = "filler screen.png " ] ||
    fail "left on the full disk: $(ls -A "$work/small")"
  umount "$work/small"
fi
echo "replay: all checks passed"
