#!/usr/bin/env bash
# What `make lint` runs: the layer check, the licence line at the top of every source file
# (scripts/add-spdx.sh --check), the naming check (clang-tidy with the naming rules
# of .clang-tidy over every source file of the program, the tools, the tests, the benchmarks
# and the fuzz targets) and the format check (clang-format with .clang-format, changing
# nothing). Compile commands come from build folders of its own, configured with clang
# and not built. Exits 1 when any of the three finds something.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${JOBS:-$(nproc)}
status=0

echo "== layers"
scripts/check-layers.sh || status=1

echo "== licence lines"
scripts/add-spdx.sh --check || status=1

echo "== naming"
CC=clang CXX=clang++ cmake -S . -B build-lint -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSCORCH_TESTS=ON \
  -DSCORCH_BENCH=ON -DSCORCH_SANITIZE=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null || status=1
CC=clang CXX=clang++ cmake -S . -B build-lint-fuzz -G Ninja -DSCORCH_FUZZ=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null || status=1
# The fuzz targets are the only files of the fuzz build that the main one lacks.
sources=$(git ls-files '*.cpp' | grep -v '^fuzz/')
fuzz_sources=$(git ls-files 'fuzz/*.cpp')
tidy() {  # compile-database folder, files...
  local db=$1
  shift
  printf '%s\n' "$@" | xargs -P "$jobs" -n 4 clang-tidy -p "$db" --quiet --extra-arg=-Wno-unknown-warning-option 2>/dev/null
}
out=$( { tidy build-lint $sources; tidy build-lint-fuzz $fuzz_sources; } | grep -E 'error:|warning:' | sort -u)
if [ -n "$out" ]; then
  echo "$out"
  status=1
fi

echo "== format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror || status=1

exit $status
