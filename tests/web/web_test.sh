#!/usr/bin/env bash
# The browser tests: installs Debian's Chromium and playwright-core (from
# the committed lock file) when absent, builds the site, and runs
# web_test.mjs against kolvaro-replay.
#   tests/web/web_test.sh KOLVARO_REPLAY [WORK]
set -euo pipefail
replay=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(realpath -m "${2:-$root/build-web/web-test}")
cd "$root"
source tools/packages.sh
kd_install_packages chromium
# Node and npm may come from elsewhere than Debian: only what is absent.
command -v node >/dev/null || kd_install_packages nodejs
command -v npm >/dev/null || kd_install_packages npm
if [ ! -f "$here/node_modules/playwright-core/package.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts)
fi
tools/web_site.sh build-web/site
node "$here/web_test.mjs" build-web/site "$replay" "$work" --page-screenshot "$work/page.png"
