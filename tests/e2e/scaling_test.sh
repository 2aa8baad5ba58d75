#!/usr/bin/env bash
# --scaling on the window's pixels, on an X server without a window manager.
# In a window of 1000 x 750 (1.5625 times the screen) integer scaling
# letterboxes the picture at 1x, sharp fills the window, aspect kept: it is
# then the picture scaled smoothly to 1000 x 750, and the pointer still lands
# on the screen's pixels. At a whole multiple (1280 x 960) sharp gives the
# very pixels of integer scaling. In full screen on 1920 x 1080 it is 2x,
# then smoothly to 1440 x 1080 between black sides.
#   scaling_test.sh KOLVARO_DRAW KOLVARO_REPLAY PNG_COMPARE
set -u
draw=$1 replay=$2 compare=$3
source "$(dirname "$0")/window_common.sh"
start_xvfb 1920x1080

# The title screen, as the replay draws it, at 1x, 2x and smoothly at 1000 x 750.
echo "# the title, waiting for a key" >"$work/title.script"
"$replay" "$work/title.script" -o "$work/title.png" 2>/dev/null
[ $? -eq 2 ] || fail "the replay of the title should wait for a key"
convert "$work/title.png" -sample 200% "$work/title-2x.png"
convert "$work/title.png" -filter Triangle -resize '1000x750!' "$work/title-smooth.png"

stop_draw() { kill "$draw_pid" 2>/dev/null && wait "$draw_pid" 2>/dev/null; draw_pid=""; }
geometry() { xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p'; }
# shot NAME: the window as NAME.png once it has drawn, however long that
# takes: not all black, and the same in two pictures a quarter second apart.
shot() {
  local previous="" now
  for _ in $(seq 120); do
    sleep 0.25
    import -window "$win" "$work/$1.png" 2>/dev/null || continue
    now=$(md5sum <"$work/$1.png")
    [ "$now" = "$previous" ] && [ "$(convert "$work/$1.png" -format '%[max]' info:)" != 0 ] && return 0
    previous=$now
  done
  fail "no settled picture of the window ($1)"
}
# How far the window's picture is from the smooth scaling (RMSE, 0 to 1).
distance() { compare -metric RMSE "$work/$1.png" "$work/title-smooth.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }

# A whole multiple: both ways give the 2x picture.
for scaling in integer sharp; do
  start_draw --scaling "$scaling"
  [ "$(geometry)" = 1280x960 ] || fail "--scaling $scaling: $(geometry), expected 1280x960"
  shot "exact-$scaling"
  "$compare" "$work/title-2x.png" "$work/exact-$scaling.png" >"$work/compare.log" ||
    fail "--scaling $scaling at 2x: $(cat "$work/compare.log")"
  stop_draw
done

# 1000 x 750.
for scaling in integer sharp; do
  start_draw --scale 1 --scaling "$scaling" --record "$work/$scaling.script"
  xdotool windowsize "$win" 1000 750
  for _ in $(seq 300); do [ "$(geometry)" = 1000x750 ] && break; sleep 0.1; done
  [ "$(geometry)" = 1000x750 ] || fail "--scaling $scaling: the window stayed $(geometry)"
  shot "$scaling"
  if [ "$scaling" = integer ]; then
    convert "$work/integer.png" -crop 640x480+180+135 +repage "$work/integer-middle.png"
    "$compare" "$work/title.png" "$work/integer-middle.png" >"$work/compare.log" ||
      fail "integer scaling does not letterbox at 1x: $(cat "$work/compare.log")"
  fi
  # The pointer over "Ende:" is at the screen's pixel 567 407: letterboxed
  # at 747 542 of the window, filled at 886 636.
  at=$([ "$scaling" = integer ] && echo "747 542" || echo "886 636")
  # shellcheck disable=SC2086
  xdotool mousemove --window "$win" $at
  for _ in $(seq 100); do grep -q '^move' "$work/$scaling.script" && break; sleep 0.1; done
  grep -qx 'move 567 407' "$work/$scaling.script" ||
    fail "--scaling $scaling: the pointer at $at of 1000 x 750 gave $(grep '^move' "$work/$scaling.script")"
  stop_draw
done
# Full screen, 1920 x 1080: the picture 1440 x 1080 in the middle, aspect
# kept, drawn at 2x and then smoothly to 2.25x (not smoothly from 1x), the
# sides black.
start_draw --fullscreen --scaling sharp
for _ in $(seq 300); do [ "$(geometry)" = 1920x1080 ] && break; sleep 0.1; done
[ "$(geometry)" = 1920x1080 ] || fail "no full screen: $(geometry)"
shot full
stop_draw
convert "$work/full.png" -crop 1440x1080+240+0 +repage "$work/full-middle.png"
convert "$work/title.png" -sample 200% -filter Triangle -resize '1440x1080!' "$work/title-2x-smooth.png"
convert "$work/title.png" -filter Triangle -resize '1440x1080!' "$work/title-1x-smooth.png"
from() { compare -metric RMSE "$work/full-middle.png" "$work/$1.png" null: 2>&1 | sed 's/.*(\(.*\))/\1/'; }
two_step=$(from title-2x-smooth) one_step=$(from title-1x-smooth)
sides=$(convert "$work/full.png" -crop 240x1080+0+0 +repage -format '%[max]' info:)$(convert "$work/full.png" -crop 240x1080+1680+0 +repage -format '%[max]' info:)
echo "full screen: RMSE from 2x then smoothly $two_step, from smoothly alone $one_step"
awk -v t="$two_step" -v o="$one_step" 'BEGIN { exit !(t < 0.005 && o > 0.01) }' ||
  fail "sharp full screen is not 2x then a smooth step (RMSE $two_step; smooth alone $one_step)"
[ "$sides" = 00 ] || fail "the sides of the sharp full screen are not black"

letterboxed=$(distance integer) sharp=$(distance sharp)
echo "RMSE from the smooth scaling: integer $letterboxed, sharp $sharp"
# Letterboxed, a quarter of the window is black; filled, only the smooth
# step's rounding differs.
awk -v s="$sharp" -v i="$letterboxed" 'BEGIN { exit !(s < 0.02 && i > 0.2) }' ||
  fail "sharp scaling does not fill the window as the smooth scaling does (RMSE $sharp; letterboxed $letterboxed)"
echo "scaling: passed"
