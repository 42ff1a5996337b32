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
# The benchmarks are not built with the suite; clang-tidy needs their generated moc files.
cmake --build "$build" -j "$(nproc)" --target benchmarks > /dev/null
# clang cannot read GCC's precompiled headers: clang-tidy gets the compile commands without them,
# which also shows a file that compiles only because the precompiled header includes for it.
tidydb=$(mktemp -d)
trap 'rm -rf "$tidydb"' EXIT
sed -e 's| -Winvalid-pch||g' -e 's| -include [^ ]*cmake_pch\.hxx||g' \
  "$build/compile_commands.json" > "$tidydb/compile_commands.json"
# A library built in batches is checked a batch at a time, as it is compiled: the Qt headers are
# parsed once a batch instead of once a file, which makes the run several times shorter. The
# batch's files are reported on as any other (.clang-tidy's HeaderFilterRegex names them).
mapfile -t batches < <(grep -o '"file": "[^"]*/Unity/unity_[0-9]*_cxx\.cxx"' \
  "$tidydb/compile_commands.json" | sed -e 's/^"file": "//' -e 's/"$//' |
  xargs -r grep -l "^#include \"$PWD/\(src\|tools\|tests\)/")
batched=$(cat /dev/null "${batches[@]}" | sed -n "s|^#include \"$PWD/\(.*\)\"$|\1|p")
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$' |
  grep -vxF -f <(printf '%s\n' "$batched"); printf '%s\n' "${batches[@]}")
echo "clang-tidy: ${#units[@]} files"
printf '%s\n' "${units[@]}" |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$tidydb" --quiet --warnings-as-errors='*' 2>/dev/null
