#!/usr/bin/env bash
# A lesson in the real window: kolvaro-draw --play plays a script at a pace
# to follow, ignoring the user meanwhile, then hands over the keyboard and
# mouse; its --record file replays to the window's screen pixel for pixel.
#   play_test.sh KOLVARO_DRAW KOLVARO_REPLAY PNG_COMPARE EXAMPLE LESSON CASE
# CASE "lesson": the example without its "Ende:", clicks of the user's while
# it plays (on "Ende:", which must not end it) and after it (on "Hilfe:").
# CASE "ende": the whole example hands over before its "Ende:" (which ends
# the program in the replay); the user's click on "Ende:" then ends it with 0.
# CASE "held": a lesson that ends in a drag lets go of the button at the
# hand-over, so the user's first click (on "Berechnen:") is a click.
# CASE "example": examples/lesson.script hands over on its period-3 window.
# CASE "closed": the window closed while a slow lesson plays ends it at once.
set -u
draw=$1 replay=$2 compare=$3 example=$4 lesson=$5 case=$6
source "$(dirname "$0")/window_common.sh"
start_xvfb 1024x768
cd "$work"

# Refused before any window opens: a malformed lesson, a bad speed.
printf 'jump\n' >bad.script
"$draw" --play bad.script 2>draw.log
[ $? -eq 1 ] || fail "a malformed lesson was taken"
grep -q "bad.script: script line 1" draw.log || fail "no line named: $(cat draw.log)"
"$draw" --play bad.script --play-speed 0.01 2>draw.log
[ $? -eq 2 ] || fail "--play-speed 0.01 was taken"

# Until the lesson has played the title says so.
playing() { xdotool getwindowname "$win" 2>/dev/null | grep -q playing; }
handed_over() {
  for _ in $(seq 600); do playing || break; sleep 0.1; done
  playing && fail "the lesson did not end"
  kill -0 "$draw_pid" 2>/dev/null || fail "the program ended with the lesson: $(cat draw.log)"
}
# The script without its last click (on "Ende:"), but its move there.
without_ende() { sed '$d' "$1"; printf 'move 567 407\n'; }

# Refused before anything is written: a speed without a lesson, a recording
# over the lesson itself (without a display: a window would mean it was taken).
env -u DISPLAY "$draw" --play-speed fast 2>draw.log
[ $? -eq 2 ] || fail "--play-speed without --play was taken"
cp "$example" same.script
env -u DISPLAY "$draw" --play same.script --record ./same.script 2>draw.log
[ $? -eq 2 ] || fail "--record over the lesson was taken: $(cat draw.log)"
cmp -s same.script "$example" || fail "the lesson was written over"

case $case in
lesson)
  grep -v '567 407\|"Ende:"' "$example" >lesson.script
  start_draw --play lesson.script --play-speed 2 --record recorded.script
  playing || fail "the title does not say the lesson plays: $(xdotool getwindowname "$win")"
  # The user's clicks while it plays are dropped: "Ende:" would end it.
  for _ in 1 2 3; do
    playing && xdotool mousemove --window "$win" 567 407 click 1
    sleep 0.2
  done
  handed_over
  # The desktop's pointer went where the lesson's pointer went: its last click.
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X wy=$Y
  eval "$(xdotool getmouselocation --shell)"
  [ "$((X - wx)) $((Y - wy))" = "567 357" ] || fail "the pointer is at $((X - wx)) $((Y - wy))"
  # The window is the user's now: a click on "Hilfe:".
  xdotool mousemove --window "$win" 567 382 click 1
  cp lesson.script expected.script
  printf 'move 567 382\npress left\nrelease left\n' >>expected.script
  window_shows expected.script "the lesson, then the user's click on Hilfe:"
  window_shows recorded.script "the recording of the lesson and the click"
  grep -q "^key Return" recorded.script || fail "the played keys are not recorded"
  ;;
ende | example)
  # The recorded example, or the example lesson: played up to its Ende:,
  # then the user's own Ende: ends the program.
  if [ "$case" = ende ]; then played=$example speed=fast; else played=$lesson speed=4; fi
  start_draw --play "$played" --play-speed "$speed" --record recorded.script
  handed_over
  without_ende "$played" >expected.script
  window_shows expected.script "$(basename "$played") up to its Ende:"
  xdotool mousemove --window "$win" 567 407 click 1
  ends_with_0 "the user's Ende: after $(basename "$played")"
  "$replay" recorded.script 2>replay.log || fail "the recording ends with status $?: $(cat replay.log)"
  ;;
held)
  # The example up to its drag, the button still down.
  sed '/^release left/,$d' "$example" >lesson.script
  start_draw --play lesson.script --play-speed 4 --record recorded.script
  handed_over
  xdotool mousemove --window "$win" 567 357 click 1
  { cat lesson.script; printf 'release left\nmove 567 357\npress left\nrelease left\n'; } >expected.script
  window_shows expected.script "the lesson's drag let go, then the user's click on Berechnen:"
  window_shows recorded.script "the recording of the lesson, its release and the click"
  grep -q "^release left" recorded.script || fail "the release is not recorded"
  ;;
closed)
  start_draw --play "$example" --play-speed slow --record recorded.script
  sleep 1
  playing || fail "the slow lesson is not playing"
  kill -TERM "$draw_pid"
  ends_with_0 "closed while playing"
  [ "$(tail -n 1 recorded.script)" = close ] || fail "the recording does not end by close"
  ;;
esac
echo "play test $case: passed"
