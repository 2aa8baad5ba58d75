#!/usr/bin/env bash
# Pictures that carry their session, end to end: kolvaro-replay -o writes
# the script into the PNG (valid for pngcheck), the PNG given as the script
# plays it to the same picture, and --verify finds a good picture, names the
# first pixel of one changed, and refuses one without a session or with a
# damaged chunk, pixels it cannot compare, a session that reaches no screen
# (no font) and a script, with the reason and status 1.
#   picture_cli_test.sh KOLVARO_REPLAY EXAMPLE_SCRIPT
set -u
replay=$1 example=$2
work=$(mktemp -d)
trap 'rm -rf --one-file-system "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$work"

# The session chunk of PNG $1: its offset and its whole length.
chunk_of() {
  local at length
  at=$(grep -obUa 'iTXtKolvaro-Draw session' "$1" | head -n 1 | cut -d: -f1)
  [ -n "$at" ] || return 1
  at=$((at - 4))
  length=$(od -An -tu1 -j"$at" -N4 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 }')
  echo "$at $((length + 12))"
}
# PNG $1 with the chunk $2 put before its first IDAT, into $3.
with_chunk() {
  local idat
  idat=$(grep -obUa 'IDAT' "$1" | head -n 1 | cut -d: -f1)
  { head -c $((idat - 4)) "$1" && cat "$2" && tail -c +$((idat - 4 + 1)) "$1"; } >"$3"
}
# Runs --verify on $1, expecting status $2 and the text $3 in what it says.
verdict() {
  "$replay" --verify "$1" >said.txt 2>&1
  local status=$?
  [ $status -eq "$2" ] || fail "--verify $1: status $status, not $2: $(cat said.txt)"
  grep -qF -- "$3" said.txt || fail "--verify $1 says: $(cat said.txt)"
}

"$replay" "$example" -o screen.png || fail "the example did not end by Ende:"
read -r at length <<<"$(chunk_of screen.png)" || fail "the screen holds no session chunk"
if command -v pngcheck >/dev/null; then
  pngcheck -q screen.png || fail "pngcheck refuses the picture"
fi

# The picture as the script: the same picture, the same status.
"$replay" screen.png -o again.png || fail "the picture's session did not end by Ende:"
cmp -s screen.png again.png || fail "the picture's session drew another picture"

verdict screen.png 0 "verified: the picture is what its session draws"
[ "$(cat said.txt)" = "verified: the picture is what its session draws" ] || fail "said: $(cat said.txt)"

# A session that steps back (here before any diagram, where it does
# nothing) verifies as kolvaro-replay plays it.
{ echo back; cat "$example"; } >stepped.script
"$replay" stepped.script -o stepped.png || fail "the stepped session did not end by Ende:"
verdict stepped.png 0 "verified: the picture is what its session draws"

# One pixel changed (by ImageMagick, which drops our chunk: put back).
tail -c +$((at + 1)) screen.png | head -c "$length" >chunk.bin
if command -v convert >/dev/null; then
  convert screen.png -fill '#FFFFFF' -draw 'point 5,7' png8:changed-bare.png || fail "convert"
  with_chunk changed-bare.png chunk.bin changed.png
  verdict changed.png 1 "changed.png: pixel (5, 7) differs: the picture has colour 15, its session draws colour"
  verdict changed-bare.png 1 "changed-bare.png: the picture holds no session (no 'Kolvaro-Draw session' chunk)"
else
  echo "picture: ImageMagick missing, the changed pixel left unchecked"
fi

# Pixels that cannot be compared: a colour outside the palette, an
# interlaced picture, broken pixel data (a byte of the first IDAT changed).
if command -v convert >/dev/null; then
  convert screen.png -fill '#123456' -draw 'point 5,7' png24:foreign-bare.png || fail "convert"
  with_chunk foreign-bare.png chunk.bin foreign.png
  verdict foreign.png 1 "foreign.png: pixel (5, 7) has a colour outside the 16-colour palette"
  convert screen.png -interlace PNG png8:interlaced-bare.png || fail "convert"
  with_chunk interlaced-bare.png chunk.bin interlaced.png
  verdict interlaced.png 1 "interlaced.png: not a readable PNG: an interlaced PNG"
fi
idat=$(grep -obUa 'IDAT' screen.png | head -n 1 | cut -d: -f1)
cp screen.png pixels.png
printf '\x55' | dd of=pixels.png bs=1 seek=$((idat + 100)) conv=notrunc 2>/dev/null
verdict pixels.png 1 "pixels.png: not a readable PNG: "

# Without a font the session reaches no screen.
mkdir alone
cp "$replay" alone/
(cd alone && ./"$(basename "$replay")" --verify ../screen.png) >said.txt 2>&1
[ $? -eq 1 ] || fail "--verify without a font: not 1: $(cat said.txt)"
grep -qF "screen.png: its session does not reach a screen: the program could not start" said.txt ||
  fail "--verify without a font says: $(cat said.txt)"

# A byte of the chunk's compressed text changed.
cp screen.png damaged.png
printf '\x00' | dd of=damaged.png bs=1 seek=$((at + 40)) conv=notrunc 2>/dev/null
verdict damaged.png 1 "damaged.png: the 'Kolvaro-Draw session' chunk is damaged: its CRC does not match"
"$replay" damaged.png -o out.png 2>said.txt
[ $? -eq 1 ] || fail "a damaged chunk was played"
grep -qF "damaged.png: the 'Kolvaro-Draw session' chunk is damaged" said.txt || fail "played: $(cat said.txt)"
[ -e out.png ] && fail "a damaged chunk gave a picture"

# A chunk, CRC right, whose script is malformed: its line is named, as for
# a script file, when it is played and when it is verified. (gzip's trailer
# holds the CRC-32 of what it compressed, little-endian.)
itxt() {
  local data=$1 crc
  crc=$(printf 'iTXt%b' "$data" | gzip -c | tail -c 8 | head -c 4 | od -An -tx1 |
    awk '{ print "\\x" $4 "\\x" $3 "\\x" $2 "\\x" $1 }')
  printf "%b" "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' 0 0 0 "$(printf '%b' "$data" | wc -c)")"
  printf 'iTXt%b' "$data"
  printf '%b' "$crc"
}
kd_bare() { # $1 without its session chunk, into $2
  { head -c "$at" "$1" && tail -c +$((at + length + 1)) "$1"; } >"$2"
}
kd_bare screen.png bare.png
itxt 'Kolvaro-Draw session\0\0\0\0\0key Return\nkey NoSuchKey\n' >malformed.bin
with_chunk bare.png malformed.bin malformed.png
if command -v pngcheck >/dev/null; then
  pngcheck -q malformed.png || fail "the hand-made chunk is not valid: $(pngcheck malformed.png)"
fi
"$replay" malformed.png -o out.png 2>said.txt
[ $? -eq 1 ] || fail "a malformed session was played"
grep -qF "kolvaro-replay: malformed.png: its session: script line 2: unknown key 'NoSuchKey'" said.txt ||
  fail "a malformed session played says: $(cat said.txt)"
[ -e out.png ] && fail "a malformed session gave a picture"
verdict malformed.png 1 "kolvaro-replay: malformed.png: its session: script line 2: unknown key 'NoSuchKey'"

verdict "$example" 1 "not a PNG file"
"$replay" --verify screen.png -o out.png 2>said.txt
[ $? -eq 2 ] || fail "--verify with -o was taken"
echo "picture: all checks passed"
