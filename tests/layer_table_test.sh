#!/usr/bin/env bash
# The table docs/ARCHITECTURE.md opens with is the layer check's own: the
# same folders, bottom up in the same order, each with the same folders it
# may include (the backquoted names of its last column, in the script's
# order). A change on one side alone fails here.
#   layer_table_test.sh CHECK_LAYERS ARCHITECTURE_MD
set -u
check=$1
doc=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" --table >"$work/raw" || { echo "FAIL: $check --table failed"; exit 1; }
sed 's/ *$//' "$work/raw" >"$work/script"

# The first table of the document, before its first section: rows of
# | `src/FOLDER/` | what it holds | `src/A/`, `src/B/` ... | as "FOLDER: A B".
awk -F'|' '
  /^## / { exit }
  /^\|/ { seen = 1
          if ($2 ~ /^ *folder *$/ || $2 ~ /^-+$/) next
          folder = $2; gsub(/^ *`src\/|\/` *$/, "", folder)
          line = folder ":"; rest = $4
          while (match(rest, /`[^`]*`/)) {
            name = substr(rest, RSTART + 1, RLENGTH - 2); rest = substr(rest, RSTART + RLENGTH)
            sub(/^src\//, "", name); sub(/\/$/, "", name); line = line " " name
          }
          print line; next }
  seen { exit }
' "$doc" >"$work/doc"

if ! diff -u --label "tools/check_layers.sh --table" --label "the table opening $doc" \
  "$work/script" "$work/doc"; then
  echo "FAIL: docs/ARCHITECTURE.md's folder table and tools/check_layers.sh differ (above); change both together"
  exit 1
fi
echo "the folder table matches the layer check ($(wc -l <"$work/script") folders)"
