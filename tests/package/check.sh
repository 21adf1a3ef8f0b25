#!/usr/bin/env bash
# Builds the Debian package in a build folder (default build/), checks it with lintian,
# desktop-file-validate and appstreamcli, then unpacks it and has unprivileged players
# start the unpacked program (test_package). Non-zero on any failure.
set -euo pipefail
build=${1:-build}

# Only what the package holds and its test: the package target would build every target first.
cmake --build "$build" --target package_contents test_package
(cd "$build" && cpack --config ./CPackConfig.cmake)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/mervane_${version}_amd64.deb
[ -f "$deb" ] || { echo "check: $deb was not written" >&2; exit 1; }

echo "== lintian $deb"
lintian --fail-on error,warning "$deb" 2> >(grep -v 'running with root privileges' >&2)

# Players other than root must reach the unpacked tree, so the folder is opened up.
tmp=$(mktemp -d /tmp/mervane-package.XXXXXX)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
dpkg-deb -x "$deb" "$tmp/root"

echo "== desktop-file-validate, appstreamcli validate"
desktop-file-validate "$tmp/root/usr/share/applications/mervane.desktop"
appstreamcli validate --no-net "$tmp"/root/usr/share/metainfo/*.metainfo.xml
# The metadata together with the launcher and icons it refers to.
appstreamcli validate-tree --no-net "$tmp/root"

echo "== the unpacked program, started by unprivileged players"
MV_PACKAGE_ROOT=$tmp/root MV_PACKAGE_TMP=$tmp "$build/tests/package/test_package"
