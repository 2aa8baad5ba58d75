#!/usr/bin/env bash
# The replay tool end to end: a script that ends the program, leaving the
# golden screen's very bytes, one that runs out of input, and a program
# without any font.
set -u
replay=$1
example=$2
golden=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$replay" "$example" -o "$work/final.png" || fail "the example script did not end by Ende: ($?)"
[ -s "$work/final.png" ] || fail "no screen written"
cmp -s "$work/final.png" "$golden" || fail "the screen written differs from $golden"

printf 'key Return\ntype 2.8\n' > "$work/short.script"
"$replay" "$work/short.script" 2> "$work/err.txt"
status=$?
[ $status -eq 2 ] || fail "a script that runs out should exit 2, not $status"
grep -q "after line 2" "$work/err.txt" || fail "no script line in: $(cat "$work/err.txt")"

printf 'jump\n' > "$work/bad.script"
"$replay" "$work/bad.script" 2> "$work/err.txt" && fail "a malformed script was accepted"
grep -q "script line 1" "$work/err.txt" || fail "no line in: $(cat "$work/err.txt")"

# Alone in an empty folder the program finds no font: a message and status 1.
mkdir "$work/alone"
cp "$replay" "$work/alone/kolvaro-replay"
(cd "$work/alone" && ./kolvaro-replay "$example") 2> "$work/err.txt"
status=$?
[ $status -eq 1 ] || fail "without fonts the status should be 1, not $status"
grep -q "kolvaro-replay: no font found" "$work/err.txt" || fail "no font message in: $(cat "$work/err.txt")"
echo "replay: all checks passed"
