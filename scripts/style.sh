#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The project's style, checked as CI checks it: clang-format finds nothing to change and clang-tidy
# (with .clang-tidy) finds nothing, in src, tools and tests. Needs a configured build folder for
# clang-tidy's compile commands (default build/, made by ./test.sh).
#   scripts/style.sh [--format-only] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/common.sh
corvane_install_packages "${CORVANE_STYLE_PACKAGES[@]}"

format_only=""
if [ "${1:-}" = "--format-only" ]; then
  format_only=1
  shift
fi
build=${1:-build}
mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h' \
  'tests/*.cpp' 'tests/*.h')

echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

# Every source, build and script file names its licence in its first two lines.
mapfile -t licensed < <(git ls-files 'src/*.cpp' 'src/*.h' 'src/*.in' 'tools/*.cpp' 'tools/*.h' \
  'tests/*.cpp' 'tests/*.h' '*CMakeLists.txt' 'cmake/*.cmake' '*.sh' '.ci/run')
unlicensed=()
for f in "${licensed[@]}"; do
  head -n 2 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || unlicensed+=("$f")
done
if [ ${#unlicensed[@]} -gt 0 ]; then
  echo "No SPDX-License-Identifier line in: ${unlicensed[*]}" >&2
  exit 1
fi
[ -n "$format_only" ] && exit 0

if [ ! -f "$build/compile_commands.json" ]; then
  echo "clang-tidy needs $build/compile_commands.json: build first (./test.sh)" >&2
  exit 1
fi
# clang-tidy checks each source with its own compile command:
# - a unity file (several sources compiled as one) becomes one entry per source it includes, with
#   its flags;
# - clang cannot read GCC's precompiled headers, so the commands go without them, which also shows
#   a file that compiles only because the precompiled header includes for it.
tidydb=$(mktemp -d)
trap 'rm -rf "$tidydb"' EXIT
awk '
  function literal(text, from, to,   at) {
    at = index(text, from)
    return at ? substr(text, 1, at - 1) to substr(text, at + length(from)) : text
  }
  function emit(source,   c) {
    c = literal(command, " -c " file, " -c " source)
    printf "%s{\n%s\n%s\n  \"file\": \"%s\"\n}", (entries++ ? ",\n" : "[\n"), directory, c, source
  }
  /^  "directory": / { directory = $0 }
  /^  "command": / {
    command = $0
    gsub(/ -Winvalid-pch/, "", command)
    gsub(/ -include [^ ]*cmake_pch\.hxx/, "", command)
  }
  /^  "file": / {
    file = $0
    sub(/^  "file": "/, "", file)
    sub(/"$/, "", file)
    if (file !~ /\/Unity\/unity_[0-9]+_cxx\.cxx$/) {
      emit(file)
      next
    }
    while ((getline line < file) > 0) {
      if (line ~ /^#include "/) {
        sub(/^#include "/, "", line)
        sub(/"$/, "", line)
        emit(line)
      }
    }
    close(file)
  }
  END { print (entries ? "\n]" : "[]") }
' "$build/compile_commands.json" > "$tidydb/compile_commands.json"
# Every compiled file once; headers are checked through the files that include them.
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$')
echo "clang-tidy: ${#units[@]} files"
printf '%s\n' "${units[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$tidydb" --quiet --warnings-as-errors='*' 2>/dev/null
