# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by run.sh and test.sh: install the Debian packages Corvane needs, build it.
# shellcheck shell=bash

CORVANE_PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libegl-dev
  libsqlcipher-dev qtkeychain-qt6-dev
  # read forecast files (GRIB2); the command-line tools for the speed comparison
  libeccodes-dev libeccodes-tools
  # the route map: coastlines and borders from shapefiles, the map as SVG
  libshp-dev qt6-svg-dev
  # run
  qt6-qpa-plugins libqt6svg6 libsecret-1-0 gnome-keyring dbus dbus-daemon xdg-utils
  # look inside the database by hand
  sqlcipher
  # check the install tree and build the Debian package
  desktop-file-utils appstream dpkg-dev
  # read back the flight log PDFs in tests
  poppler-utils
  # check exported GPS route files against their schemas in tests
  libxml2-utils
  # read the libraries a program links (readelf) in tests
  binutils
  # print the flight log through a CUPS queue of the test's own in tests
  cups printer-driver-cups-pdf
)

# Building and checking the Debian package (scripts/package.sh).
CORVANE_PACKAGE_TOOLS=(debhelper lintian)

# Checking the style (scripts/style.sh, run by CI).
CORVANE_STYLE_PACKAGES=(clang-format clang-tidy)

# corvane_install_packages [PACKAGE...]: the packages named, or CORVANE_PACKAGES.
corvane_install_packages() {
  local wanted=("$@")
  [ ${#wanted[@]} -eq 0 ] && wanted=("${CORVANE_PACKAGES[@]}")
  local missing=()
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# corvane_build DIR [TARGET...]: everything, or only the targets named. Extra CMake options may
# be given in the array CORVANE_CMAKE_OPTIONS.
corvane_build() {
  local dir=$1
  shift
  local targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  # Line tables only (-g1): a backtrace and a sanitizer's report keep their files and lines, and
  # a file compiles about a fifth quicker than with the full debugging information, its object
  # a twentieth of the size. A build to step through in a debugger is configured by hand.
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=ON \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
    ${CORVANE_CMAKE_OPTIONS[@]+"${CORVANE_CMAKE_OPTIONS[@]}"} >/dev/null
  cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
}
