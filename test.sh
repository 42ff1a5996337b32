#!/usr/bin/env bash
# Installs what Corvane needs, builds it and runs the whole test suite. The keychain test runs
# against a real keyring in a private D-Bus session with a throw-away home folder.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

corvane_install_packages
corvane_build build

if [ -z "${CORVANE_TEST_INSIDE_SESSION:-}" ]; then
  export CORVANE_TEST_INSIDE_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

keyhome=$(mktemp -d)
trap 'rm -rf "$keyhome"' EXIT
export CORVANE_KEYRING_HOME="$keyhome"
echo -n "corvane-test-keyring" |
  HOME="$keyhome" XDG_DATA_HOME="$keyhome/.local/share" \
  gnome-keyring-daemon --unlock --components=secrets > /dev/null

cd build
ctest --output-on-failure -j "$(nproc)" "$@"
