#!/usr/bin/env bash
# The browser tests: installs Debian's Chromium, Firefox ESR, WebKitGTK
# (its MiniBrowser and WebKitWebDriver) and Xvfb, and playwright-core,
# puppeteer-core and selenium-webdriver (from the committed lock file) when
# absent, builds the site, and runs web_test.mjs against kolvaro-replay.
#   tests/web/web_test.sh KOLVARO_REPLAY [WORK]
set -euo pipefail
replay=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(realpath -m "${2:-$root/build-web/web-test}")
cd "$root"
source tools/packages.sh
kd_install_packages chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 xvfb
# Node and npm may come from elsewhere than Debian: only what is absent.
command -v node >/dev/null || kd_install_packages nodejs
command -v npm >/dev/null || kd_install_packages npm
for package in playwright-core puppeteer-core selenium-webdriver axe-core; do
  if [ ! -f "$here/node_modules/$package/package.json" ]; then
    (cd "$here" && npm ci --no-audit --no-fund --ignore-scripts)
    break
  fi
done
# The MiniBrowser lies in the multiarch library folder.
KD_MULTIARCH=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
export KD_MULTIARCH
tools/web_site.sh build-web/site
node "$here/web_test.mjs" build-web/site "$replay" "$work" --page-screenshot "$work/page.png"
node "$here/touch_test.mjs" build-web/site "$replay" "$work"
node "$here/keyboard_test.mjs" build-web/site "$replay" "$work"
node "$here/session_test.mjs" build-web/site "$replay" "$work"
node "$here/picture_test.mjs" build-web/site "$replay" "$work"
node "$here/service_worker_test.mjs" build-web/site
node "$here/workers_test.mjs" build-web/site
node "$here/history_page_test.mjs" build-web/site "$replay" "$work"
node "$here/fit_test.mjs" build-web/site "$replay" "$work"
node "$here/a11y_test.mjs" build-web/site "$replay" "$work"
node "$here/kernel_choice_test.mjs" build-web/site "$replay" "$work"
