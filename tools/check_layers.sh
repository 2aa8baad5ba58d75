#!/usr/bin/env bash
# The include structure of src/: each folder includes itself and the folders
# it is allowed below; SDL's headers appear only in src/hosts/sdl/,
# Emscripten's only in src/hosts/web/, the system's own headers (unistd.h,
# fcntl.h, signal.h, sys/*.h, windows.h) only in src/os/. The hosts are
# leaves: only src/bin/ chooses one. docs/ARCHITECTURE.md opens with the same
# table (--table prints it; tests/layer_table_test.sh compares the two).
# Prints every offending line; exit 1 if any.
#   check_layers.sh [ROOT]    (ROOT: the source tree, by default this one)
#   check_layers.sh --table   (FOLDER: ALLOWED..., bottom up)
set -euo pipefail

# Bottom up; what each folder may include besides itself.
folders=(text os machine numeric picture gfx input screen record diagram dialogs app
  hosts/script hosts/sdl hosts/web bin)
declare -A allowed=(
  [text]=""
  [os]="text"
  [machine]="text os"
  [numeric]=""
  [picture]="text os machine"
  [gfx]="text os machine"
  [input]="machine gfx"
  [screen]="text machine gfx input"
  [record]=""
  [diagram]="text machine numeric gfx input screen record"
  [dialogs]="text machine gfx input screen record"
  [app]="text os machine numeric gfx input screen record diagram dialogs"
  [hosts/script]="text os machine"
  [hosts/sdl]="text os machine"
  [hosts/web]="text os machine"
  [bin]="text os machine numeric picture gfx input screen record diagram dialogs app hosts/script hosts/sdl hosts/web"
)

if [ "${1:-}" = --table ]; then
  for f in "${folders[@]}"; do echo "$f: ${allowed[$f]}"; done
  exit 0
fi

cd "${1:-$(dirname "$0")/..}"

# The folder a path inside src/ belongs to, into $folder: a host's folder or
# the first folder.
folder_of() {
  case "$1" in
    hosts/*/*) folder=${1#hosts/} && folder=hosts/${folder%%/*} ;;
    *) folder=${1%%/*} ;;
  esac
}

is_folder() { [ -n "${allowed[$1]+set}" ]; }

may_include() {  # FROM TO
  [ "$1" = "$2" ] && return 0
  local a
  for a in ${allowed[$1]}; do [ "$a" = "$2" ] && return 0; done
  return 1
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- 'src/*' 'tests/*' 'bench/*' 'tools/*' | grep -E '\.(h|hpp|c|cc|cpp)$')
else
  mapfile -t files < <(find src tests bench tools -type f 2>/dev/null \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \))
fi
# Only what is there (a file deleted but not yet committed is not).
present=()
for f in "${files[@]}"; do [ -f "$f" ] && present+=("$f"); done
files=("${present[@]}")

sdl_header='<(SDL[^/>]*\.h|SDL2/[^>]*)>'
emscripten_header='<emscripten[^>]*>'
os_header='<(unistd\.h|fcntl\.h|signal\.h|windows\.h|sys/[^>]*)>'
quoted='#[[:space:]]*include[[:space:]]*"([^"]+)"'

bad=0
report() {
  echo "$1: $2"
  echo "  $3"
  bad=1
}

# Every include line of every file, as FILE:LINE:TEXT, in one pass.
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  where="$file:$line"
  from=""
  case "$file" in src/*) folder_of "${file#src/}" && from=$folder ;; esac
  if [[ $text =~ $sdl_header ]] && [ "$from" != hosts/sdl ]; then
    report "$where" "only src/hosts/sdl/ includes SDL" "$text"
  fi
  if [[ $text =~ $emscripten_header ]] && [ "$from" != hosts/web ]; then
    report "$where" "only src/hosts/web/ includes Emscripten" "$text"
  fi
  [ -n "$from" ] || continue
  if [[ $text =~ $os_header ]] && [ "$from" != os ]; then
    report "$where" "only src/os/ includes the system's headers (add an OS function there)" "$text"
  fi
  [[ $text =~ $quoted ]] || continue
  target=${BASH_REMATCH[1]}
  [[ $target == */* ]] || continue
  folder_of "$target"
  to=$folder
  is_folder "$to" || continue  # a library's header, not one of our folders
  if ! is_folder "$from"; then
    report "$where" "src/$from/ is not a folder of the table yet: add it to docs/ARCHITECTURE.md and to $0" "$text"
  elif ! may_include "$from" "$to"; then
    case $to in
      hosts/*) why="src/$from/ may not include the host in src/$to/ (only src/bin/ chooses a host)" ;;
      *) why="src/$from/ may not include src/$to/ (see the table in docs/ARCHITECTURE.md)" ;;
    esac
    report "$where" "$why" "$text"
  fi
done < <([ "${#files[@]}" -eq 0 ] || grep -nHE '^[[:space:]]*#[[:space:]]*include' "${files[@]}" || true)

if [ "$bad" -ne 0 ]; then
  echo "Includes that break the folders' order; move the code or the header to the right floor."
  exit 1
fi
