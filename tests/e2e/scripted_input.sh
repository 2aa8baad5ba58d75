# Sourced by the window tests that drive the window ($win) with xdotool and
# write the same input into the script $script, whose replay must then show
# what the window shows. Each step pauses $step_pause seconds after xdotool.
: >"$script"
step() { "$@"; sleep "$step_pause"; }
point() { step xdotool mousemove --window "$win" "$1" "$2"; echo "move $1 $2" >>"$script"; }
key() { step xdotool key "$1"; echo "key $1" >>"$script"; }
text() { step xdotool type --delay 30 "$1"; echo "type $1" >>"$script"; }
down() { step xdotool mousedown 1; echo "press left" >>"$script"; }
up() { step xdotool mouseup 1; echo "release left" >>"$script"; }
