#!/usr/bin/env bash
# Builds every package of a release into dist/, each by the script that
# builds and proves it, with SHA256SUMS beside them:
#   kolvaro-draw_VERSION-1_amd64.deb     tools/package_test.sh (in build-release/)
#   kolvaro-draw_VERSION-1_arm64.deb     tools/cross_test.sh aarch64
#   kolvaro-draw-VERSION-win64.zip       tools/cross_test.sh windows
#   kolvaro-draw-VERSION-win64-setup.exe  (the same)
#   kolvaro-draw-VERSION-web.tar.gz      tools/web_site.sh: the site, to unpack on a web server
# Each step's output goes to build-release/logs/; a failed step stops the
# release and names its log. KD_JOBS sets the jobs of every build.
#   tools/release.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/jobs.sh
kd_jobs
source tools/packages.sh
kd_install_packages
version=$(sed -n 's/^project(kolvaro_draw VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || {
  echo "no version in CMakeLists.txt" >&2
  exit 1
}
work=build-release
logs=$work/logs
dist=dist
rm -rf "$logs" "$dist.new"
mkdir -p "$logs" "$dist.new"
t0=$SECONDS

step() {  # NAME COMMAND...: runs COMMAND, its output in $logs/NAME.log
  local name=$1 start=$SECONDS
  shift
  echo "release: $name ..."
  if ! "$@" >"$logs/$name.log" 2>&1; then
    tail -n 20 "$logs/$name.log"
    echo "release: $name failed; its log is $logs/$name.log" >&2
    exit 1
  fi
  echo "release: $name done ($((SECONDS - start)) s)"
}

# A build of its own for the amd64 package, configured for /usr as the
# package test wants it; the package test builds, packages and checks it.
step amd64 tools/package_test.sh "$work/amd64"
cp "$work/amd64/kolvaro-draw_$version-1_amd64.deb" "$dist.new/"

step arm64 tools/cross_test.sh aarch64
cp "build-aarch64/kolvaro-draw_$version-1_arm64.deb" "$dist.new/"

step windows tools/cross_test.sh windows
cp "build-windows/build/kolvaro-draw-$version-win64.zip" \
  "build-windows/build/kolvaro-draw-$version-win64-setup.exe" "$dist.new/"

# The site in a folder named for the version, packed alike on every run:
# files in name order, owned by root, dated by the last commit.
site=kolvaro-draw-$version-web
step web tools/web_site.sh "$work/$site"
stamp=$(git log -1 --format=%ct 2>/dev/null || echo 0)
tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -C "$work" -cf - "$site" |
  gzip -9n >"$dist.new/$site.tar.gz"

(cd "$dist.new" && sha256sum -- * >SHA256SUMS)
rm -rf "$dist"
mv "$dist.new" "$dist"
echo "release: $dist/ in $((SECONDS - t0)) s:"
(cd "$dist" && ls -l && sha256sum -c --quiet SHA256SUMS && echo "SHA256SUMS: every file checks")
