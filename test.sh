#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what Corvane needs, builds it and runs the whole test suite. The keychain test runs
# against a real keyring in a private D-Bus session with a throw-away home folder.
#   ./test.sh [--sanitize] [CTEST OPTIONS...]
# --sanitize builds into build-sanitize with AddressSanitizer, UndefinedBehaviorSanitizer and leak
# detection and runs the suite there; any finding fails its test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

sanitize=""
if [ "${1:-}" = "--sanitize" ]; then
  sanitize=1
  shift
fi
build=build
if [ -n "$sanitize" ]; then
  build=build-sanitize
  CORVANE_CMAKE_OPTIONS=(-DCORVANE_SANITIZE=ON)
  # A finding ends the process with an error. Leaks inside system libraries that Corvane cannot
  # free are listed in the suppressions file; Corvane's own never are.
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:exitcode=23:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  export LSAN_OPTIONS="exitcode=23:suppressions=$PWD/scripts/sanitizer/lsan.supp:print_suppressions=0"
fi

if [ -z "${CORVANE_TEST_INSIDE_SESSION:-}" ]; then
  corvane_install_packages
  corvane_build "$build"
  export CORVANE_TEST_INSIDE_SESSION=1
  exec dbus-run-session -- "$0" ${sanitize:+--sanitize} "$@"
fi

keyhome=$(mktemp -d)
trap 'rm -rf "$keyhome"' EXIT
export CORVANE_KEYRING_HOME="$keyhome"
echo -n "corvane-test-keyring" |
  HOME="$keyhome" XDG_DATA_HOME="$keyhome/.local/share" \
  gnome-keyring-daemon --unlock --components=secrets > /dev/null

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
