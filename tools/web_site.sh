#!/usr/bin/env bash
# Builds the web edition's site: the page and both builds of the program
# (one thread; workers for cross-origin isolated pages), as plain static
# files in one folder, build-web/site unless named.
#   tools/web_site.sh [SITE]
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-build-web/site}
source tools/web_build.sh
kd_web_env
for variant in st mt; do kd_web_build "$variant" --target kolvaro-web; done
st=$(kd_web_dir st)/src mt=$(kd_web_dir mt)/src
rm -rf "$site.new"
mkdir -p "$site.new"
cp web/index.html web/kolvaro.js web/kolvaro.css "$site.new/"
cp "$st/kolvaro-web.js" "$st/kolvaro-web.wasm" "$site.new/"
cp "$mt/kolvaro-web-mt.js" "$mt/kolvaro-web-mt.wasm" "$mt/kolvaro-web-mt.worker.js" "$site.new/"
rm -rf "$site"
mv "$site.new" "$site"
echo "The web edition is in $site"
