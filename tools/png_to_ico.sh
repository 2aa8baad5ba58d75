#!/usr/bin/env bash
# Packs square PNG pictures into one Windows icon file, each kept as PNG
# (as Windows reads them since Vista):
#   png_to_ico.sh OUT.ico PNG...
set -euo pipefail
out=$1
shift
# Little-endian bytes of a number, as printf escapes.
le() {
  local value=$1 count=$2 i s=""
  for ((i = 0; i < count; i++)); do
    s+=$(printf '\\%03o' $(((value >> (8 * i)) & 255)))
  done
  printf '%s' "$s"
}
{
  printf "$(le 0 2)$(le 1 2)$(le $# 2)"
  offset=$((6 + 16 * $#))
  for png in "$@"; do
    # The width from the PNG's header (IHDR, bytes 16 to 19, big-endian).
    width=$(od -An -tu1 -j16 -N4 "$png" | awk '{ print ($1 * 16777216) + ($2 * 65536) + ($3 * 256) + $4 }')
    size=$(stat -c %s "$png")
    side=$((width >= 256 ? 0 : width))
    printf "$(le $side 1)$(le $side 1)$(le 0 1)$(le 0 1)$(le 1 2)$(le 32 2)$(le "$size" 4)$(le $offset 4)"
    offset=$((offset + size))
  done
  cat "$@"
} >"$out"
