#!/usr/bin/env bash
# The command lines of both programs, as a table: arguments, exit status,
# and a text the named stream must hold (the other stream must be empty).
#   cli_test.sh KOLVARO_DRAW KOLVARO_REPLAY
# KD_EMULATOR, when set, runs them (Wine for the Windows build).
set -u
draw=$1 replay=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'key Return\n' >"$work/short.script"
printf 'key Tab\n' >"$work/old.script"
failures=0

# program | arguments | status | stream | text
cases=$(
  cat <<TABLE
draw    | --help                | 0 | out | Usage: kolvaro-draw [--fullscreen] [--scale N] [--scaling integer|sharp] [--screenshot-dir DIR] [--record FILE] [--play SCRIPT] [--play-speed SPEED] [--continue] [--help] [--version]
draw    | --version             | 0 | out | kolvaro-draw 1.0
draw    | --help --scale x      | 0 | out | --record FILE
draw    | --frobnicate          | 2 | err | kolvaro-draw: unknown option '--frobnicate'
draw    | -x                    | 2 | err | Usage: kolvaro-draw [--fullscreen]
draw    | --scale               | 2 | err | kolvaro-draw: --scale needs a value
draw    | --scale 0             | 2 | err | bad value '0' for --scale
draw    | --scale 17            | 2 | err | bad value '17' for --scale
draw    | --scale 2x            | 2 | err | bad value '2x' for --scale
draw    | --scale=             | 2 | err | bad value '' for --scale
draw    | --record              | 2 | err | --record needs a value
draw    | --scaling smooth      | 2 | err | bad value 'smooth' for --scaling: expected integer or sharp
draw    | --screenshot-dir $work/none | 2 | err | for --screenshot-dir: 
draw    | --screenshot-dir=$work/short.script | 2 | err | for --screenshot-dir: not a folder
draw    | --scaling sharp --screenshot-dir $work | 1 | err | kolvaro-draw: cannot open a window
draw    | --fullscreen=yes      | 2 | err | --fullscreen takes no value
draw    | stray                 | 2 | err | kolvaro-draw: unexpected argument 'stray'
draw    | --play-speed 0.01     | 2 | err | expected slow, normal, fast or 0.1 to 100
draw    | --play $work/none.script | 1 | err | none.script: cannot be opened
draw    | --play-speed fast     | 2 | err | kolvaro-draw: --play-speed is the speed of --play SCRIPT
draw    | --play $work/short.script --record $work/./short.script | 2 | err | --record $work/./short.script would replace the lesson --play reads
draw    | --scale 2 --fullscreen --record=$work/old.script | 1 | err | kolvaro-draw: cannot open a window
replay  | --help                | 0 | out | Usage: kolvaro-replay SCRIPT [-o SCREEN.png] [--poster W] [--poster-dpi N] [--poster-accuracy N] [--poster-frame] [--verify] [--link] [--site URL] [--help] [--version]
replay  | --version             | 0 | out | kolvaro-replay 1.0
replay  |                       | 2 | err | kolvaro-replay: missing SCRIPT
replay  | -o                    | 2 | err | kolvaro-replay: -o needs a value
replay  | --output x.png        | 2 | err | kolvaro-replay: unknown option '--output'
replay  | $work/short.script $work/short.script | 2 | err | unexpected argument
replay  | $work/none.script     | 1 | err | kolvaro-replay: $work/none.script: cannot be opened: No such file or directory
replay  | $work/short.script    | 2 | err | kolvaro-replay: $work/short.script: script ended after line 1
replay  | -- $work/short.script | 2 | err | script ended after line 1
replay  | --link $work/short.script | 0 | out | http://127.0.0.1:8640/#script=
replay  | --link --site http://h/#x $work/short.script | 0 | out | http://h/#script=
replay  | --link --site= $work/short.script | 2 | err | bad value '' for --site
replay  | --link $work/none.script | 1 | err | kolvaro-replay: $work/none.script: cannot be opened
replay  | $work/short.script -o $work/./short.script | 2 | err | kolvaro-replay: -o $work/./short.script would replace the script it reads
TABLE
)

while IFS='|' read -r program args status stream text; do
  program=$(echo $program) status=$(echo $status) stream=$(echo $stream)
  text=$(echo "$text" | sed 's/^ *//; s/ *$//')
  binary=$([ "$program" = draw ] && echo "$draw" || echo "$replay")
  # A draw case must never open a window, so none is offered.
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY ${KD_EMULATOR:+"$KD_EMULATOR"} "$binary" $args >"$work/out" 2>"$work/err"
  got=$?
  other=$([ "$stream" = out ] && echo err || echo out)
  problem=""
  [ "$got" -eq "$status" ] || problem="status $got, expected $status"
  grep -qF -- "$text" "$work/$stream" || problem="$problem; std$stream lacks '$text'"
  [ -s "$work/$other" ] && problem="$problem; std$other not empty: $(head -c 200 "$work/$other")"
  if [ -n "$problem" ]; then
    echo "FAIL: $program $args: $problem"
    echo "    its stderr: $(head -c 300 "$work/err")"
    failures=$((failures + 1))
  fi
done <<<"$cases"

# Without a window an earlier recording of that name stays as it was.
[ "$(cat "$work/old.script")" = "key Tab" ] || {
  echo "FAIL: a failed start emptied the recording"
  failures=$((failures + 1))
}

# Nothing was written over the script read: by name, or as standard input
# (natively: Wine gives a standard input redirected from a Unix file no
# file information, so there it cannot be told and is written).
if [ -z "${KD_EMULATOR:-}" ]; then
  "$replay" - -o "$work/short.script" <"$work/short.script" 2>"$work/err"
  [ $? -eq 2 ] && grep -q "would replace the script it reads" "$work/err" || {
    echo "FAIL: -o naming standard input's file: $(cat "$work/err")"
    failures=$((failures + 1))
  }
fi
[ "$(cat "$work/short.script")" = "key Return" ] || {
  echo "FAIL: the script read was written over"
  failures=$((failures + 1))
}

# A folder that is none says why, not "not a folder" for everything: a
# missing one, or a name longer than the system takes.
for dir in "$work/none" "$work/$(printf 'a%.0s' $(seq 5000))"; do
  env -u DISPLAY ${KD_EMULATOR:+"$KD_EMULATOR"} "$draw" --screenshot-dir "$dir" 2>"$work/err"
  status=$?
  if [ $status -ne 2 ] || grep -q "not a folder" "$work/err"; then
    echo "FAIL: --screenshot-dir ${dir:0:60}...: status $status, $(head -c 300 "$work/err")"
    failures=$((failures + 1))
  fi
done

# A usage error names the program that prints it, never the other one.
env -u DISPLAY ${KD_EMULATOR:+"$KD_EMULATOR"} "$replay" --bogus 2>&1 | grep -q kolvaro-draw && {
  echo "FAIL: kolvaro-replay speaks as kolvaro-draw"
  failures=$((failures + 1))
}
# kolvaro-replay --help names the documentation of the prefix it runs from:
# a copy in PREFIX/bin names PREFIX/share/doc/kolvaro-draw once that holds
# SCRIPTS.md, and otherwise no folder without it. (Under an emulator the
# copy's folder is the other system's path: the native run checks this.)
doc_named() {  # PROGRAM: the folder its --help names for SCRIPTS.md, if any
  "$1" --help | tr '\n' ' ' | sed -n 's/.*SCRIPTS\.md in \([^)]*\)).*/\1/p'
}
if [ -z "${KD_EMULATOR:-}" ]; then
  prefix="$work/some prefix"
  mkdir -p "$prefix/bin" "$prefix/share/doc/kolvaro-draw"
  cp "$replay" "$prefix/bin/kolvaro-replay"
  named=$(doc_named "$prefix/bin/kolvaro-replay")
  [ -z "$named" ] || [ -f "$named/SCRIPTS.md" ] || {
    echo "FAIL: --help names $named, which has no SCRIPTS.md"
    failures=$((failures + 1))
  }
  : >"$prefix/share/doc/kolvaro-draw/SCRIPTS.md"
  named=$(doc_named "$prefix/bin/kolvaro-replay")
  [ "$named" = "$prefix/share/doc/kolvaro-draw" ] || {
    echo "FAIL: installed in $prefix, --help names '$named' for SCRIPTS.md"
    failures=$((failures + 1))
  }
fi
[ $failures -eq 0 ] || exit 1
echo "command lines: all cases passed"
