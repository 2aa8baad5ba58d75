#!/usr/bin/env bash
# The include structure follows README's folder table: a folder of src/
# includes only itself and the folders listed before it. The hosts
# (platform/script, platform/sdl, platform/web) are used only by themselves
# and src/bin/; SDL's headers appear only in src/platform/sdl/, Emscripten's
# only in src/platform/web/. Prints every offending line; exit 1 if any.
#   check_layers.sh [ROOT]    (ROOT: the source tree, by default this one)
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Bottom up, as in the table.
layers=(platform numeric picture gfx input screen record diagram dialogs app bin)
hosts=(platform/script platform/sdl platform/web)

rank() {
  local i
  for i in "${!layers[@]}"; do
    [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo -1
}

# The layer a path inside src/ belongs to: a host folder or the first folder.
folder_of() {
  local h
  for h in "${hosts[@]}"; do
    case "$1" in "$h"/*) echo "$h"; return ;; esac
  done
  echo "${1%%/*}"
}

is_host() {
  local h
  for h in "${hosts[@]}"; do [ "$h" = "$1" ] && return 0; done
  return 1
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- 'src/*' 'tests/*' 'bench/*' 'tools/*' | grep -E '\.(h|hpp|c|cc|cpp)$')
else
  mapfile -t files < <(find src tests bench tools -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \))
fi

sdl_header='<(SDL[^/>]*\.h|SDL2/[^>]*)>'
emscripten_header='<emscripten[^>]*>'
quoted='#[[:space:]]*include[[:space:]]*"([^"]+)"'

bad=0
report() {
  echo "$1: $2"
  echo "  $3"
  bad=1
}

for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  from=""
  case "$file" in src/*) from=$(folder_of "${file#src/}") ;; esac
  while IFS= read -r hit; do
    line=${hit%%:*}
    text=${hit#*:}
    where="$file:$line"
    if [[ $text =~ $sdl_header ]] && [ "$from" != platform/sdl ]; then
      report "$where" "only src/platform/sdl/ includes SDL" "$text"
    fi
    if [[ $text =~ $emscripten_header ]] && [ "$from" != platform/web ]; then
      report "$where" "only src/platform/web/ includes Emscripten" "$text"
    fi
    [ -n "$from" ] || continue
    [[ $text =~ $quoted ]] || continue
    target=${BASH_REMATCH[1]}
    [[ $target == */* ]] || continue
    to=$(folder_of "$target")
    to_rank=$(rank "$to")
    if is_host "$to"; then
      if [ "$to" != "$from" ] && [ "$from" != bin ]; then
        report "$where" "src/$from/ may not include the host in src/$to/ (only src/bin/ chooses a host)" "$text"
      fi
      continue
    fi
    [ "$to_rank" -ge 0 ] || continue  # a library's header, not one of our folders
    from_layer=$from
    is_host "$from" && from_layer=platform
    if [ "$to_rank" -gt "$(rank "$from_layer")" ]; then
      report "$where" "src/$from/ may not include src/$to/, a layer above it (see README's folder table)" "$text"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done

if [ "$bad" -ne 0 ]; then
  echo "Includes that run up a layer; move the code or the header to the right floor."
  exit 1
fi
