#!/usr/bin/env bash
# Builds the web edition's site: every file of web/ (the page, its service
# worker and manifest; serve.py, the local server, stays out), both builds
# of the program (one thread; workers), each with the plain and the fused
# kernel, and the app icons, as plain static
# files in one folder, build-web/site unless named.
#   tools/web_site.sh [SITE]
# The icons are drawn as the desktop's are: kolvaro-replay computes the
# first steps' diagram and make_icons cuts and scales its square (a native
# build of the two in build-web/native). The service worker's cache is
# named from a hash of all the site's files, so each version has its own.
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-build-web/site}
source tools/web_build.sh
kd_web_env
for variant in st mt; do kd_web_build "$variant" --target kolvaro-web kolvaro-web-relaxed; done
st=$(kd_web_dir st)/src mt=$(kd_web_dir mt)/src
# The native tools: no window, no tests.
kd_install_packages cmake ninja-build g++ pkg-config libpng-dev libfreetype-dev libhwy-dev
native=build-web/native
cmake -S . -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKD_WINDOW=OFF -DKD_TESTS=OFF \
  >"$native.log" 2>&1 || {
  cat "$native.log" >&2
  exit 1
}
cmake --build "$native" -j "$kd_web_jobs" --target kolvaro-replay make_icons >>"$native.log" 2>&1 || {
  cat "$native.log" >&2
  exit 1
}
rm -rf "$site.new"
mkdir -p "$site.new"
find web -maxdepth 1 -type f ! -name serve.py -exec cp {} "$site.new/" \;
python3 tools/web_help.py "$site.new/index.html" README.md docs/HELP.md
# Each build's two modules: the plain kernel and the fused one
# (web/kernel_choice.js chooses).
for module in "$st/kolvaro-web" "$st/kolvaro-web-relaxed"; do
  cp "$module.js" "$module.wasm" "$site.new/"
done
# The workers build, with a workers' script of its own where the toolchain
# makes one (Emscripten before 3.1.58); the page learns which.
workers_build=(kolvaro-web-mt.js kolvaro-web-mt.wasm kolvaro-web-mt-relaxed.js kolvaro-web-mt-relaxed.wasm)
[ ! -f "$mt/kolvaro-web-mt.worker.js" ] || workers_build+=(kolvaro-web-mt.worker.js)
for name in "${workers_build[@]}"; do cp "$mt/$name" "$site.new/"; done
workers_line="  const kWorkersBuild = [$(printf "'%s', " "${workers_build[@]}" | sed 's/, $//')];"
grep -q '^  const kWorkersBuild = ' "$site.new/kolvaro.js" || {
  echo "web/kolvaro.js has no line 'const kWorkersBuild = ...' to write the workers build into" >&2
  exit 1
}
sed -i "s|^  const kWorkersBuild = .*|$workers_line|" "$site.new/kolvaro.js"
icons=$(mktemp -d)
trap 'rm -rf "$icons"' EXIT
"$native/src/kolvaro-replay" examples/first_steps.script -o "$icons/screen.png"
"$native/tools/make_icons" "$icons/screen.png" 150 100 300 "$icons" 192 512
for size in 192 512; do cp "$icons/${size}x$size/apps/kolvaro-draw.png" "$site.new/icon-$size.png"; done
# The version: a hash of every file's name and bytes (the service worker's
# own as in web/); the files the service worker keeps, the folder itself
# first, itself not (the browser keeps it).
version=$(cd "$site.new" && find . -type f -printf '%P\n' | LC_ALL=C sort |
  xargs -d '\n' sha256sum | sha256sum | cut -c1-16)
files=$(cd "$site.new" && find . -type f ! -name sw.js -printf '%P\n' | LC_ALL=C sort |
  sed 's/.*/"&"/' | paste -sd, -)
line="const kSite = { version: '$version', files: [\"./\",$files] };"
grep -q '^const kSite = ' "$site.new/sw.js" || {
  echo "web/sw.js has no line 'const kSite = ...' to write the version into" >&2
  exit 1
}
sed -i "s|^const kSite = .*|$line|" "$site.new/sw.js"
rm -rf "$site"
mv "$site.new" "$site"
echo "The web edition (version $version) is in $site"
