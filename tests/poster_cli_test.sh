#!/usr/bin/env bash
# kolvaro-replay --poster end to end: at the screen's own resolution the
# poster is the screen's diagram area pixel for pixel; the largest width
# gives its full size; widths out of range, a missing -o and a script that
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
  [ $status -eq 2 ] || fail "the poster's replay should end as the replay does (2), not $status"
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
