#!/usr/bin/env bash
# The include structure follows README's folder table: a folder of src/
# includes only itself and the folders listed before it. The hosts
# (platform/script, platform/sdl, platform/web) are used only by themselves
# and src/bin/; SDL's headers appear only in src/platform/sdl/, Emscripten's
# only in src/platform/web/, the system's own headers (unistd.h, fcntl.h,
# signal.h, sys/*.h, windows.h) only in src/platform/os/, the OS functions.
# Prints every offending line; exit 1 if any.
#   check_layers.sh [ROOT]    (ROOT: the source tree, by default this one)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Bottom up, as in the table.
layers=(platform numeric picture gfx input screen record diagram dialogs app bin)
hosts=(platform/script platform/sdl platform/web)

declare -A rank_of=()
for i in "${!layers[@]}"; do rank_of[${layers[$i]}]=$i; done

# The layer a path inside src/ belongs to, into $folder: a host folder or
# the first folder.
folder_of() {
  local h
  for h in "${hosts[@]}"; do
    case "$1" in "$h"/*) folder=$h; return ;; esac
  done
  folder=${1%%/*}
}

is_host() {
  local h
  for h in "${hosts[@]}"; do [ "$h" = "$1" ] && return 0; done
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
  if [[ $text =~ $sdl_header ]] && [ "$from" != platform/sdl ]; then
    report "$where" "only src/platform/sdl/ includes SDL" "$text"
  fi
  if [[ $text =~ $emscripten_header ]] && [ "$from" != platform/web ]; then
    report "$where" "only src/platform/web/ includes Emscripten" "$text"
  fi
  [ -n "$from" ] || continue
  if [[ $text =~ $os_header ]] && [[ $file != src/platform/os/* ]]; then
    report "$where" "only src/platform/os/ includes the system's headers (add an OS function there)" "$text"
  fi
  [[ $text =~ $quoted ]] || continue
  target=${BASH_REMATCH[1]}
  [[ $target == */* ]] || continue
  folder_of "$target"
  to=$folder
  if is_host "$to"; then
    if [ "$to" != "$from" ] && [ "$from" != bin ]; then
      report "$where" "src/$from/ may not include the host in src/$to/ (only src/bin/ chooses a host)" "$text"
    fi
    continue
  fi
  [ -n "${rank_of[$to]+set}" ] || continue  # a library's header, not one of our folders
  from_layer=$from
  is_host "$from" && from_layer=platform
  if [ -z "${rank_of[$from_layer]+set}" ]; then
    report "$where" "src/$from/ is not a layer yet: add it to README's folder table and to layers in $0" "$text"
  elif [ "${rank_of[$to]}" -gt "${rank_of[$from_layer]}" ]; then
    report "$where" "src/$from/ may not include src/$to/, a layer above it (see README's folder table)" "$text"
  fi
done < <([ "${#files[@]}" -eq 0 ] || grep -nHE '^[[:space:]]*#[[:space:]]*include' "${files[@]}" || true)

if [ "$bad" -ne 0 ]; then
  echo "Includes that run up a layer; move the code or the header to the right floor."
  exit 1
fi
