#!/usr/bin/env bash
# kolvaro-replay --poster end to end: at the screen's own resolution the
# poster is the screen's diagram area pixel for pixel, and holds its script;
# once written the status is 0 though the script left the program waiting;
# the largest width gives its full size; --poster-dpi sets its pHYs (300 by
# default), --poster-accuracy computes at that level whatever the script
# set, --poster-frame gives a larger picture that verifies; widths out of range, a missing -o and a script that
# never gave the program its values are refused, and nothing is written; a
# poster that cannot be written (a missing folder, a full disk) says why,
# gives 1 and leaves what was there.
#   poster_cli_test.sh KOLVARO_REPLAY PNG_COMPARE [quick]
# "quick" leaves out the largest width (the sanitizer build: its 161 million
# pixels take half a minute there). The full disk is a small tmpfs of our
# own in the temporary folder (as root; without root that part is skipped).
set -u
replay=$1 compare=$2 quick=${3:-}
work=$(mktemp -d)
trap 'umount "$work/small" 2>/dev/null; rm -rf --one-file-system "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cd "$work"

# The PNG's width and height from its header.
size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8 }'; }

# The start-up query's answers, then "Berechnen:"; the script then runs out.
query() { printf 'key Return\ntype %s\nkey Return\ntype %s\nkey Return\ntype %s\nkey Return\ntype %s\nkey Return\nclick 567 357\n' "$@"; }

# start end resolution level, the poster's crop of the screen (columns x rows + left + top)
while read -r start end res level crop; do
  query "$start" "$end" "$res" "$level" >"$res.script"
  "$replay" "$res.script" -o "screen-$res.png" 2>/dev/null </dev/null
  [ $? -eq 2 ] || fail "the script for $res should run out"
  "$replay" "$res.script" --poster "$res" -o "poster-$res.png" 2>"err.txt" </dev/null
  status=$?
  [ $status -eq 0 ] || fail "a written poster should give 0 though the script ran out, not $status"
  grep -q "the program waits for more input" err.txt || fail "no word of the script's end: $(cat err.txt)"
  [ "$("$replay" --link "poster-$res.png")" = "$("$replay" --link "$res.script")" ] ||
    fail "poster $res holds another session than its script"
  [ "$(size "poster-$res.png")" = "${crop%%+*}" ] || fail "poster $res is $(size "poster-$res.png")"
  convert "screen-$res.png" -crop "$crop" +repage "crop-$res.png" || fail "no crop"
  "$compare" "crop-$res.png" "poster-$res.png" >compare.txt ||
    fail "poster $res differs from the screen: $(cat compare.txt)"
done <<'CASES'
2.8 4 500 2 500x301+10+100
3.5 4 333 2 334x200+94+201
3 3.9 101 1 102x61+210+340
CASES

# The typical run ends on a zoom: its poster at the largest width.
query 2.8 4 500 1 >level1.script
printf 'move 435 400\npress left\nmove 452 100\nrelease left\nclick 567 357\nclick 567 407\n' >>level1.script
if [ "$quick" != quick ]; then
  "$replay" level1.script --poster 16384 -o big.png 2>err.txt || fail "the largest poster: $(cat err.txt)"
  case "$(size big.png)" in 16384x9831 | 16385x9831) ;; *) fail "the largest poster is $(size big.png)" ;; esac
fi

# The resolution for print: 300 dpi unless asked.
if command -v pngcheck >/dev/null; then
  pngcheck -v poster-500.png | grep -qF "11811x11811 pixels/meter (300 dpi)" ||
    fail "the poster is not 300 dpi: $(pngcheck -v poster-500.png)"
  "$replay" 500.script --poster 500 --poster-dpi 600 -o dpi.png 2>/dev/null || fail "--poster-dpi 600"
  pngcheck -v dpi.png | grep -qF "23622x23622 pixels/meter (600 dpi)" ||
    fail "--poster-dpi 600: $(pngcheck -v dpi.png)"
else
  echo "poster: pngcheck missing, the DPI left unchecked"
fi

# The accuracy asked for, whatever the script set: the level-1 script's
# poster at accuracy 2 is the level-2 script's.
query 2.8 4 500 1 >one.script
"$replay" one.script --poster 500 --poster-accuracy 2 -o asked.png 2>/dev/null || fail "--poster-accuracy 2"
"$replay" one.script --poster 500 -o one.png 2>/dev/null || fail "the level-1 poster"
"$compare" asked.png poster-500.png >compare.txt || fail "--poster-accuracy 2 differs from level 2: $(cat compare.txt)"
"$compare" asked.png one.png >/dev/null && fail "--poster-accuracy 2 drew the script's level 1"

# Framed: larger than the diagram and what its session draws.
"$replay" 500.script --poster 500 --poster-frame --poster-accuracy 3 -o framed.png 2>/dev/null ||
  fail "--poster-frame"
case "$(size framed.png)" in 500x301) fail "the framed poster has no frame" ;; esac
"$replay" --verify framed.png >verify.txt 2>&1 || fail "the framed poster does not verify: $(cat verify.txt)"

for bad in "--poster-dpi 300" "--poster-accuracy 2" "--poster-frame" "--poster 500 --poster-dpi 9" \
  "--poster 500 --poster-accuracy 5" "--poster 500 --poster-accuracy 0"; do
  # shellcheck disable=SC2086
  "$replay" 500.script $bad -o out.png 2>err.txt
  [ $? -eq 2 ] || fail "$bad was taken"
  grep -q "Usage" err.txt || fail "$bad: no usage in $(cat err.txt)"
done
[ -e out.png ] && fail "a refused command line wrote a poster"

for w in 99 16385 0 x12; do
  "$replay" level1.script --poster "$w" -o out.png 2>err.txt
  [ $? -eq 2 ] || fail "--poster $w was taken"
  grep -q "100 to 16384" err.txt || fail "no range in: $(cat err.txt)"
done
"$replay" level1.script --poster 500 2>err.txt
[ $? -eq 2 ] || fail "--poster without -o was taken"
grep -q "needs -o" err.txt || fail "no reason in: $(cat err.txt)"

printf 'key Return\ntype 2.8\nkey Return\n' >short.script
"$replay" short.script --poster 500 -o none.png 2>err.txt
[ $? -eq 1 ] || fail "a poster without the program's values should give 1"
grep -q "no diagram to draw" err.txt || fail "no reason in: $(cat err.txt)"
[ -e none.png ] && fail "a poster was written without a diagram"
[ -z "$(ls | grep part)" ] || fail "a partial file was left: $(ls)"

# A poster that cannot be written: the system's reason, status 1 (though the
# script ended the program by Ende:), nothing left in the folder.
mkdir out
"$replay" level1.script --poster 500 -o out/missing/poster.png 2>err.txt </dev/null
[ $? -eq 1 ] || fail "a poster into a missing folder should give 1"
grep -qF "kolvaro-replay: out/missing/poster.png: cannot write: No such file or directory" err.txt ||
  fail "missing folder: $(cat err.txt)"
[ -z "$(ls -A out)" ] || fail "left in the folder: $(ls -A out)"

# A disk with room for a part of the poster (its 22 KB at 2000 columns on
# 16 KiB), then a full one: the older poster stays whole, nothing is left
# beside it.
if [ "$(id -u)" -eq 0 ]; then
  mkdir small
  mount -t tmpfs -o size=16k tmpfs small || fail "cannot mount a small tmpfs"
  printf 'an older poster' >small/poster.png
  for kib in 0 64; do
    dd if=/dev/zero of=small/filler bs=1k count=$kib 2>/dev/null
    "$replay" level1.script --poster 2000 -o small/poster.png 2>err.txt </dev/null
    [ $? -eq 1 ] || fail "a poster on a disk with a filler of $kib KiB should give 1"
    grep -qF "kolvaro-replay: small/poster.png: cannot write: No space left on device" err.txt ||
      fail "filler $kib KiB: $(cat err.txt)"
    [ "$(cat small/poster.png)" = "an older poster" ] || fail "filler $kib KiB: the older poster was harmed"
    [ "$(ls -A small | tr '\n' ' ')" = "filler poster.png " ] ||
      fail "filler $kib KiB: left on the disk: $(ls -A small)"
  done
  umount small
else
  echo "poster: not root, the full disk skipped"
fi
echo "poster: all checks passed"
