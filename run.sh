#!/usr/bin/env bash
# Installs what Corvane needs, builds it, installs the working folder on first use and starts the
# planner there.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

if [ -z "${CORVANE_RUN_INSIDE_SESSION:-}" ]; then
  corvane_install_packages
  corvane_build build corvane corvane-setup
fi

work="${XDG_DATA_HOME:-$HOME/.local/share}/Corvane"
bin="$PWD/build"

# The database password lives in the keychain. A desktop session has one; a machine without a
# session bus (a headless one, or under xvfb-run) gets a private bus and keyring for this run.
# That keyring is kept in the working folder's keyring/ and unlocked with a random key made once
# and readable by this user only.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "/run/user/$(id -u)/bus" ] &&
   [ -z "${CORVANE_RUN_INSIDE_SESSION:-}" ]; then
  export CORVANE_RUN_INSIDE_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi
if [ -n "${CORVANE_RUN_INSIDE_SESSION:-}" ]; then
  keyring="$work/keyring"
  mkdir -p "$keyring" && chmod 700 "$work" "$keyring"
  if [ ! -s "$keyring/unlock" ]; then
    (umask 077 && head -c 32 /dev/urandom | base64 > "$keyring/unlock")
  fi
  XDG_DATA_HOME="$keyring" gnome-keyring-daemon --unlock --components=secrets \
    < "$keyring/unlock" > /dev/null
fi

if [ ! -f "$work/corvane.mdb" ]; then
  "$bin/corvane-setup" "$work"
fi
cd "$work"
exec "$bin/corvane"
