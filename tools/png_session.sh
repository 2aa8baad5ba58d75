# Sourced by the tests that hold the replay's pictures against the golden
# screens, which carry no session: the picture without its session chunk.
#
#   kd_without_session IN.png OUT.png
# Copies IN to OUT without its "Kolvaro-Draw session" iTXt chunk (length,
# type, data and CRC); fails, writing nothing, when IN holds none.
kd_without_session() {
  local at length
  at=$(grep -obUa 'iTXtKolvaro-Draw session' "$1" | head -n 1 | cut -d: -f1)
  [ -n "$at" ] || return 1
  at=$((at - 4))
  length=$(od -An -tu1 -j"$at" -N4 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 }')
  { head -c "$at" "$1" && tail -c +$((at + 12 + length + 1)) "$1"; } >"$2"
}

# Is IN, without its session chunk, GOLDEN byte for byte?
#   kd_same_but_session IN.png GOLDEN.png
kd_same_but_session() {
  local bare
  bare=$(mktemp) || return 1
  kd_without_session "$1" "$bare" && cmp -s "$bare" "$2"
  local status=$?
  rm -f "$bare"
  return $status
}
