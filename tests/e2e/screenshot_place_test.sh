#!/usr/bin/env bash
# Where F12's screenshot lands, by how the program was started, and the
# window title naming the file by its full path, or the reason it failed:
# without a terminal (as from the desktop's menu) in a Kolvaro-Draw folder,
# made, in XDG_PICTURES_DIR of user-dirs.dirs, else in ~/Pictures;
# --screenshot-dir DIR in DIR; from a terminal in the current directory.
#   screenshot_place_test.sh KOLVARO_DRAW
set -u
draw=$(realpath "$1")
source "$(dirname "$0")/window_common.sh"
start_xvfb 1024x768
mkdir -p "$work/here" "$work/chosen"

stop_draw() { kill "$draw_pid" 2>/dev/null && wait "$draw_pid" 2>/dev/null; draw_pid=""; }
# screenshot: F12, then the title once it has changed.
screenshot() {
  title=""
  xdotool key --window "$win" F12
  for _ in $(seq 100); do
    title=$(xdotool getwindowname "$win" 2>/dev/null)
    [[ $title == *" - screenshot "* ]] && return 0
    sleep 0.1
  done
}
# expect_shot CASE DIR: one new picture in DIR, named by the title.
expect_shot() {
  local shots
  shots=$(ls "$2"/kolvaro-draw-*.png 2>/dev/null)
  [ "$(grep -c png <<<"$shots")" -eq 1 ] || fail "$1: in $2: '$shots'; title '$title'"
  [[ $title == *" - screenshot $shots" ]] || fail "$1: the title does not give the path $shots: '$title'"
  rm -f "$shots"
}

# user-dirs.dirs names the pictures folder; $HOME is put in.
mkdir -p "$HOME/.config"
printf '# written by xdg-user-dirs-update\nXDG_PICTURES_DIR="$HOME/Bilder"\n' >"$HOME/.config/user-dirs.dirs"
(cd "$work/here" && exec "$draw") 2>"$work/draw.log" &
draw_pid=$!
find_window
screenshot
expect_shot "user-dirs.dirs" "$HOME/Bilder/Kolvaro-Draw"
stop_draw

# XDG_CONFIG_HOME is where user-dirs.dirs is looked for.
mkdir -p "$work/config"
printf 'XDG_PICTURES_DIR="%s/pics"\n' "$work" >"$work/config/user-dirs.dirs"
(cd "$work/here" && XDG_CONFIG_HOME="$work/config" exec "$draw") 2>"$work/draw.log" &
draw_pid=$!
find_window
screenshot
expect_shot "XDG_CONFIG_HOME" "$work/pics/Kolvaro-Draw"
stop_draw

# Without it, ~/Pictures.
rm "$HOME/.config/user-dirs.dirs"
(cd "$work/here" && exec "$draw") 2>"$work/draw.log" &
draw_pid=$!
find_window
screenshot
expect_shot "no user-dirs.dirs" "$HOME/Pictures/Kolvaro-Draw"
stop_draw

# --screenshot-dir, relative to where the program starts.
(cd "$work" && exec "$draw" --screenshot-dir chosen) 2>"$work/draw.log" &
draw_pid=$!
find_window
screenshot
expect_shot "--screenshot-dir" "$work/chosen"
stop_draw

# From a terminal (script gives it one): the current directory.
script -qec "cd '$work/here' && exec '$draw'" /dev/null >"$work/draw.log" 2>&1 &
draw_pid=$!
find_window
screenshot
expect_shot "a terminal" "$work/here"
stop_draw

# A pictures folder that cannot be made: the title says why, in words.
rm -rf "$HOME/Pictures"
echo "not a folder" >"$HOME/Pictures"
(cd "$work/here" && exec "$draw") 2>"$work/draw.log" &
draw_pid=$!
find_window
xdotool key --window "$win" F12
for _ in $(seq 100); do
  title=$(xdotool getwindowname "$win" 2>/dev/null)
  [[ $title == *"screenshot failed"* ]] && break
  sleep 0.1
done
[[ $title == *" - screenshot failed: cannot make the folder $HOME/Pictures/Kolvaro-Draw: "?* ]] ||
  fail "a failed screenshot's title: '$title'"
grep -qF "screenshot failed: cannot make the folder $HOME/Pictures/Kolvaro-Draw" "$work/draw.log" ||
  fail "no message on stderr: $(cat "$work/draw.log")"
stop_draw
echo "screenshot places: passed"
