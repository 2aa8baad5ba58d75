#!/usr/bin/env bash
# The example in docs/SCRIPTS.md is the file examples/first_steps.script, word
# for word, and replays to the end: the program left by "Ende:", status 0.
# So is the one kolvaro-replay's manual page shows as that installed file.
set -u
replay=$1
doc=$2
example=$3
manual=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The indented block that follows the line "Example:".
awk '/^Example/ { on = 1; next }
     on && /^    / { sub(/^    /, ""); print; seen = 1; next }
     on && seen && !/^$/ { exit }' "$doc" > "$work/doc.script"
[ -s "$work/doc.script" ] || fail "no example block in $doc"
diff -u "$example" "$work/doc.script" || fail "the example in $doc differs from $example"
${KD_EMULATOR:+"$KD_EMULATOR"} "$replay" "$work/doc.script" -o "$work/screen.png" 2> "$work/err.txt"
status=$?
[ $status -eq 0 ] || fail "the documented example ends with status $status: $(cat "$work/err.txt")"
if [ -n "$manual" ]; then
  # The lines between .RS and .RE after the page names the installed file.
  awk '/examples\/first_steps\.script/ { named = 1 }
       named && /^\.RS/ { on = 1; next }
       on && /^\.RE/ { exit }
       on { gsub(/\\-/, "-"); print }' "$manual" > "$work/manual.script"
  diff -u "$example" "$work/manual.script" || fail "the example in $manual differs from $example"
fi
echo "doc example: replays to Ende:"
