#!/usr/bin/env bash
# The layer check on a small tree: it must name each include that runs up a
# layer, reaches a host from outside src/bin/, or brings SDL or Emscripten
# outside their folders, and pass the includes that follow the table.
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir -p "$work"/src/{hosts/sdl,hosts/web,hosts/script,gfx,diagram,dialogs,app,bin} "$work/tests"
put() { printf '%s\n' "${@:2}" >"$work/$1"; }
put src/app/ok.cpp '#include "app/menue.h"' '#include "dialogs/dialogs.h"' '#include "record/x.h"' \
  '#include <vector>' '#include "hwy/highway.h"'
put src/bin/ok.cpp '#include "app/program.h"' '#include "hosts/sdl/sdl_host.h"' \
  '#include "hosts/web/web_host.h"'
put src/hosts/sdl/ok.cpp '#include <SDL.h>' '#include "machine/machine.h"' \
  '#include "hosts/sdl/sdl_keys.h"'
put src/hosts/web/ok.cpp '#include <emscripten/emscripten.h>' '#include "machine/host.h"'
put tests/ok.cpp '#include "app/menue.h"' '#include "hosts/sdl/sdl_keys.h"' '#include <unistd.h>'
mkdir -p "$work/src/os"
put src/os/ok_posix.cpp '#include <fcntl.h>' '#include <sys/stat.h>' '#include <signal.h>'
"$check" "$work" >"$work/out" 2>&1 || fail "a clean tree was refused: $(cat "$work/out")"

put src/diagram/up.h '#include "app/menue.h"'
put src/gfx/sdl.cpp '  #  include <SDL2/SDL_video.h>'
put src/app/host.cpp '#include "hosts/script/script_host.h"'
put src/hosts/script/up.cpp '#include "gfx/graphics.h"'
put src/hosts/sdl/web.cpp '#include "hosts/web/web_host.h"'
put tests/web.cpp '#include <emscripten.h>'
put src/dialogs/diagram.cpp '#include "diagram/berechnung.h"'
put src/hosts/web/up.cpp '#include "gfx/graphics.h"'
put src/gfx/os.cpp '#include <csignal>' '#include <sys/stat.h>'
put src/bin/os.cpp '#include <cstdio>' '# include <windows.h>'
put src/hosts/sdl/os.cpp '#include <unistd.h>'
"$check" "$work" >"$work/out" 2>&1 && fail "includes that break the layers were accepted"
for line in 'src/diagram/up.h:1' 'src/gfx/sdl.cpp:1' 'src/app/host.cpp:1' \
  'src/hosts/script/up.cpp:1' 'src/hosts/sdl/web.cpp:1' 'tests/web.cpp:1' \
  'src/gfx/os.cpp:2' 'src/bin/os.cpp:2' 'src/hosts/sdl/os.cpp:1' \
  'src/dialogs/diagram.cpp:1' 'src/hosts/web/up.cpp:1'; do
  grep -q "^$line: " "$work/out" || fail "$line not named in: $(cat "$work/out")"
done
grep -q 'ok.cpp' "$work/out" && fail "a good include was named: $(cat "$work/out")"
echo "layer check: all checks passed"
