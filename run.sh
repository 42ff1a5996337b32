#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what Corvane needs, builds it, installs the working folder on first use and starts the
# planner there.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

if [ -z "${CORVANE_RUN_INSIDE_SESSION:-}" ]; then
  corvane_install_packages
  corvane_build build corvane corvane-setup corvane-plan corvane-plan-log corvane-launcher
fi

data="${XDG_DATA_HOME:-$HOME/.local/share}"
work="$data/Corvane"
bin="$PWD/build"

# The database password lives in the keychain. A desktop session has one; a machine without a
# session bus (a headless one, or under xvfb-run) gets a private bus and keyring for this run.
# That keyring, and the random key made once to unlock it, live in corvane-keyring/ beside the
# working folder, never inside it: a copy or backup of the working folder must not carry the
# means to decrypt its database.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && [ ! -S "/run/user/$(id -u)/bus" ] &&
   [ -z "${CORVANE_RUN_INSIDE_SESSION:-}" ]; then
  export CORVANE_RUN_INSIDE_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi
if [ -n "${CORVANE_RUN_INSIDE_SESSION:-}" ]; then
  keyring="$data/corvane-keyring"
  mkdir -p "$data"
  # Earlier versions kept it inside the working folder.
  if [ -d "$work/keyring" ] && [ ! -e "$keyring" ]; then
    mv "$work/keyring" "$keyring"
  fi
  (umask 077 && mkdir -p "$keyring")
  chmod 700 "$keyring"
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
