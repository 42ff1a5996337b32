#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix and checks what a desktop needs of it: the programs,
# the desktop entry and metainfo (validated by the freedesktop tools) and the icon at every size.
set -euo pipefail
build=${1:?build folder expected}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

id=example.corvane.Corvane
fail=0
need() { [ -e "$prefix/$1" ] || { echo "missing: $1"; fail=1; }; }
programs=(corvane corvane-setup corvane-launcher)
[ -e "$build/corvane-plan" ] && programs+=(corvane-plan)
for p in "${programs[@]}"; do
  need "bin/$p"
  [ -x "$prefix/bin/$p" ] || { echo "not executable: bin/$p"; fail=1; }
done
need "share/applications/$id.desktop"
need "share/metainfo/$id.metainfo.xml"
for s in 16 22 24 32 48 64 128 256; do need "share/icons/hicolor/${s}x${s}/apps/$id.png"; done
need "share/icons/hicolor/scalable/apps/$id.svg"
for p in corvane corvane-setup corvane-plan corvane-launcher; do need "share/man/man1/$p.1"; done
need share/bash-completion/completions/corvane-plan
# corvane-plan hands `log` over to its helper, which it finds where the install puts it: the
# helper, not corvane-plan, answers for the log's arguments.
if [ -e "$build/corvane-plan" ]; then
  need libexec/corvane/corvane-plan-log
  status=0
  message=$("$prefix/bin/corvane-plan" log --no-such-option 2>&1 < /dev/null) || status=$?
  if [ $status != 2 ] || [[ $message != *"corvane-plan log: unknown argument '--no-such-option'"* ]]; then
    echo "installed corvane-plan did not reach its helper (exit $status): $message"
    fail=1
  fi
fi
[ $fail = 0 ] || exit 1

desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"

# The entry starts the launcher by a name the prefix provides, and names the installed icon.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$prefix/share/applications/$id.desktop")
[ -x "$prefix/bin/$exec_name" ] || { echo "Exec=$exec_name is not installed"; exit 1; }
icon=$(sed -n 's/^Icon=//p' "$prefix/share/applications/$id.desktop")
[ "$icon" = "$id" ] || { echo "Icon=$icon is not the installed icon"; exit 1; }

# Every manual page renders without a warning, where the tools to read them are installed.
if command -v groff > /dev/null; then
  for page in "$prefix"/share/man/man1/*.1; do
    warnings=$(LC_ALL=C.UTF-8 groff -man -ww -z -Tutf8 "$page" 2>&1)
    [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
    if command -v man > /dev/null; then
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)
      [ -z "$warnings" ] || { echo "$page: $warnings"; exit 1; }
    fi
  done
else
  echo "groff is not installed: the manual pages were not rendered"
fi

bash "$(dirname "$0")/check_completion.sh" "$prefix/share/bash-completion/completions/corvane-plan" \
  "$build/corvane-plan"
