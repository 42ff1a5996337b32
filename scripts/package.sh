#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with Debian's own tools (debhelper: the hardening flags of
# dpkg-buildflags, programs stripped with their debugging symbols in a package of their own,
# compressed manual pages, the changelog and copyright in place) and checks it with lintian, which
# must find no error and no warning. The packages land in build/package/.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
corvane_install_packages
corvane_install_packages "${CORVANE_PACKAGE_TOOLS[@]}"

out=$PWD/build/package
# dpkg-buildpackage writes beside the source tree: it builds in a copy of its own, without this
# tree's build folders. The copy's place stays the same from run to run, so ccache reuses what an
# earlier run compiled.
work=$PWD/build/debian-build
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corvane"
tar --exclude=./build --exclude='./build-*' --exclude=./.git --exclude='./obj-*' -cf - . |
  tar -xf - -C "$work/corvane"
options="parallel=$(nproc)"
[ -n "${DEB_BUILD_OPTIONS:-}" ] && options="$DEB_BUILD_OPTIONS $options"
(cd "$work/corvane" && DEB_BUILD_OPTIONS="$options" dpkg-buildpackage -us -uc -b)

mkdir -p "$out"
rm -f "$out"/corvane*
cp "$work"/*.deb "$work"/*.changes "$work"/*.buildinfo "$out"/
echo "Built:"
ls -1 "$out"
lintian --fail-on error,warning --display-info "$out"/corvane_*.changes
echo "lintian: no error and no warning"
